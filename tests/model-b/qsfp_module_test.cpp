// Model-B module access on the virtual chassis: the module EEPROM read one
// byte-data transaction per byte, with the module left selected afterwards;
// byte and word access; empty cages; a module that stops answering; and the
// module selection before every transfer, including selection writes that
// fail while another module of the same bus is still selected.
#include "qsfp_support.hpp"

#include "sim/images.hpp"

#include <cerrno>
#include <climits>
#include <numeric>

namespace qsfp_test
{
namespace
{

namespace images = vexa::sim::images;

// The 256 byte-data reads of the EEPROM from offset 0.
std::vector<std::string> eeprom_reads(int port)
{
    std::vector<std::string> lines;
    for (int off = 0; off < 256; ++off)
        lines.push_back(module_line(port, "50 rd " + hex2(off)));
    return lines;
}

uint8_t checksum(const std::vector<uint8_t> &m, int first, int last)
{
    return static_cast<uint8_t>(std::accumulate(m.begin() + first, m.begin() + last + 1, 0u));
}

class QsfpModuleTest : public QsfpTest
{
  protected:
    // An SFF-8636 module with its own identity and paged memory (page 03h
    // besides page 00h); the image is returned as the expected contents.
    std::vector<uint8_t> plug(int port)
    {
        images::ModuleIdentity id;
        id.vendor = "VENDOR " + std::to_string(port);
        id.part_number = "QSFP28-LR4";
        id.serial = "SN" + std::to_string(7000 + port);
        std::vector<uint8_t> image = images::sff8636(id, 30000 + port * 100);
        chassis->insert_module(port,
                               vexa::sim::ModuleImages{image, {}, {{3, images::sff8636_page03()}}});
        chassis->clear_transactions();
        return image;
    }

    // The select register of every group, in the order master 10, 11, slave
    // 0, 1.
    std::vector<int> select_registers() const
    {
        return {reg(master, 10), reg(master, 11), reg(slave, 0), reg(slave, 1)};
    }
};

class QsfpEepromRead : public QsfpModuleTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(QsfpEepromRead, ByteByByteAndTheModuleStaysSelected)
{
    const int port = GetParam();
    const std::vector<uint8_t> image = plug(port);
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_eeprom_read(port, data.data()), ST_OK);
    EXPECT_EQ(data, image);
    // SFF-8636: identifier 11h in bytes 0 and 128, CC_BASE over 128..190 in
    // byte 191.
    EXPECT_EQ(data[0], 0x11);
    EXPECT_EQ(data[128], 0x11);
    EXPECT_EQ(checksum(data, 128, 190), data[191]);
    EXPECT_EQ(bus_log(), presence_read(port) + path(port) + eeprom_reads(port));
    // No deselection after the read: only the port's select bit is 0.
    std::vector<int> selected = {0xFF, 0xFF, 0xFF, 0xFF};
    const int index = port < 16 ? 2 + port / 8 : (port - 16) / 8;
    selected[static_cast<size_t>(index)] = select_value(port);
    EXPECT_EQ(select_registers(), selected);
}

// Every group at both ends of its register.
INSTANTIATE_TEST_SUITE_P(Ports, QsfpEepromRead, ::testing::Values(0, 7, 8, 15, 16, 23, 24, 31));

TEST_F(QsfpModuleTest, ModuleStaysSelectedUntilTheNextPortOperation)
{
    plug(10);
    plug(20);
    std::vector<uint8_t> data(256);
    ASSERT_EQ(vexa_sfpi_eeprom_read(10, data.data()), ST_OK);
    EXPECT_EQ(reg(slave, 1), 0xFB);
    // Presence and the bitmaps do not touch the selection.
    Bitmap map(ports);
    EXPECT_EQ(vexa_sfpi_presence_bitmap_get(map.get()), ST_OK);
    EXPECT_EQ(vexa_sfpi_is_present(20), 1);
    EXPECT_EQ(reg(slave, 1), 0xFB);
    // The next module access deselects first.
    chassis->clear_transactions();
    EXPECT_EQ(vexa_sfpi_dev_readb(20, eeprom_dev, 0), 0x11);
    EXPECT_EQ(bus_log(), path(20) + std::vector<std::string>{"13/50 rd 00"});
    EXPECT_EQ(select_registers(), (std::vector<int>{0xEF, 0xFF, 0xFF, 0xFF}));
}

TEST_F(QsfpModuleTest, SelectionWritesThePortsBitLowAndReportsItsBus)
{
    // Port 20: master register 10 = 0xEF, bus 13. Port 3: slave register 0
    // = 0xF7, bus 12.
    plug(20);
    plug(3);
    EXPECT_EQ(vexa_sfpi_dev_readb(20, eeprom_dev, 0), 0x11);
    EXPECT_EQ(vexa_sfpi_dev_readb(3, eeprom_dev, 0), 0x11);
    const std::vector<std::string> port20 = {wr(master, 10, 0xEF), "13/50 rd 00"};
    const std::vector<std::string> port3 = {wr(slave, 0, 0xF7), "12/50 rd 00"};
    EXPECT_EQ(bus_log(), deselect() + port20 + deselect() + port3);
}

TEST_F(QsfpModuleTest, ByteAndWordAccessReachOnlyTheSelectedModule)
{
    const std::vector<uint8_t> image = plug(24);
    plug(25);
    // Bytes 22 and 23, the module temperature: the first byte on the wire
    // is the low half of the SMBus word.
    EXPECT_EQ(vexa_sfpi_dev_readw(24, eeprom_dev, 22), image[22] | image[23] << 8);
    EXPECT_EQ(vexa_sfpi_dev_readb(24, eeprom_dev, 148), image[148]);
    // Byte 127 (page select) and bytes 86/87 (TX disable, rate select) are
    // writable.
    EXPECT_EQ(vexa_sfpi_dev_writeb(25, eeprom_dev, 127, 0x03), ST_OK);
    EXPECT_EQ(vexa_sfpi_dev_writew(24, eeprom_dev, 86, 0x0A05), ST_OK);
    EXPECT_EQ(memory(25).get(127), 0x03);
    EXPECT_EQ(memory(24).get(127), 0x00);
    EXPECT_EQ(memory(24).get(86), 0x05);
    EXPECT_EQ(memory(24).get(87), 0x0A);
    EXPECT_EQ(memory(25).get(86), 0x00);
    EXPECT_EQ(bus_log(), path(24) + std::vector<std::string>{"13/50 rdw 16"} + path(24) +
                             std::vector<std::string>{"13/50 rd 94"} + path(25) +
                             std::vector<std::string>{"13/50 wr 7f 03"} + path(24) +
                             std::vector<std::string>{"13/50 wrw 56 05 0a"});
}

TEST_F(QsfpModuleTest, EmptyCageIsMissingWithoutTouchingThePath)
{
    for (int port : {2, 9, 16, 30}) {
        chassis->clear_transactions();
        std::vector<uint8_t> data(256, 0xEE);
        EXPECT_EQ(vexa_sfpi_eeprom_read(port, data.data()), ST_MISSING) << port;
        EXPECT_EQ(data, std::vector<uint8_t>(256, 0xEE));
        EXPECT_EQ(bus_log(), presence_read(port)) << port;
    }
}

TEST_F(QsfpModuleTest, ByteAccessDoesNotCheckPresence)
{
    EXPECT_EQ(vexa_sfpi_dev_readb(2, eeprom_dev, 0), ST_I2C_FAILED);
    EXPECT_EQ(vexa_sfpi_dev_writew(30, eeprom_dev, 0, 1), ST_FAILED); // word transfers: -1
    EXPECT_EQ(bus_log(), path(2) + std::vector<std::string>{"12/50 rd 00 failed"} + path(30) +
                             std::vector<std::string>{"13/50 wrw 00 01 00 failed"});
}

TEST_F(QsfpModuleTest, ModuleHeldInResetDoesNotAnswer)
{
    plug(17);
    set_reg(master, 16, 0xFD); // port 17 held in reset
    chassis->clear_transactions();
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_eeprom_read(17, data.data()), ST_I2C_FAILED);
    EXPECT_EQ(bus_log(),
              presence_read(17) + path(17) + std::vector<std::string>{"13/50 rd 00 failed"});
}

