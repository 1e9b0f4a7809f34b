// I2C bus operations on the virtual chassis: what each call put on the bus,
// what came back, the option bits of the open, and every failure with its
// status and message.
#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern "C" {
#include <i2c/smbus.h>
#include <linux/i2c.h>
}
#include <unistd.h>

#include "chassis_support.hpp"
#include "vexa/i2c.h"
#include "vexa/status.h"

using vexa::sim::Kind;
using vexalib_test::bus;
using vexalib_test::eeprom_addr;
using vexalib_test::errno_text;
using vexalib_test::regs_addr;

namespace
{

using I2cTest = vexalib_test::I2cBusTest;
using Bytes = std::vector<uint8_t>;

TEST_F(I2cTest, ReadbIsOneByteDataRead)
{
    // 0xFF is the value that would turn into -1 if the byte were sign-extended, and so be taken
    // for an error.
    regs->set(0x12, 0xFF);
    EXPECT_EQ(vexa_i2c_readb(bus, regs_addr, 0x12, 0), 255) << "never negative for 0xFF";
    auto t = bus_log();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0].kind, Kind::byte_data_read);
    EXPECT_EQ(t[0].address, regs_addr);
    EXPECT_EQ(t[0].reg, 0x12);
    EXPECT_FALSE(t[0].pec);
    EXPECT_TRUE(log->lines().empty());
}

TEST_F(I2cTest, ByteWiseReadAndWriteWrapAt256)
{
    // Offsets are reduced to eight bits for each byte: 0xFE, 0xFF, then 0x100 becomes 0x00. The
    // three distinct values show that the results also arrive in that order.
    regs->set(0xFE, 1);
    regs->set(0xFF, 2);
    regs->set(0x00, 3);
    uint8_t got[3] = {};
    EXPECT_EQ(vexa_i2c_read(bus, regs_addr, 0xFE, 3, got, 0), ST_OK);
    EXPECT_EQ(Bytes(got, got + 3), (Bytes{1, 2, 3}));

    const uint8_t out[3] = {0x11, 0x22, 0x33};
    EXPECT_EQ(vexa_i2c_write(bus, regs_addr, 0xFF, 3, out, 0), ST_OK);
    EXPECT_EQ(regs->get(0xFF), 0x11);
    EXPECT_EQ(regs->get(0x00), 0x22);
    EXPECT_EQ(regs->get(0x01), 0x33);

    // The log holds both calls: entries 0 to 2 are the reads, 3 to 5 the writes.
    auto t = bus_log();
    ASSERT_EQ(t.size(), 6u);
    const int read_regs[] = {0xFE, 0xFF, 0x00};
    const int write_regs[] = {0xFF, 0x00, 0x01};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(t[i].kind, Kind::byte_data_read);
        EXPECT_EQ(t[i].reg, read_regs[i]);
        EXPECT_EQ(t[3 + i].kind, Kind::byte_data_write);
        EXPECT_EQ(t[3 + i].reg, write_regs[i]);
        EXPECT_EQ(t[3 + i].data, Bytes{out[i]});
    }
}

TEST_F(I2cTest, ModifybReadsThenWritesTheMaskedValue)
{
    regs->set(0x20, 0x3C);
    // The first mask is ANDed and the second ORed: 0x3C & 0xF0 = 0x30, and 0x30 | 0x05 = 0x35.
    EXPECT_EQ(vexa_i2c_modifyb(bus, regs_addr, 0x20, 0xF0, 0x05, 0), ST_OK);
    EXPECT_EQ(regs->get(0x20), 0x35);
    auto t = bus_log();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].kind, Kind::byte_data_read);
    EXPECT_EQ(t[1].kind, Kind::byte_data_write);
    EXPECT_EQ(t[1].data, Bytes{0x35});

    chassis->clear_transactions();
    // A silent device makes the read fail. Going on to the write would store a value computed from
    // a byte that was not read.
    chassis->set_not_answering(bus, regs_addr);
    EXPECT_EQ(vexa_i2c_modifyb(bus, regs_addr, 0x20, 0xF0, 0x05, 0), ST_I2C_FAILED);
    EXPECT_EQ(bus_log().size(), 1u) << "no write after a failed read";
}

