// Multiplexers, paths and devices behind them on the virtual chassis: the
// control values both drivers write, the order a path is walked in, and the
// option bits and failures of device operations.
#include <cerrno>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chassis_support.hpp"
#include "vexa/i2c.h"
#include "vexa/status.h"

using vexa::sim::Kind;
using vexa::sim::Mux;
using vexalib_test::bus;

namespace
{

using Bytes = std::vector<uint8_t>;

// The three addresses differ because all traffic lands in one transaction log, and the address is
// what tells a write to one mux from a write to the other or an access to the leaf.
constexpr uint8_t mux47_addr = 0x70;
constexpr uint8_t mux48_addr = 0x71;
constexpr uint8_t leaf_addr = 0x48;

// Paths, channel references and device records below store pointers to these two records, so they
// must outlive every test. Namespace scope gives them that lifetime.
const mux_device_record mux47 = {"mux47", bus, mux47_addr, &vexa_i2c_mux_driver_pca9547a};
const mux_device_record mux48 = {"mux48", bus, mux48_addr, &vexa_i2c_mux_driver_pca9548};

class I2cMuxTest : public vexalib_test::I2cBusTest
{
  protected:
    void SetUp() override
    {
        // The base set-up has to run first: chassis is used below and is not created here.
        I2cBusTest::SetUp();
        m47 = std::make_shared<Mux>(Mux::Chip::pca9547);
        m48 = std::make_shared<Mux>(Mux::Chip::pca9548);
        // The chassis and the fixture share the same mux objects, so a test can read or preset a
        // control value directly, without calling the library under test.
        chassis->add_device(bus, mux47_addr, m47);
        chassis->add_device(bus, mux48_addr, m48);
        // A register file on channel 3 of the PCA9547A, behind channel 6 of
        // the PCA9548A, which itself hangs off the PCA9547A's channel 3 too
        // only in the nested-path test.
        leaf = std::make_shared<vexa::sim::CpldRegisters>("leaf");
        // The leaf starts with this one attachment. It is reachable once the PCA9547A's control
        // value is 0x08 + 3 = 0x0B, which is why that number recurs in the device tests.
        m47->attach(3, leaf_addr, leaf);
    }

    // (address, value) of every control write in the log, in order.
    std::vector<std::pair<int, int>> control_writes() const
    {
        // Filtering by kind and address drops the leaf's own traffic, so a test can state the
        // exact sequence of mux writes even when device accesses lie between them.
        std::vector<std::pair<int, int>> out;
        for (const auto &t : chassis->transactions())
            if (t.kind == Kind::byte_data_write &&
                (t.address == mux47_addr || t.address == mux48_addr)) {
                // A non-fatal check is needed here, because the ASSERT macros return without a
                // value and do not compile in a function that returns a vector.
                EXPECT_EQ(t.reg, 0x00) << "the control register";
                // A write without data becomes -1, which no real control byte can equal, so it
                // shows up as a mismatch instead of an out-of-range access.
                out.emplace_back(t.address, t.data.empty() ? -1 : t.data[0]);
            }
        return out;
    }