TEST_F(QsfpModuleTest, ReadFailsWhereTheModuleStopsAnswering)
{
    const std::vector<uint8_t> image = plug(12);
    // The module answers 99 bytes, then nothing more.
    chassis->fail_transaction(12, eeprom_dev, 100, ENXIO, UINT_MAX);
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_eeprom_read(12, data.data()), ST_I2C_FAILED);
    std::vector<std::string> reads = eeprom_reads(12);
    reads.resize(100);
    reads.back() += " failed";
    EXPECT_EQ(bus_log(), presence_read(12) + path(12) + reads);
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 99, image.begin()));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 99, data.end()), std::vector<uint8_t>(157, 0xEE));
    EXPECT_EQ(reg(slave, 1), 0xEF); // still selected
}

TEST_F(QsfpModuleTest, BadPortIsRefusedAfterTheDeselection)
{
    std::vector<uint8_t> data(256, 0xEE);
    for (int port : {32, -1, 1000, INT_MIN}) {
        chassis->clear_transactions();
        EXPECT_EQ(vexa_sfpi_dev_readb(port, eeprom_dev, 0), ST_INVALID);
        EXPECT_EQ(vexa_sfpi_dev_writeb(port, eeprom_dev, 0, 1), ST_INVALID);
        EXPECT_EQ(vexa_sfpi_dev_readw(port, eeprom_dev, 0), ST_INVALID);
        EXPECT_EQ(vexa_sfpi_dev_writew(port, eeprom_dev, 0, 1), ST_INVALID);
        EXPECT_EQ(vexa_sfpi_eeprom_read(port, data.data()), ST_INVALID);
        // Presence refuses the port without a read; the deselection runs, the
        // selection refuses the port, and no module is addressed.
        EXPECT_EQ(bus_log(), deselect() + deselect() + deselect() + deselect() + deselect());
    }
    EXPECT_EQ(data, std::vector<uint8_t>(256, 0xEE));
}