TEST_F(I2cTest, WordsTravelLowByteFirst)
{
    // The lower register holds the low byte, so 0x34 at 0x30 and 0x12 at 0x31 read as 0x1234.
    // Writing follows the same order.
    regs->set(0x30, 0x34);
    regs->set(0x31, 0x12);
    EXPECT_EQ(vexa_i2c_readw(bus, regs_addr, 0x30, 0), 0x1234);
    EXPECT_EQ(vexa_i2c_writew(bus, regs_addr, 0x40, 0xBEEF, 0), ST_OK);
    EXPECT_EQ(regs->get(0x40), 0xEF);
    EXPECT_EQ(regs->get(0x41), 0xBE);
    auto t = bus_log();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].kind, Kind::word_data_read);
    EXPECT_EQ(t[1].kind, Kind::word_data_write);
    EXPECT_EQ(t[1].data, (Bytes{0xEF, 0xBE}));

    // All bits set must come back as 65535. As a signed 16-bit number it would be -1, the failure
    // value of the word operations.
    regs->set(0x50, 0xFF);
    regs->set(0x51, 0xFF);
    EXPECT_EQ(vexa_i2c_readw(bus, regs_addr, 0x50, 0), 0xFFFF);
}

TEST_F(I2cTest, FailedWordTransfersAreMinusOneWithoutMessage)
{
    chassis->set_not_answering(bus, regs_addr);
    // Unlike the byte operations, a failed word transfer is silent, so a caller who wants a
    // message has to log one.
    EXPECT_EQ(vexa_i2c_readw(bus, regs_addr, 0x30, 0), ST_FAILED);
    EXPECT_EQ(vexa_i2c_writew(bus, regs_addr, 0x30, 1, 0), ST_FAILED);
    EXPECT_TRUE(log->lines().empty()) << log->text();
    // Failing to open the bus is still told apart from a failed transfer. This comes after the
    // check for an empty log because a failed open does log a line.
    EXPECT_EQ(vexa_i2c_readw(9, regs_addr, 0x30, 0), ST_MISSING);
}

TEST_F(I2cTest, BlockReadOf256BytesIsEightChunks)
{
    uint8_t got[256] = {};
    EXPECT_EQ(vexa_i2c_block_read(bus, eeprom_addr, 0, 256, got, 0), ST_OK);
    EXPECT_EQ(Bytes(got, got + 256), eeprom->contents());
    auto t = bus_log();
    // 256 / 32 = 8 transfers, each starting 32 further on, so the last begins at 224 and ends
    // exactly at the end of the memory.
    ASSERT_EQ(t.size(), 8u);
    for (int i = 0; i < 8; i++) {
        EXPECT_EQ(t[i].kind, Kind::i2c_block_read);
        EXPECT_EQ(t[i].reg, 32 * i);
        EXPECT_EQ(t[i].data.size(), 32u);
    }
}

TEST_F(I2cTest, BlockReadChunkOffsetsWrap)
{
    uint8_t got[40] = {};
    EXPECT_EQ(vexa_i2c_block_read(bus, eeprom_addr, 0xF0, 40, got, 0), ST_OK);
    auto t = bus_log();
    ASSERT_EQ(t.size(), 2u);
    // The 40 bytes split into 32 and 8. The second chunk starts at 0xF0 + 32 = 0x110, which is
    // reduced to 0x10.
    EXPECT_EQ(t[0].reg, 0xF0);
    EXPECT_EQ(t[0].data.size(), 32u);
    EXPECT_EQ(t[1].reg, 0x10);
    EXPECT_EQ(t[1].data.size(), 8u);
    // The EEPROM's address pointer wraps at its end within the first chunk.
    Bytes mem = eeprom->contents();
    // The first chunk takes the 16 bytes from 0xF0 to 0xFF and then 16 from the start. The second
    // continues at 0x10, so the two join without gap or overlap.
    Bytes first(mem.begin() + 0xF0, mem.end());
    first.insert(first.end(), mem.begin(), mem.begin() + 16);
    EXPECT_EQ(Bytes(got, got + 32), first);
    EXPECT_EQ(Bytes(got + 32, got + 40), Bytes(mem.begin() + 0x10, mem.begin() + 0x18));
}

TEST_F(I2cTest, SmbusBlockOptionReadsOneRegisterRepeatedly)
{
    // In this mode the device states how many bytes it sends. It must offer exactly the chunk
    // size, 32, for the call to succeed.
    chassis->set_block_count(bus, regs_addr, 32);
    for (int r = 0; r < 64; r++)
        regs->set(static_cast<uint8_t>(0x61 + r), static_cast<uint8_t>(r));
    uint8_t got[64] = {};
    EXPECT_EQ(vexa_i2c_block_read(bus, regs_addr, 0x60, 64, got, I2C_OPT_SMBUS_BLOCK), ST_OK);
    auto t = bus_log();
    ASSERT_EQ(t.size(), 2u);
    for (const auto &tr : t) {
        EXPECT_EQ(tr.kind, Kind::block_read);
        EXPECT_EQ(tr.reg, 0x60) << "the offset does not advance";
        EXPECT_EQ(tr.data.size(), 32u);
    }
    // The buffer is compared with the recorded data of each transfer, since both chunks come from
    // the same register and the offset does not tell them apart.
    EXPECT_EQ(Bytes(got, got + 32), t[0].data);
    EXPECT_EQ(Bytes(got + 32, got + 64), t[1].data);
}

