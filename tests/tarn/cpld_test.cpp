// CPLD register access of every model's driver library on its own chassis,
// one table of cases run against each (the family's one source, with model
// A's CPLDs on bus 2 and model B's on bus 10, both at 0x31, 0x32 and 0x33):
// one byte transfer per read or write, a read-modify-write that keeps the
// bits the masks keep and does not write after a failed read, the status
// of failed and impossible transfers.
#include "vexa_test/models.hpp"

#include "vexa/status.h"
#include "vexa_test/log_capture.hpp"

#include <cerrno>
#include <climits>

namespace tarn_test
{
namespace
{

// Checks the exported read, write and modify functions of the three CPLDs, on each model's
// simulated chassis. A test sets or inspects a register directly through regs(), calls the driver
// function that the fixture looks up by the chip's name, and then compares the recorded bus
// traffic line by line with what it expects. The result, the register and the traffic together
// show that a call returned the right status, changed the right chip and made no extra transfer.
// Several tests clear the traffic partway so that a comparison covers one step only.
struct Chip {
    const char *name; // sys, master, slave
    uint16_t address;
    int reg; // a register that software may write on both models
};

// Some tests pick a chip by position: chips[1] is the master and chips[2] the slave, so keep the
// order.
const Chip chips[] = {{"sys", 0x31, 0x02}, {"master", 0x32, 0x07}, {"slave", 0x33, 0x01}};

class CpldTest : public ModelTest
{
  protected:
    // Reaches the simulated chip without going through the driver, so it leaves no line in the bus
    // log.
    vexa::sim::CpldRegisters &regs(const Chip &c) const
    {
        return chassis->device<vexa::sim::CpldRegisters>(model().cpld_bus, c.address);
    }
    // Returns a function pointer, hence calls of the form read(c)(reg). The symbol is the chip's
    // name plus a suffix, such as master_cpld_read. If the library lacks it, fn() records a test
    // failure and returns null.
    int (*read(const Chip &c) const)(int)
    {
        return lib().fn<int (*)(int)>(std::string(c.name) + "_cpld_read");
    }
    int (*write(const Chip &c) const)(int, uint8_t)
    {
        return lib().fn<int (*)(int, uint8_t)>(std::string(c.name) + "_cpld_write");
    }
    int (*modify(const Chip &c) const)(int, uint8_t, uint8_t)
    {
        return lib().fn<int (*)(int, uint8_t, uint8_t)>(std::string(c.name) + "_cpld_modify");
    }
    // Builds a line as bus_log() gives it, with the bus in decimal and the address in hex: "2/32
    // rd 07" on model A and "10/32 rd 07" on model B.
    std::string line(const Chip &c, const std::string &rest) const
    {
        return std::to_string(model().cpld_bus) + "/" + hex2(c.address) + " " + rest;
    }
};

TEST_P(CpldTest, ReadIsOneByteDataReadOfTheRegister)
{
    std::vector<std::string> expected;
    // Each chip gets its own value, 0xA1, 0xB2 and 0xC3, so a read that reached the wrong chip
    // would show.
    int value = 0xA1;
    for (const Chip &c : chips) {
        regs(c).set(static_cast<uint8_t>(c.reg), static_cast<uint8_t>(value));
        EXPECT_EQ(read(c)(c.reg), value) << c.name;
        expected.push_back(line(c, "rd " + hex2(c.reg)));
        value += 0x11;
    }
    EXPECT_EQ(bus_log(), expected);
}

TEST_P(CpldTest, AllOnesReadAs255AndASuccessIsNotLogged)
{
    auto *vexalib = static_cast<hux_log *>(lib().symbol("__hux_log_vexalib__"));
    ASSERT_NE(vexalib, nullptr);
    // Redirects the library's own log until the test ends, so the final check sees messages from
    // these reads only.
    vexa_test::LogCapture messages(*vexalib);
    std::vector<std::string> expected;
    for (const Chip &c : chips) {
        // All ones would come back as -1 if the byte were taken as signed, and would then look
        // like a failure status.
        regs(c).set(0x2C, 0xFF);
        EXPECT_EQ(read(c)(0x2C), 0xFF) << c.name << ": 255, never negative";
        EXPECT_EQ(read(c)(0x12C), 0xFF) << c.name << ": only the low 8 bits are sent";
        expected.push_back(line(c, "rd 2c"));
        expected.push_back(line(c, "rd 2c"));
    }
    EXPECT_EQ(bus_log(), expected);
    EXPECT_TRUE(messages.lines().empty());
}

TEST_P(CpldTest, OnlyTheLowEightBitsOfTheRegisterNumberAreSent)
{
    const Chip &c = chips[1];
    // 0x107, 0x7F07 and 0x207 all end in 0x07, so both reads and the write must reach this
    // register.
    regs(c).set(0x07, 0x3C);
    EXPECT_EQ(read(c)(0x107), 0x3C);
    EXPECT_EQ(read(c)(0x7F07), 0x3C);
    EXPECT_EQ(write(c)(0x207, 0x42), ST_OK);
    EXPECT_EQ(regs(c).get(0x07), 0x42);
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{line(c, "rd 07"), line(c, "rd 07"), line(c, "wr 07 42")}));
}