    std::shared_ptr<Mux> m47, m48;
    std::shared_ptr<vexa::sim::CpldRegisters> leaf;
};

TEST(MuxDrivers, TablesOfBothChips)
{
    // Entry 0 is the deselect entry, channel -1 with value 0. Channel n sits at index 1 + n, so
    // indexes 1 to 8 hold channels 0 to 7.
    for (const mux_driver_record *d :
         {&vexa_i2c_mux_driver_pca9547a, &vexa_i2c_mux_driver_pca9548}) {
        EXPECT_EQ(d->control_reg, 0x00);
        EXPECT_EQ(d->channels[0].channel, -1);
        EXPECT_EQ(d->channels[0].value, 0x00);
        for (int n = 0; n < 8; n++)
            EXPECT_EQ(d->channels[1 + n].channel, n);
        // The zero-filled tail looks like channel 0 with value 0. The real channel 0 is at index
        // 1, so a search from the front meets it before any of these.
        for (int i = 9; i < MUX_DRIVER_CHANNELS; i++) {
            EXPECT_EQ(d->channels[i].channel, 0);
            EXPECT_EQ(d->channels[i].value, 0);
        }
    }
    EXPECT_STREQ(vexa_i2c_mux_driver_pca9547a.name, "PCA9547A");
    EXPECT_STREQ(vexa_i2c_mux_driver_pca9548.name, "PCA9548A");
    for (int n = 0; n < 8; n++) {
        // The PCA9547A takes an enable bit plus the channel number, the PCA9548A one bit per
        // channel. Channel 5 is therefore 0x08 + 5 = 0x0D on the first and 1 << 5 = 0x20 on the
        // second.
        EXPECT_EQ(vexa_i2c_mux_driver_pca9547a.channels[1 + n].value, 0x08 + n);
        EXPECT_EQ(vexa_i2c_mux_driver_pca9548.channels[1 + n].value, 1 << n);
    }
}

TEST_F(I2cMuxTest, ChannelValuesOnBothDrivers)
{
    struct Case {
        const mux_device_record *mux;
        int channel;
        int value;
    };
    // The cases cover the first, the last and a middle channel of each chip. Channel -1 goes
    // through the same select call and writes 0x00, which turns all channels off.
    for (Case c : {Case{&mux47, 5, 0x0D}, Case{&mux48, 5, 0x20}, Case{&mux47, 0, 0x08},
                   Case{&mux48, 0, 0x01}, Case{&mux47, 7, 0x0F}, Case{&mux48, 7, 0x80},
                   Case{&mux47, -1, 0x00}, Case{&mux48, -1, 0x00}}) {
        SCOPED_TRACE(std::string(c.mux->name) + " channel " + std::to_string(c.channel));
        // Without this the comparison below would also see the writes of the earlier cases.
        chassis->clear_transactions();
        EXPECT_EQ(vexa_i2c_mux_select(c.mux, c.channel), ST_OK);
        EXPECT_EQ(control_writes(), (std::vector<std::pair<int, int>>{{c.mux->address, c.value}}));
    }
    // The last case of the loop deselected this mux, so the value here is left over from it.
    // Channel 2 then gives 1 << 2 = 0x04, and the deselect call brings it back to 0.
    EXPECT_EQ(m48->control(), 0x00);
    EXPECT_EQ(vexa_i2c_mux_select(&mux48, 2), ST_OK);
    EXPECT_EQ(m48->control(), 0x04);
    EXPECT_EQ(vexa_i2c_mux_deselect(&mux48), ST_OK);
    EXPECT_EQ(m48->control(), 0x00);
}

TEST_F(I2cMuxTest, UnknownChannelTouchesNothing)
{
    // 8 is one past the last channel and -2 one below the deselect entry, so neither is in a
    // driver table. The lookup has to fail before anything is written or logged.
    EXPECT_EQ(vexa_i2c_mux_select(&mux47, 8), ST_BAD_PARAM);
    EXPECT_EQ(vexa_i2c_mux_select(&mux48, 8), ST_BAD_PARAM);
    EXPECT_EQ(vexa_i2c_mux_select(&mux48, -2), ST_BAD_PARAM);
    EXPECT_TRUE(chassis->transactions().empty());
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(I2cMuxTest, SelectionIsLoggedVerboseAndFailuresAsErrors)
{
    EXPECT_EQ(vexa_i2c_mux_select(&mux47, 5), ST_OK);
    ASSERT_EQ(log->lines().size(), 1u);
    EXPECT_EQ(log->lines()[0].flag, HUX_LOG_FLAG_VERBOSE);
    // The value printed is the control byte from the driver table, 0x08 + 5 = 0xd, not the channel
    // number.
    EXPECT_EQ(log->lines()[0].text,
              "[vexalib] i2c_mux_select: Selecting channel  5 on device 'mux47'  [ bus=1 "
              "addr=0x70 offset=0x0 value=0xd ]...\n");

    log->clear();
    chassis->set_not_answering(bus, mux48_addr);
    EXPECT_EQ(vexa_i2c_mux_select(&mux48, 1), ST_I2C_FAILED);
    // The line is searched for by its ending, so the check does not depend on whether a verbose
    // line for the same call comes before it.
    const auto *line = log->find("] failed: -15");
    ASSERT_NE(line, nullptr) << log->text();
    EXPECT_EQ(line->flag, HUX_LOG_FLAG_ERROR);
    EXPECT_EQ(line->text, "[vexalib] i2c_mux_select: Selecting channel  1 on device 'mux48'  [ "
                          "bus=1 addr=0x71 offset=0x0 value=0x2 ] failed: -15\n");
}

TEST_F(I2cMuxTest, ChannelReferences)
{
    const mux_channel_ref ref = {&mux48, 6};
    EXPECT_EQ(vexa_i2c_mux_channel_select(&ref), ST_OK);
    EXPECT_EQ(vexa_i2c_mux_channel_deselect(&ref), ST_OK);
    EXPECT_EQ(control_writes(),
              (std::vector<std::pair<int, int>>{{mux48_addr, 0x40}, {mux48_addr, 0x00}}));
}

TEST_F(I2cMuxTest, PathSelectsForwardAndDeselectsBackward)
{
    // Value initialisation leaves unused slots with a null mux. Slot 1 stays empty between two
    // used ones, so the walk has to step over gaps and not end at the first.
    mux_channel_path path{};
    path.slots[0] = {&mux47, 2};
    path.slots[2] = {&mux48, 4};
    EXPECT_EQ(vexa_i2c_mux_channels_select(&path), ST_OK);
    EXPECT_EQ(vexa_i2c_mux_channels_deselect(&path), ST_OK);
    // Selection runs from slot 0 up: 0x08 + 2 = 0x0A, then 1 << 4 = 0x10. Deselection runs from
    // the far end back, so an inner mux is closed while the outer one still leads to it.
    EXPECT_EQ(control_writes(),
              (std::vector<std::pair<int, int>>{
                  {mux47_addr, 0x0A}, {mux48_addr, 0x10}, {mux48_addr, 0x00}, {mux47_addr, 0x00}}));
}

TEST_F(I2cMuxTest, PathWalkStopsAtTheFirstFailure)
{
    mux_channel_path path{};
    path.slots[1] = {&mux47, 1};
    path.slots[4] = {&mux48, 9}; // no such channel
    path.slots[6] = {&mux48, 1};
    // Slot 1 is written, slot 4 fails its channel lookup without bus traffic, and slot 6 is not
    // reached. There is no rollback, so a caller that gets an error may have a half-open path.
    EXPECT_EQ(vexa_i2c_mux_channels_select(&path), ST_BAD_PARAM);
    EXPECT_EQ(control_writes(), (std::vector<std::pair<int, int>>{{mux47_addr, 0x09}}));
    EXPECT_EQ(m47->control(), 0x09) << "what was set stays set";

    chassis->clear_transactions();
    // Deselection begins with slot 6, which uses the silent mux. The failed attempt is itself
    // recorded, hence one transaction and not zero.
    chassis->set_not_answering(bus, mux48_addr);
    EXPECT_EQ(vexa_i2c_mux_channels_deselect(&path), ST_I2C_FAILED);
    EXPECT_EQ(chassis->transactions().size(), 1u) << "slot 6 failed; slots 4 and 1 untouched";
}

// The embedded path always leads through channel 3 of the PCA9547A. Only the pointer to a shared
// path is stored, so the caller must keep that path alive as long as the record.
i2c_device_record leaf_device(const mux_channel_path *shared = nullptr)
{
    i2c_device_record dev{};
    dev.name = "leaf";
    dev.path.slots[0] = {&mux47, 3};
    dev.shared_path = shared;
    dev.bus = bus;
    dev.address = leaf_addr;
    return dev;
}

TEST_F(I2cMuxTest, DeviceReadbSelectsReadsDeselects)
{
    leaf->set(0x10, 0x5A);
    i2c_device_record dev = leaf_device();
    EXPECT_EQ(vexa_i2c_dev_readb(&dev, 0x10, 0), 0x5A);
    // One readb makes three transactions: select with 0x0B, the read itself, and deselect with
    // 0x00. The size is asserted first because the entries are indexed right after.
    auto t = chassis->transactions();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[0].address, mux47_addr);
    EXPECT_EQ(t[0].data, Bytes{0x0B});
    EXPECT_EQ(t[1].address, leaf_addr);
    EXPECT_EQ(t[1].kind, Kind::byte_data_read);
    EXPECT_EQ(t[2].address, mux47_addr);
    EXPECT_EQ(t[2].data, Bytes{0x00});
    EXPECT_EQ(m47->control(), 0x00);
}

TEST_F(I2cMuxTest, EveryDeviceOperationUsesItsBusOperation)
{
    i2c_device_record dev = leaf_device();
    uint8_t buf[40] = {};
    const uint8_t out[2] = {7, 8};
    struct Case {
        const char *name;
        std::function<int()> call;
        Kind kind;
        // Counts the accesses to the leaf alone. The two mux writes around them are added where
        // the log size is checked.
        size_t transfers;
    };
    // The lambdas capture by reference, so dev, buf and out must live as long as this table. The
    // 40-byte block read needs two transfers, 32 and 8 bytes.
    std::vector<Case> cases = {
        {"read", [&] { return vexa_i2c_dev_read(&dev, 0, 2, buf, 0); }, Kind::byte_data_read, 2},
        {"block read", [&] { return vexa_i2c_dev_read(&dev, 0, 40, buf, I2C_OPT_BLOCK_READ); },
         Kind::i2c_block_read, 2},
        {"write", [&] { return vexa_i2c_dev_write(&dev, 0x20, 2, out, 0); }, Kind::byte_data_write,
         2},
        {"writeb", [&] { return vexa_i2c_dev_writeb(&dev, 0x20, 9, 0); }, Kind::byte_data_write, 1},
        {"readw", [&] { return vexa_i2c_dev_readw(&dev, 0x20, 0); }, Kind::word_data_read, 1},
        {"writew", [&] { return vexa_i2c_dev_writew(&dev, 0x20, 0x0102, 0); },
         Kind::word_data_write, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        chassis->clear_transactions();
        // The read of a byte or word returns its value and the others return a status, so "not
        // negative" is the one success test that fits every case.
        EXPECT_GE(c.call(), 0);
        auto t = chassis->transactions();
        ASSERT_EQ(t.size(), c.transfers + 2);
        for (size_t i = 1; i <= c.transfers; i++) {
            EXPECT_EQ(t[i].address, leaf_addr);
            EXPECT_EQ(t[i].kind, c.kind);
        }
        EXPECT_EQ(t.front().address, mux47_addr);
        EXPECT_EQ(t.back().address, mux47_addr);
    }
    // The word write is the last case and overwrites what the earlier ones left in these
    // registers. 0x0102 goes out low byte first: 0x02 to 0x20, 0x01 to 0x21.
    EXPECT_EQ(leaf->get(0x20), 0x02);
    EXPECT_EQ(leaf->get(0x21), 0x01);
}

TEST_F(I2cMuxTest, SharedPathReplacesTheEmbeddedOne)
{
    // The leaf also answers behind channel 6 of the PCA9548A.
    m48->attach(6, leaf_addr, leaf);
    // The device's embedded path still names the PCA9547A. That no write to it appears below shows
    // the shared path is used instead of, not in addition to, the embedded one.
    mux_channel_path shared{};
    shared.slots[3] = {&mux48, 6};
    i2c_device_record dev = leaf_device(&shared);
    EXPECT_GE(vexa_i2c_dev_readb(&dev, 0, 0), 0);
    EXPECT_EQ(control_writes(),
              (std::vector<std::pair<int, int>>{{mux48_addr, 0x40}, {mux48_addr, 0x00}}));
    chassis->clear_transactions();
    EXPECT_EQ(vexa_i2c_dev_mux_channels_select(&dev), ST_OK);
    EXPECT_EQ(vexa_i2c_dev_mux_channels_deselect(&dev), ST_OK);
    EXPECT_EQ(control_writes(),
              (std::vector<std::pair<int, int>>{{mux48_addr, 0x40}, {mux48_addr, 0x00}}));
}

TEST_F(I2cMuxTest, OptionBitsSkipSelectionAndDeselection)
{
    i2c_device_record dev = leaf_device();
    struct Case {
        uint32_t options;
        std::vector<std::pair<int, int>> writes;
    };
    m47->set_control(0x0B); // channel 3 already on, for the preset cases
    // Keeping the mux drops the final 0x00, presetting it drops the leading 0x0B, and both
    // together leave no mux write at all.
    for (const Case &c : {Case{I2C_OPT_KEEP_MUX, {{mux47_addr, 0x0B}}},
                          Case{I2C_OPT_MUX_PRESET, {{mux47_addr, 0x00}}},
                          Case{I2C_OPT_MUX_PRESET | I2C_OPT_KEEP_MUX, {}}}) {
        SCOPED_TRACE(c.options);
        // The preset-only case ends with the mux deselected. Without setting it again, the leaf
        // would be unreachable in the next case, which does no selection.
        m47->set_control(0x0B);
        chassis->clear_transactions();
        EXPECT_GE(vexa_i2c_dev_readb(&dev, 0, c.options), 0);
        EXPECT_EQ(control_writes(), c.writes);
    }
    EXPECT_EQ(m47->control(), 0x0B) << "kept selected";
}

TEST_F(I2cMuxTest, FailedDeviceAccessKeepsThePathAndLogs)
{
    i2c_device_record dev = leaf_device();
    chassis->set_not_answering(bus, leaf_addr);
    uint8_t buf[4];
    EXPECT_EQ(vexa_i2c_dev_read(&dev, 0, 4, buf, 0), ST_I2C_FAILED);
    EXPECT_EQ(m47->control(), 0x0B) << "no deselection after a failed access";
    EXPECT_EQ(control_writes(), (std::vector<std::pair<int, int>>{{mux47_addr, 0x0B}}));
    EXPECT_NE(log->find("[vexalib] Device leaf: read() failed: -15\n"), nullptr) << log->text();

    log->clear();
    // Word operations report -1 where the byte operations report the I2C status, and the message
    // carries that same number.
    EXPECT_EQ(vexa_i2c_dev_readw(&dev, 0, 0), -1);
    ASSERT_NE(log->find("[vexalib] Device leaf: readw() failed: -1\n"), nullptr) << log->text();

    struct Case {
        const char *message;
        std::function<int()> call;
    };
    const uint8_t out[1] = {1};
    for (const Case &c : {Case{"write", [&] { return vexa_i2c_dev_write(&dev, 0, 1, out, 0); }},
                          Case{"readb", [&] { return vexa_i2c_dev_readb(&dev, 0, 0); }},
                          Case{"writeb", [&] { return vexa_i2c_dev_writeb(&dev, 0, 1, 0); }},
                          Case{"writew", [&] { return vexa_i2c_dev_writew(&dev, 0, 1, 0); }}}) {
        log->clear();
        // The expected text is built from the value returned, so one check fits operations that
        // fail with different numbers.
        int rv = c.call();
        EXPECT_LT(rv, 0);
        EXPECT_NE(log->find("[vexalib] Device leaf: " + std::string(c.message) +
                            "() failed: " + std::to_string(rv) + "\n"),
                  nullptr)
            << log->text();
    }
}

TEST_F(I2cMuxTest, FailedSelectionIsReturnedWithoutDeviceMessage)
{
    i2c_device_record dev = leaf_device();
    chassis->set_not_answering(bus, mux47_addr);
    EXPECT_EQ(vexa_i2c_dev_readb(&dev, 0, 0), ST_I2C_FAILED);
    EXPECT_EQ(log->find("Device leaf"), nullptr) << log->text();
    // A path that could not be opened must not be followed by an access, which could reach some
    // other device at the same address.
    for (const auto &t : chassis->transactions())
        EXPECT_NE(t.address, leaf_addr);
}

TEST_F(I2cMuxTest, FailedDeselectionReplacesTheResult)
{
    i2c_device_record dev = leaf_device();
    leaf->set(0, 0x44);
    // The count runs per address: the selection is transaction 1 at the mux and the deselection 2,
    // although it is the third on the bus. The byte 0x44 was read but is lost to the caller.
    chassis->fail_transaction(bus, mux47_addr, 2, EIO); // the deselection
    EXPECT_EQ(vexa_i2c_dev_readb(&dev, 0, 0), ST_I2C_FAILED);
    EXPECT_EQ(chassis->transactions().size(), 3u);
}

} // namespace