TEST_F(I2cTest, SmbusBlockWithOtherCountFailsAndStoresNothingExtra)
{
    struct Case {
        int device_count;
        int requested;
    };
    // The device sends too few, then too many, then the right count for the first chunk but not
    // for the last, where 40 - 32 = 8 bytes are wanted and 32 arrive.
    for (Case c : {Case{20, 32}, Case{32, 16}, Case{32, 40}}) {
        SCOPED_TRACE(c.device_count);
        chassis->clear_transactions();
        log->clear();
        chassis->set_block_count(bus, regs_addr, c.device_count);
        for (int r = 0; r < 64; r++)
            regs->set(static_cast<uint8_t>(0x71 + r), 0x77);
        uint8_t got[96];
        // The filler differs from the 0x77 the registers hold, so a stray store is visible. 96
        // bytes leave room beyond the largest request for an excess block to show up.
        std::fill(std::begin(got), std::end(got), 0xCC);
        errno = EIO; // what an earlier failure may have left
        EXPECT_EQ(vexa_i2c_block_read(bus, regs_addr, 0x70, c.requested, got, I2C_OPT_SMBUS_BLOCK),
                  ST_I2C_FAILED);
        // The chunk that failed stored nothing; nothing past the request was
        // touched whatever the device sent.
        const int stored = c.requested > 32 && c.device_count == 32 ? 32 : 0;
        // In the third case the first chunk is good, so checking starts at 32. In the other two
        // the first chunk fails and the whole buffer must be untouched.
        for (int i = stored; i < 96; i++)
            ASSERT_EQ(got[i], 0xCC) << "byte " << i;
        // The reason is the wrong count, not what errno said before.
        const int chunk = std::min(c.requested - stored, 32);
        // The offset in the message counts bytes already stored, not the register: the third case
        // reports offset 32 and size 8 although the request began at 0x70.
        EXPECT_NE(log->find("[vexalib] i2c-1: reading address 0x40, offset " +
                            std::to_string(stored) + ", size=" + std::to_string(chunk) +
                            " failed: " + errno_text(EPROTO) + "\n"),
                  nullptr)
            << log->text();
    }
}

TEST_F(I2cTest, I2cBlockWithAnotherCountFailsAsAProtocolError)
{
    // One byte less and one byte more than the chunk of 32, so both sides of the count check are
    // exercised.
    for (int delivered : {31, 33}) {
        SCOPED_TRACE(delivered);
        chassis->clear_transactions();
        log->clear();
        // The first transfer stays normal and the second delivers the wrong count, so a good chunk
        // precedes the failure.
        chassis->set_transaction_block_count(bus, eeprom_addr, 2, delivered);
        uint8_t got[96];
        std::fill(std::begin(got), std::end(got), 0xCC);
        errno = EIO; // what an earlier failure may have left
        EXPECT_EQ(vexa_i2c_block_read(bus, eeprom_addr, 0, 64, got, 0), ST_I2C_FAILED);
        EXPECT_EQ(bus_log().size(), 2u);
        // Even the 31 bytes that did arrive must not be stored: a chunk is taken whole or not at
        // all.
        for (int i = 32; i < 96; i++)
            ASSERT_EQ(got[i], 0xCC) << "byte " << i;
        ASSERT_EQ(log->lines().size(), 1u);
        EXPECT_EQ(log->lines()[0].text,
                  "[vexalib] i2c-1: reading address 0x50, offset 32, size=32 failed: " +
                      errno_text(EPROTO) + "\n");
    }
}

TEST_F(I2cTest, FailedBlockChunkReportsTheFilledCount)
{
    // Chunks 1 and 2 succeed, and the fourth must not be attempted after the third fails.
    chassis->fail_transaction(bus, eeprom_addr, 3, EIO);
    uint8_t got[128] = {};
    EXPECT_EQ(vexa_i2c_block_read(bus, eeprom_addr, 0x10, 128, got, 0), ST_I2C_FAILED);
    EXPECT_EQ(bus_log().size(), 3u);
    Bytes mem = eeprom->contents();
    EXPECT_EQ(Bytes(got, got + 64), Bytes(mem.begin() + 0x10, mem.begin() + 0x50))
        << "the chunks before the failure stay";
    ASSERT_EQ(log->lines().size(), 1u);
    // Offset 64 is the two stored chunks, 2 * 32. The register at which the third chunk began,
    // 0x10 + 64 = 0x50, is not what is printed.
    EXPECT_EQ(log->lines()[0].text, "[vexalib] i2c-1: reading address 0x50, offset 64, size=32 "
                                    "failed: " +
                                        errno_text(EIO) + "\n");
}