TEST_P(CpldTest, WriteIsOneByteDataWrite)
{
    std::vector<std::string> expected;
    for (const Chip &c : chips) {
        EXPECT_EQ(write(c)(c.reg, 0x5A), ST_OK) << c.name;
        EXPECT_EQ(regs(c).get(static_cast<uint8_t>(c.reg)), 0x5A) << c.name;
        expected.push_back(line(c, "wr " + hex2(c.reg) + " 5a"));
    }
    EXPECT_EQ(bus_log(), expected);
}

// modify(reg, and, or) writes (old AND and) OR or after reading old.
struct ModifyCase {
    const char *name;
    int before;
    int and_mask;
    int or_mask;
    // For bits_1_2_mixed, 0xA2 AND 0xF9 is 0xA0, and OR 0x04 makes it 0xA4.
    int after;
    friend void PrintTo(const ModifyCase &row, std::ostream *os) { *os << row.name; }
};

const ModifyCase modify_cases[] = {
    // Bits 1 and 2 of the LED control register to 0 and 1, the others as read.
    {"bits_1_2_from_ones", 0xFF, 0xF9, 0x04, 0xFD},
    {"bits_1_2_from_zeros", 0x00, 0xF9, 0x04, 0x04},
    {"bits_1_2_mixed", 0xA2, 0xF9, 0x04, 0xA4},
    {"bits_1_2_from_fb", 0xFB, 0xF9, 0x04, 0xFD},
    {"bits_1_2_from_62", 0x62, 0xF9, 0x04, 0x64},
    {"high_nibble_kept_low_bits_set", 0x3C, 0xF0, 0x05, 0x35},
    {"clear_all", 0xFF, 0x00, 0x00, 0x00},
    {"set_all", 0x00, 0xFF, 0xFF, 0xFF},
    {"or_wins_over_and", 0x0F, 0x00, 0xF0, 0xF0},
    {"unchanged_is_still_written", 0x5A, 0xFF, 0x00, 0x5A},
};

TEST_P(CpldTest, ModifyReadsThenWritesWhatTheMasksLeave)
{
    for (const Chip &c : chips) {
        for (const ModifyCase &k : modify_cases) {
            regs(c).set(static_cast<uint8_t>(c.reg), static_cast<uint8_t>(k.before));
            // Cleared for every case, so the log holds just one read and one write, even when the
            // value does not change.
            chassis->clear_transactions();
            EXPECT_EQ(
                modify(c)(c.reg, static_cast<uint8_t>(k.and_mask), static_cast<uint8_t>(k.or_mask)),
                ST_OK)
                << c.name << " " << k.name;
            EXPECT_EQ(regs(c).get(static_cast<uint8_t>(c.reg)), k.after) << c.name << " " << k.name;
            EXPECT_EQ(bus_log(), (std::vector<std::string>{
                                     line(c, "rd " + hex2(c.reg)),
                                     line(c, "wr " + hex2(c.reg) + " " + hex2(k.after))}))
                << c.name << " " << k.name;
        }
    }
}