TEST_F(QsfpModuleTest, MissingBufferIsRefusedWithoutTraffic)
{
    EXPECT_EQ(vexa_sfpi_eeprom_read(0, nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(bus_log().empty());
}

// Selection writes that fail. A module of the same bus was left selected by
// an earlier access; a write of the port's path that fails (a deselection
// write of its bus, or its select write) ends the call with that write's
// status before any module transaction, so that the earlier module is never
// read or written in the port's name. A failed deselection of the other bus
// does not concern the port. The path writes, in order: master 10, master
// 11 (bus 13), slave 0, slave 1 (bus 12), then the port's select write.
struct SelectFailure {
    const char *name;
    int port;
    int earlier;    // the module left selected on the same bus
    int address;    // the CPLD whose writes fail
    unsigned nth;   // its first failing write in the call
    unsigned count; // how many fail from there
    size_t written; // path writes made, the failed ones included
    bool refused;   // the call ends before the module transaction
    friend void PrintTo(const SelectFailure &row, std::ostream *os) { *os << row.name; }
};

class QsfpSelectFailure : public QsfpModuleTest, public ::testing::WithParamInterface<SelectFailure>
{
};

TEST_P(QsfpSelectFailure, NoModuleTransactionAfterAFailedWriteOfThePortsPath)
{
    const SelectFailure &f = GetParam();
    plug(f.port);
    plug(f.earlier);
    ASSERT_GE(vexa_sfpi_dev_readb(f.earlier, eeprom_dev, 0), 0);
    chassis->clear_transactions();
    chassis->fail_transaction(cpld_bus, static_cast<uint16_t>(f.address), f.nth, EIO, f.count);

    int rc = vexa_sfpi_dev_writeb(f.port, eeprom_dev, 127, 0x03);

    // Mark the failed writes: the n-th write to the failing CPLD and the
    // count-1 after it.
    std::vector<std::string> expected = path(f.port);
    const std::string prefix = "10/" + hex2(f.address) + " ";
    unsigned seen = 0;
    for (std::string &line : expected) {
        if (line.rfind(prefix, 0) != 0)
            continue;
        ++seen;
        if (seen >= f.nth && seen < f.nth + f.count)
            line += " failed";
    }
    expected.resize(f.written);
    if (f.refused) {
        EXPECT_EQ(rc, ST_I2C_FAILED);
        EXPECT_EQ(memory(f.port).get(127), 0x00);
    } else {
        EXPECT_EQ(rc, ST_OK);
        expected.push_back(module_line(f.port, "50 wr 7f 03"));
        EXPECT_EQ(memory(f.port).get(127), 0x03);
    }
    EXPECT_EQ(bus_log(), expected);
    EXPECT_EQ(memory(f.earlier).get(127), 0x00);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, QsfpSelectFailure,
    ::testing::Values(
        // Port 10 (slave 1, bus 12) after port 3 (slave 0) was read.
        SelectFailure{"bus12_deselect_of_the_earlier_group", 10, 3, slave, 1, 1, 4, true},
        SelectFailure{"bus12_deselect_of_the_ports_group", 10, 3, slave, 2, 1, 4, true},
        SelectFailure{"bus12_select", 10, 3, slave, 3, 1, 5, true},
        SelectFailure{"bus12_slave_silent", 10, 3, slave, 1, 3, 4, true},
        SelectFailure{"bus12_other_bus_deselect", 10, 3, master, 1, 2, 5, false},
        // Port 20 (master 10, bus 13) after port 31 (master 11) was read.
        SelectFailure{"bus13_deselect_of_the_ports_group", 20, 31, master, 1, 1, 4, true},
        SelectFailure{"bus13_deselect_of_the_earlier_group", 20, 31, master, 2, 1, 4, true},
        SelectFailure{"bus13_select", 20, 31, master, 3, 1, 5, true},
        SelectFailure{"bus13_other_bus_deselect", 20, 31, slave, 2, 1, 5, false}),
    CaseName());

TEST_F(QsfpModuleTest, EepromReadWithASilentCpldReachesNoModule)
{
    plug(3);
    plug(5);
    ASSERT_GE(vexa_sfpi_dev_readb(3, eeprom_dev, 0), 0); // port 3 stays selected
    chassis->clear_transactions();
    chassis->fail_transaction(cpld_bus, slave, 2, EIO, UINT_MAX); // the presence read answers
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_eeprom_read(5, data.data()), ST_I2C_FAILED);
    EXPECT_EQ(data, std::vector<uint8_t>(256, 0xEE));
    const std::vector<std::string> failed_deselect = {wr(master, 10, 0xFF), wr(master, 11, 0xFF),
                                                      wr(slave, 0, 0xFF) + " failed",
                                                      wr(slave, 1, 0xFF) + " failed"};
    EXPECT_EQ(bus_log(), presence_read(5) + failed_deselect);
}

} // namespace
} // namespace qsfp_test