TEST_F(I2cTest, ZeroSizeTransfersNothing)
{
    uint8_t buf[1] = {0x5A};
    EXPECT_EQ(vexa_i2c_read(bus, regs_addr, 0, 0, buf, 0), ST_OK);
    EXPECT_EQ(vexa_i2c_write(bus, regs_addr, 0, 0, buf, 0), ST_OK);
    EXPECT_EQ(vexa_i2c_block_read(bus, eeprom_addr, 0, 0, buf, 0), ST_OK);
    // A negative size is treated like zero and succeeds. It must not be converted to an unsigned
    // length, which would be huge.
    EXPECT_EQ(vexa_i2c_block_read(bus, eeprom_addr, 0, -4, buf, 0), ST_OK);
    EXPECT_TRUE(bus_log().empty());
    EXPECT_EQ(buf[0], 0x5A);
}

TEST_F(I2cTest, MissingBusIsMissingWithTheOpenMessage)
{
    uint8_t buf[4];
    EXPECT_EQ(vexa_i2c_readb(7, regs_addr, 0, 0), ST_MISSING);
    EXPECT_EQ(vexa_i2c_read(7, regs_addr, 0, 4, buf, 0), ST_MISSING);
    EXPECT_EQ(vexa_i2c_block_read(7, regs_addr, 0, 4, buf, 0), ST_MISSING);
    EXPECT_EQ(vexa_i2c_open(7, regs_addr, 0), ST_MISSING);
    // Each of the four calls logs once, including the plain open, so the message comes from the
    // shared open step and no caller adds a second one.
    ASSERT_EQ(log->lines().size(), 4u);
    EXPECT_EQ(log->lines()[0].text,
              "[vexalib] failed to open file /dev/i2c-7 (0x2): " + errno_text(ENOENT) + "\n");
}

TEST_F(I2cTest, ByteFailuresReportTheUnreducedOffset)
{
    // The first byte, at 0xFF, is read and the second fails. Its offset is reported as 0xFF + 1 =
    // 256, although the bus saw register 0, so the message shows how far the request got.
    chassis->fail_transaction(bus, regs_addr, 2, EIO);
    uint8_t got[3] = {0, 0, 0};
    regs->set(0xFF, 9);
    EXPECT_EQ(vexa_i2c_read(bus, regs_addr, 0xFF, 3, got, 0), ST_I2C_FAILED);
    EXPECT_EQ(got[0], 9) << "bytes before the failure stay";
    EXPECT_EQ(bus_log().size(), 2u) << "no further bytes after the failure";
    ASSERT_EQ(log->lines().size(), 1u);
    EXPECT_EQ(log->lines()[0].text, "[vexalib] i2c-1: reading address 0x40, offset 256 failed: " +
                                        errno_text(EIO) + "\n");

    log->clear();
    chassis->set_not_answering(bus, regs_addr);
    const uint8_t out[2] = {1, 2};
    EXPECT_EQ(vexa_i2c_write(bus, regs_addr, 0x10, 2, out, 0), ST_I2C_FAILED);
    EXPECT_EQ(vexa_i2c_writeb(bus, regs_addr, 0x10, 1, 0), ST_I2C_FAILED);
    // Two failed calls give two lines: the two-byte write stops at its first byte and does not
    // report the second.
    ASSERT_EQ(log->lines().size(), 2u);
    EXPECT_EQ(log->lines()[0].text, "[vexalib] i2c-1: writing address 0x40, offset 16 failed: " +
                                        errno_text(ENXIO) + "\n");
}

TEST_F(I2cTest, BusyAddressNeedsTheForceOption)
{
    chassis->set_address_busy(bus, regs_addr);
    regs->set(1, 0x42);
    EXPECT_EQ(vexa_i2c_readb(bus, regs_addr, 1, 0), ST_I2C_FAILED);
    // The address is refused while the descriptor is being set up, so no transfer takes place.
    EXPECT_TRUE(bus_log().empty());
    ASSERT_EQ(log->lines().size(), 1u);
    EXPECT_EQ(log->lines()[0].text,
              "[vexalib] i2c-1: setting slave address 0x40 failed: " + errno_text(EBUSY) + "\n");
    // The address is still busy here. The option alone makes the difference.
    EXPECT_EQ(vexa_i2c_readb(bus, regs_addr, 1, I2C_OPT_FORCE), 0x42);
}