TEST_P(CpldTest, ModifyDoesNotWriteAfterAFailedRead)
{
    for (const Chip &c : chips) {
        regs(c).set(static_cast<uint8_t>(c.reg), 0x81);
        chassis->clear_transactions();
        chassis->fail_transaction(model().cpld_bus, c.address, 1, EIO);
        // With these masks a write would store 0x7E, every bit of 0x81 flipped, so any write after
        // the failed read would show in the register.
        EXPECT_EQ(modify(c)(c.reg, 0x00, 0x7E), ST_I2C_FAILED) << c.name;
        EXPECT_EQ(regs(c).get(static_cast<uint8_t>(c.reg)), 0x81) << c.name;
        EXPECT_EQ(bus_log(), (std::vector<std::string>{line(c, "rd " + hex2(c.reg)) + " failed"}));
    }
}

TEST_P(CpldTest, FailedTransfersReturnTheirStatus)
{
    const Chip &c = chips[2];
    // Three failures are enough for three calls, because the modify stops at its failed read. The
    // read of the next modify then succeeds.
    chassis->fail_transaction(model().cpld_bus, c.address, 1, EIO, 3);
    EXPECT_EQ(read(c)(c.reg), ST_I2C_FAILED);
    EXPECT_EQ(write(c)(c.reg, 0x11), ST_I2C_FAILED);
    EXPECT_EQ(modify(c)(c.reg, 0xFF, 0x01), ST_I2C_FAILED);
    // The write of a modify fails after its read went through.
    chassis->fail_transaction(model().cpld_bus, c.address, 2, EIO);
    EXPECT_EQ(modify(c)(c.reg, 0xFF, 0x01), ST_I2C_FAILED);
    // The last line works out the byte the modify tried to write. The register can be read for
    // this afterwards because the failed write left it unchanged.
    EXPECT_EQ(bus_log(), (std::vector<std::string>{
                             line(c, "rd " + hex2(c.reg)) + " failed",
                             line(c, "wr " + hex2(c.reg) + " 11") + " failed",
                             line(c, "rd " + hex2(c.reg)) + " failed", line(c, "rd " + hex2(c.reg)),
                             line(c, "wr " + hex2(c.reg) + " " +
                                         hex2(regs(c).get(static_cast<uint8_t>(c.reg)) | 0x01)) +
                                 " failed"}));
}

TEST_P(CpldTest, SilentCpldAndMissingBus)
{
    auto *vexalib = static_cast<hux_log *>(lib().symbol("__hux_log_vexalib__"));
    ASSERT_NE(vexalib, nullptr);
    vexa_test::LogCapture messages(*vexalib);
    for (const Chip &c : chips)
        chassis->set_not_answering(model().cpld_bus, c.address);
    for (const Chip &c : chips) {
        EXPECT_EQ(read(c)(c.reg), ST_I2C_FAILED) << c.name;
        EXPECT_EQ(write(c)(c.reg, 0), ST_I2C_FAILED) << c.name;
    }
    // Three chips with one read and one write each make six transfers. Each one reaches the bus
    // log and also logs one message.
    EXPECT_EQ(bus_log().size(), 6u);
    EXPECT_EQ(messages.lines().size(), 6u) << "the support library logs each failed transfer";
    // Cleared so that the empty log at the end speaks only for the calls made without the bus,
    // which end before any transfer is recorded.
    chassis->clear_transactions();
    chassis->remove_bus(model().cpld_bus);
    for (const Chip &c : chips) {
        EXPECT_EQ(read(c)(c.reg), ST_MISSING) << c.name;
        EXPECT_EQ(write(c)(c.reg, 0), ST_MISSING) << c.name;
        EXPECT_EQ(modify(c)(c.reg, 0, 0), ST_MISSING) << c.name;
    }
    EXPECT_TRUE(bus_log().empty());
}

// Runs every test above once for each model in the list, with the model's label as the suffix.
INSTANTIATE_TEST_SUITE_P(Models, CpldTest, ::testing::ValuesIn(models()), model_label);

} // namespace
} // namespace tarn_test