TEST_F(I2cTest, PecOptionReachesTheBus)
{
    regs->set_pec(true); // a register file whose part answers packet error checking
    EXPECT_GE(vexa_i2c_readb(bus, regs_addr, 1, I2C_OPT_PEC), 0);
    // The second read omits the option, which shows that packet error checking does not carry over
    // from one call to the next.
    EXPECT_GE(vexa_i2c_readb(bus, regs_addr, 1, 0), 0);
    auto t = bus_log();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_TRUE(t[0].pec);
    EXPECT_FALSE(t[1].pec);
}

TEST_F(I2cTest, TenBitOptionSelectsTenBitAddressing)
{
    // A bus without 10-bit addressing refuses the transfers of a client that
    // asked for it, and only those.
    regs->set(3, 0x33);
    EXPECT_EQ(vexa_i2c_readb(bus, regs_addr, 3, I2C_OPT_TEN_BIT), 0x33);
    // The new mask leaves out 10-bit addressing but keeps byte transfers, so the plain read still
    // works and the refusal can be put down to the option.
    chassis->set_bus_functionality(bus, I2C_FUNC_I2C | I2C_FUNC_SMBUS_BYTE_DATA);
    EXPECT_EQ(vexa_i2c_readb(bus, regs_addr, 3, 0), 0x33);
    EXPECT_EQ(vexa_i2c_readb(bus, regs_addr, 3, I2C_OPT_TEN_BIT), ST_I2C_FAILED);
    // Comparing the whole log also proves that the two successful reads wrote nothing.
    EXPECT_EQ(log->text(), "[vexalib] i2c-1: reading address 0x40, offset 3 failed: " +
                               errno_text(EOPNOTSUPP) + "\n");
}

TEST_F(I2cTest, TenBitOptionAllowsAddressesAbove0x7F)
{
    auto high = std::make_shared<vexa::sim::CpldRegisters>("high");
    high->set(1, 0x91);
    // 0x90 is above 0x7F, the largest 7-bit address, so without the option setting the address
    // fails with EINVAL. The device is present in both cases.
    chassis->add_device(bus, 0x90, high);
    EXPECT_EQ(vexa_i2c_readb(bus, 0x90, 1, 0), ST_I2C_FAILED);
    EXPECT_EQ(log->text(),
              "[vexalib] i2c-1: setting slave address 0x90 failed: " + errno_text(EINVAL) + "\n");
    EXPECT_EQ(vexa_i2c_readb(bus, 0x90, 1, I2C_OPT_TEN_BIT), 0x91);
}

TEST_F(I2cTest, NodeThatIsNoI2cDeviceFailsTheFirstRequest)
{
    // A plain file where the bus node should be: it opens, but refuses the
    // address-width request; the descriptor is closed again (checked by
    // the fixture).
    std::ofstream(chassis->root() + "/dev/i2c-5") << "";
    // The two calls differ in the option bit, and each must fail in its own width request, as the
    // two messages below tell. The plain open runs into the same step.
    EXPECT_EQ(vexa_i2c_readb(5, regs_addr, 0, 0), ST_I2C_FAILED);
    EXPECT_EQ(vexa_i2c_readb(5, regs_addr, 0, I2C_OPT_TEN_BIT), ST_I2C_FAILED);
    EXPECT_EQ(vexa_i2c_open(5, regs_addr, 0), ST_I2C_FAILED);
    ASSERT_EQ(log->lines().size(), 3u);
    EXPECT_EQ(log->lines()[0].text, "[vexalib] i2c-5: failed to set 7 bit mode\n");
    EXPECT_EQ(log->lines()[1].text, "[vexalib] i2c-5: failed to set 10 bit mode\n");
}

TEST_F(I2cTest, OpenReturnsAConfiguredDescriptor)
{
    regs->set_pec(true);
    // Success hands the descriptor to the caller, who has to close it. Address and packet error
    // checking are already set on it.
    int fd = vexa_i2c_open(bus, regs_addr, I2C_OPT_PEC);
    ASSERT_GE(fd, 0);
    regs->set(5, 0x55);
    // The read bypasses the library, so it works only if the open did all the configuring.
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 5), 0x55);
    close(fd);
    auto t = bus_log();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_TRUE(t[0].pec);
    EXPECT_EQ(t[0].address, regs_addr);
}

} // namespace
