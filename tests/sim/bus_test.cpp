// The simulated i2c-dev interface as a client sees it through libi2c and the
// kernel requests: addressing, functionality, every SMBus transaction, plain
// transfers, error numbers, faults and the transaction log.
#include "sim/testing.hpp"

extern "C" {
#include <i2c/smbus.h>
}
#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include "relay_protocol.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace vexa::sim
{

// Test names of the transports (found by argument-dependent lookup).
void PrintTo(Transport t, std::ostream *os)
{
    *os << (t == Transport::in_process ? "in-process" : "umockdev");
}

namespace
{

// Owns one descriptor on a bus node and closes it at the end of its scope. A failed open leaves a
// negative value in fd_ and the reason in errno, so tests look at get() and errno before they do
// anything else.
class Fd
{
  public:
    explicit Fd(int bus) : fd_(::open(("/dev/i2c-" + std::to_string(bus)).c_str(), O_RDWR)) {}
    ~Fd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    int get() const { return fd_; }
    // 0, or the errno of the failed request.
    int slave(unsigned long addr, bool force = false) const
    {
        // The address travels as the value of the argument, not through a pointer. errno is read
        // only after a failure, since a successful call need not reset it.
        return ::ioctl(fd_, force ? I2C_SLAVE_FORCE : I2C_SLAVE, addr) == 0 ? 0 : errno;
    }

  private:
    int fd_;
};

// Every case runs on both transports: they serve the same requests with the
// same results, faults and log.
class BusTest : public ::testing::TestWithParam<Transport>
{
  protected:
    // Every BusTest case starts from this layout: bus 2 with an EEPROM at 0x50 and a CPLD at 0x32.
    // The addresses in the tests depend on it; 0x51, 0x40 and 0x33 are free until a test adds a
    // device there.
    void SetUp() override
    {
        chassis = Chassis::bare();
        chassis->set_transport(GetParam());
        chassis->add_bus(2);
        eeprom = std::make_shared<Eeprom>(256, 1);
        cpld = std::make_shared<CpldRegisters>("cpld");
        chassis->add_device(2, 0x50, eeprom);
        chassis->add_device(2, 0x32, cpld);
    }
    Transaction last() const
    {
        // An empty log gives a default Transaction, because back() on an empty vector is
        // undefined. A test that expected an entry then fails on its values instead of crashing.
        auto log = chassis->transactions();
        return log.empty() ? Transaction{} : log.back();
    }
    std::unique_ptr<Chassis> chassis;
    // The devices are shared with the chassis, so a test can set and read their contents directly,
    // without a transaction that would show up in the log.
    std::shared_ptr<Eeprom> eeprom;
    std::shared_ptr<CpldRegisters> cpld;
};

TEST_P(BusTest, MissingBusNodeIsAbsent)
{
    Fd fd(7);
    EXPECT_LT(fd.get(), 0);
    EXPECT_EQ(errno, ENOENT);
    // Taking the bus away has to take its node away too: the next open fails just like that of bus
    // 7, which was not added at all.
    chassis->remove_bus(2);
    Fd gone(2);
    EXPECT_LT(gone.get(), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST(InProcessTransport, ManyFailedOpensOfMissingNodes)
{
    // umockdev's preload gives up after some fifty failed opens of /dev
    // paths; the in-process transport answers those of bus nodes itself.
    auto chassis = Chassis::bare();
    chassis->set_transport(Transport::in_process);
    for (int i = 0; i < 200; ++i) {
        Fd fd(9);
        ASSERT_LT(fd.get(), 0);
        ASSERT_EQ(errno, ENOENT);
    }
    // The same path opens once the bus exists, so the 200 failures before it leave nothing behind
    // that would hide the new node.
    chassis->add_bus(9);
    Fd fd(9);
    EXPECT_GE(fd.get(), 0);
}

TEST_P(BusTest, SlaveAddressChecksAsI2cDev)
{
    Fd fd(2);
    ASSERT_GE(fd.get(), 0);
    EXPECT_EQ(fd.slave(0x50), 0);
    EXPECT_EQ(fd.slave(0x80), EINVAL); // 7-bit addressing
    // Ten-bit mode raises the highest accepted address from 0x7F to 0x3FF, so 0x400 is the first
    // one refused. The mode belongs to the descriptor and is switched off again before the busy
    // checks.
    ASSERT_EQ(::ioctl(fd.get(), I2C_TENBIT, 1UL), 0);
    EXPECT_EQ(fd.slave(0x3FF), 0);
    EXPECT_EQ(fd.slave(0x400), EINVAL);
    ASSERT_EQ(::ioctl(fd.get(), I2C_TENBIT, 0UL), 0);

    // A busy address refuses I2C_SLAVE but lets I2C_SLAVE_FORCE through. The read after it proves
    // that the forced address is really in use: 0xFF is what the unwritten EEPROM returns.
    chassis->set_address_busy(2, 0x50);
    EXPECT_EQ(fd.slave(0x50), EBUSY);
    EXPECT_EQ(fd.slave(0x50, true), 0);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd.get(), 0), 0xFF);
}

// The log names the process a transaction came from where the transport
// knows it: the in-process transport's caller is this process; umockdev's
// clients are not known (0, null in the transactions file).
TEST_P(BusTest, TheLogNamesTheProcessWhereTheTransportKnowsIt)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    ASSERT_EQ(i2c_smbus_write_byte_data(fd.get(), 3, 0x5A), 0);
    ASSERT_GE(i2c_smbus_read_byte_data(fd.get(), 3), 0);
    const std::vector<Transaction> log = chassis->transactions(2, 0x32);
    ASSERT_EQ(log.size(), 2u);
    // The in-process case can compare with getpid() because the requests above were made by this
    // very process.
    const int expected = GetParam() == Transport::in_process ? static_cast<int>(::getpid()) : 0;
    for (const Transaction &t : log)
        EXPECT_EQ(t.pid, expected);
}

TEST_P(BusTest, FunctionalityAndUnsupportedTransactions)
{
    Fd fd(2);
    unsigned long funcs = 0;
    ASSERT_EQ(::ioctl(fd.get(), I2C_FUNCS, &funcs), 0);
    EXPECT_TRUE(funcs & I2C_FUNC_I2C);
    EXPECT_TRUE(funcs & I2C_FUNC_SMBUS_PEC);
    EXPECT_TRUE(funcs & I2C_FUNC_SMBUS_READ_BLOCK_DATA);

    // The new mask applies to the descriptor that is already open, and I2C_FUNCS reports exactly
    // this value. Only byte-data transactions remain, so the word read and both plain transfers
    // below are refused.
    chassis->set_bus_functionality(2, I2C_FUNC_SMBUS_BYTE_DATA);
    ASSERT_EQ(::ioctl(fd.get(), I2C_FUNCS, &funcs), 0);
    EXPECT_EQ(funcs, static_cast<unsigned long>(I2C_FUNC_SMBUS_BYTE_DATA));
    ASSERT_EQ(fd.slave(0x50), 0);
    EXPECT_LT(i2c_smbus_read_word_data(fd.get(), 0), 0);
    EXPECT_EQ(errno, EOPNOTSUPP);
    uint8_t byte = 0;
    EXPECT_LT(::read(fd.get(), &byte, 1), 0); // plain transfers need I2C_FUNC_I2C
    EXPECT_EQ(errno, EOPNOTSUPP);
    EXPECT_LT(::write(fd.get(), &byte, 1), 0);
    EXPECT_EQ(errno, EOPNOTSUPP);
    EXPECT_TRUE(chassis->transactions().empty()); // refused before the wire
    // The one kind of transaction left in the mask still works, so the refusals above come from
    // the mask and not from a broken descriptor.
    EXPECT_GE(i2c_smbus_read_byte_data(fd.get(), 0), 0);
}

TEST_P(BusTest, NoDeviceAnswersWithEnxio)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x51), 0); // i2c-dev does not probe on I2C_SLAVE
    EXPECT_LT(i2c_smbus_read_byte_data(fd.get(), 0), 0);
    EXPECT_EQ(errno, ENXIO);
    uint8_t buf[2] = {0, 0};
    EXPECT_LT(::write(fd.get(), buf, 2), 0);
    EXPECT_EQ(errno, ENXIO);
    // Two bytes were offered, but the transfer ended at the unanswered address. That makes 1 + 9 +
    // 1 = 11 bits, which at 10 us per bit is the 110 us expected below.
    Transaction t = last();
    EXPECT_EQ(t.kind, Kind::write);
    EXPECT_EQ(t.result, -ENXIO);
    EXPECT_DOUBLE_EQ(t.wire_us_100k, 110.0); // start, address byte with its (missing) ack, stop
}

// The calls build on each other, as each read checks what an earlier write stored. The rows
// further down list the same calls in the same order, so a call added here needs its row at the
// same position.
TEST_P(BusTest, EverySmbusTransactionReachesTheDevice)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    int f = fd.get();
    EXPECT_EQ(i2c_smbus_write_quick(f, I2C_SMBUS_WRITE), 0);
    EXPECT_EQ(i2c_smbus_write_byte_data(f, 0x07, 0x63), 0);
    EXPECT_EQ(cpld->get(0x07), 0x63);
    EXPECT_EQ(i2c_smbus_read_byte_data(f, 0x07), 0x63);
    // SMBus sends the low byte of a word first: 0xBEEF puts 0xEF in register 0x10 and 0xBE in
    // 0x11.
    EXPECT_EQ(i2c_smbus_write_word_data(f, 0x10, 0xBEEF), 0);
    EXPECT_EQ(cpld->get(0x10), 0xEF);
    EXPECT_EQ(cpld->get(0x11), 0xBE);
    EXPECT_EQ(i2c_smbus_read_word_data(f, 0x10), 0xBEEF);
    EXPECT_EQ(i2c_smbus_write_byte(f, 0x10), 0); // sets the register pointer
    EXPECT_EQ(i2c_smbus_read_byte(f), 0xEF);
    const uint8_t block[3] = {1, 2, 3};
    EXPECT_EQ(i2c_smbus_write_i2c_block_data(f, 0x20, 3, block), 0);
    uint8_t in[32] = {};
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(f, 0x20, 3, in), 3);
    EXPECT_EQ(std::memcmp(in, block, 3), 0);
    // The CPLD stores the count like any other byte: 3 goes to register 0x30 and the data to 0x31
    // to 0x33. The block read at 0x30 therefore finds a valid count in front of its data.
    EXPECT_EQ(i2c_smbus_write_block_data(f, 0x30, 3, block), 0);
    EXPECT_EQ(cpld->get(0x30), 3); // the count byte comes first
    EXPECT_EQ(i2c_smbus_read_block_data(f, 0x30, in), 3);
    EXPECT_EQ(std::memcmp(in, block, 3), 0);

    struct Row {
        Kind kind;
        // -1 marks a transaction without a register. For byte_write the value 0x10 is logged as
        // data, even though the device takes it as its register pointer.
        int reg;
        // Data bytes only: the count byte of an SMBus block is left out here but is part of the
        // bits.
        std::vector<uint8_t> data;
        // Worked example, byte_data_read: start 1, address and register 18, repeated start 1,
        // address and data 18, stop 1, together 39. block_read has a count byte and three data
        // bytes instead of one, so 39 + 27 = 66.
        unsigned bits;
    };
    // Bits: start 1, every byte 9, repeated start 1, stop 1.
    const Row rows[] = {
        {Kind::quick, -1, {}, 11},
        {Kind::byte_data_write, 0x07, {0x63}, 29},
        {Kind::byte_data_read, 0x07, {0x63}, 39},
        {Kind::word_data_write, 0x10, {0xEF, 0xBE}, 38},
        {Kind::word_data_read, 0x10, {0xEF, 0xBE}, 48},
        {Kind::byte_write, -1, {0x10}, 20},
        {Kind::byte_read, -1, {0xEF}, 20},
        {Kind::i2c_block_write, 0x20, {1, 2, 3}, 47},
        {Kind::i2c_block_read, 0x20, {1, 2, 3}, 57},
        {Kind::block_write, 0x30, {1, 2, 3}, 56},
        {Kind::block_read, 0x30, {1, 2, 3}, 66},
    };
    auto log = chassis->transactions();
    ASSERT_EQ(log.size(), std::size(rows));
    for (std::size_t i = 0; i < log.size(); ++i) {
        SCOPED_TRACE(to_string(rows[i].kind));
        // Sequence numbers start at 1, while the index of the log starts at 0.
        EXPECT_EQ(log[i].seq, i + 1);
        EXPECT_EQ(log[i].bus, 2);
        EXPECT_EQ(log[i].address, 0x32);
        EXPECT_EQ(log[i].kind, rows[i].kind);
        EXPECT_EQ(log[i].reg, rows[i].reg);
        EXPECT_EQ(log[i].data, rows[i].data);
        EXPECT_EQ(log[i].result, 0);
        // One bit takes 10 us at 100 kHz and 2.5 us at 400 kHz, so the 39 bits of a byte-data read
        // are 390 us and 97.5 us.
        EXPECT_DOUBLE_EQ(log[i].wire_us_100k, rows[i].bits * 10.0);
        EXPECT_DOUBLE_EQ(log[i].wire_us_400k, rows[i].bits * 2.5);
    }
    Counters c = chassis->counters();
    EXPECT_EQ(c.transactions, std::size(rows));
    EXPECT_EQ(c.failed, 0u);
    // Clearing the log does not touch the counters; they keep the total of all transactions so
    // far.
    chassis->clear_transactions();
    EXPECT_TRUE(chassis->transactions().empty());
    EXPECT_EQ(chassis->counters().transactions, std::size(rows));
}

TEST_P(BusTest, LogLimitKeepsTheNewestAndTheSinkSeesAll)
{
    std::vector<unsigned> seen;
    // The sink holds a reference to the local vector, so it is removed below before the vector
    // goes out of scope; the chassis belongs to the fixture and lives longer.
    chassis->set_transaction_sink([&](const Transaction &t) { seen.push_back(t.seq); });
    chassis->set_log_limit(2);
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    for (int reg = 0; reg < 4; ++reg)
        EXPECT_GE(i2c_smbus_read_byte_data(fd.get(), static_cast<uint8_t>(reg)), 0);
    chassis->set_transaction_sink(nullptr);
    auto log = chassis->transactions();
    ASSERT_EQ(log.size(), 2u);
    // Registers 0 to 3 were read with room for two entries, so those of registers 2 and 3 remain.
    // The sink and the counter still saw four.
    EXPECT_EQ(log[0].reg, 2);
    EXPECT_EQ(log[1].reg, 3);
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 2, 3, 4}));
    EXPECT_EQ(chassis->counters().transactions, 4u);
}

TEST_P(BusTest, PecIsAnsweredOnlyByAPartThatImplementsIt)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    ASSERT_EQ(::ioctl(fd.get(), I2C_PEC, 1UL), 0);
    cpld->set(1, 0x42);
    // A CPLD has no PEC: what it sends after the data is no valid code.
    EXPECT_LT(i2c_smbus_read_byte_data(fd.get(), 1), 0);
    EXPECT_EQ(errno, EBADMSG);
    // The failure is also in the log, as a negative errno, and the entry is marked as one made
    // with PEC.
    EXPECT_EQ(last().result, -EBADMSG);
    EXPECT_TRUE(last().pec);
    // The PEC byte of a write is one more data byte to it: the next register
    // gets the CRC-8 of address 0x32 (write), 0x10 and 0x5A.
    EXPECT_EQ(i2c_smbus_write_byte_data(fd.get(), 0x10, 0x5A), 0);
    EXPECT_EQ(cpld->get(0x10), 0x5A);
    // The code starts with the address byte 0x64, which is 0x32 shifted left with the write bit 0.
    // The CRC-8 runs from 0x3B after that byte to 0xD1 after 0x10 and 0xB8 after 0x5A.
    EXPECT_EQ(cpld->get(0x11), 0xB8);
    // The log keeps the PEC byte apart from the data, even when the device stored it as data.
    EXPECT_EQ(last().data, std::vector<uint8_t>{0x5A});

    cpld->set_pec(true); // a register file whose part implements PEC
    // Register 0x11 still holds 0xB8 from the write above. It is cleared so that the check after
    // the next write can tell whether the PEC byte was stored again.
    cpld->set(0x11, 0x00);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd.get(), 1), 0x42);
    EXPECT_TRUE(last().pec);
    // A byte-data read has 39 bits and the PEC byte adds 9: 48 bits at 10 us each.
    EXPECT_DOUBLE_EQ(last().wire_us_100k, 480.0); // the PEC byte is on the wire
    EXPECT_EQ(i2c_smbus_write_byte_data(fd.get(), 0x10, 0x5A), 0);
    EXPECT_EQ(cpld->get(0x11), 0x00);
    // Without PEC both answer as before.
    ASSERT_EQ(::ioctl(fd.get(), I2C_PEC, 0UL), 0);
    cpld->set_pec(false);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd.get(), 1), 0x42);
    EXPECT_FALSE(last().pec);
}

TEST_P(BusTest, PlainTransfersUseTheDevicePointer)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x50), 0);
    // The first byte is the EEPROM offset, so the letters land at 0x10 to 0x12.
    const uint8_t pattern[] = {0x10, 'Z', 'E', 'P'};
    ASSERT_EQ(::write(fd.get(), pattern, sizeof pattern), 4);
    // A write of the offset alone moves the pointer back to 0x10 without storing anything; the
    // read that follows starts there.
    ASSERT_EQ(::write(fd.get(), pattern, 1), 1);
    uint8_t in[3] = {};
    ASSERT_EQ(::read(fd.get(), in, 3), 3);
    EXPECT_EQ(std::memcmp(in, "ZEP", 3), 0);
    auto log = chassis->transactions();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0].kind, Kind::write);
    // A plain transfer has no register field. The offset shows up as the first byte of the data
    // instead.
    EXPECT_EQ(log[0].reg, -1);
    EXPECT_EQ(log[0].data, std::vector<uint8_t>(pattern, pattern + 4));
    EXPECT_EQ(log[2].kind, Kind::read);
    EXPECT_EQ(log[2].data, (std::vector<uint8_t>{'Z', 'E', 'P'}));
}

TEST_P(BusTest, CombinedTransferWithRepeatedStart)
{
    Fd fd(2);
    cpld->set(0x05, 0x5A);
    uint8_t reg = 0x05, value = 0;
    // Each message carries its own address, which is why this test does not call slave(). The
    // first message sets the register pointer to 0x05, the second reads from it.
    i2c_msg msgs[2] = {{0x32, 0, 1, &reg}, {0x32, I2C_M_RD, 1, &value}};
    i2c_rdwr_ioctl_data rdwr{msgs, 2};
    // On success I2C_RDWR returns the number of messages, not of bytes. The log below has one
    // entry per message.
    EXPECT_EQ(::ioctl(fd.get(), I2C_RDWR, &rdwr), 2);
    EXPECT_EQ(value, 0x5A);
    auto log = chassis->transactions();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].kind, Kind::write);
    EXPECT_EQ(log[1].kind, Kind::read);
    EXPECT_EQ(log[1].data, std::vector<uint8_t>{0x5A});
    msgs[1].addr = 0x40; // nobody there: the transfer stops at that message
    EXPECT_LT(::ioctl(fd.get(), I2C_RDWR, &rdwr), 0);
    EXPECT_EQ(errno, ENXIO);
    // Linux accepts at most 42 messages in one request. The array has only two entries, so this
    // call relies on the count being refused before any message is looked at.
    rdwr.nmsgs = 43;
    EXPECT_LT(::ioctl(fd.get(), I2C_RDWR, &rdwr), 0);
    EXPECT_EQ(errno, EINVAL);
}

TEST_P(BusTest, BlockCountFaults)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    // The first register of a block read supplies its count. 32 is the largest SMBus allows, and
    // it is also the size of the buffer.
    cpld->set(0x40, 32);
    uint8_t in[32];
    EXPECT_EQ(i2c_smbus_read_block_data(fd.get(), 0x40, in), 32);
    struct Row {
        int count;
        int result; // bytes or -errno
    };
    // Counts from 1 to 32 are valid. 0 and 33 are the nearest values outside that range, 255 is
    // the largest a byte can hold.
    for (Row r : {Row{5, 5}, Row{31, 31}, Row{0, -EPROTO}, Row{33, -EPROTO}, Row{255, -EPROTO}}) {
        SCOPED_TRACE(r.count);
        chassis->set_block_count(2, 0x32, r.count);
        int got = i2c_smbus_read_block_data(fd.get(), 0x40, in);
        EXPECT_EQ(got < 0 ? -errno : got, r.result);
        // The log has 0 for a successful read, not the number of bytes that libi2c returns.
        EXPECT_EQ(last().result, r.result < 0 ? r.result : 0);
    }
    // -1 takes the override away, and the count comes from register 0x40 again.
    chassis->set_block_count(2, 0x32, -1);
    EXPECT_EQ(i2c_smbus_read_block_data(fd.get(), 0x40, in), 32);
}

TEST_P(BusTest, KthTransactionDeliversAnotherBlockCount)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x50), 0);
    eeprom->fill(0x5A);
    // Some of the reads below deliver more than was asked for, up to 33 bytes, so the buffer is
    // larger than a normal block.
    uint8_t in[64];
    // The second transaction from now is an I2C block read of 8 bytes that
    // hands back 7, the third one that hands back 9, the fourth one 33 for 32.
    chassis->set_transaction_block_count(2, 0x50, 2, 7);
    chassis->set_transaction_block_count(2, 0x50, 3, 9);
    chassis->set_transaction_block_count(2, 0x50, 4, 33);
    std::memset(in, 0, sizeof in);
    // The faults are numbered from the moment they are set: this read is the first and stays as
    // asked. The next three return 7, 9 and 33, and the fifth is normal again, as each fault
    // applies to one transaction.
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd.get(), 0, 8, in), 8);
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd.get(), 0, 8, in), 7);
    EXPECT_EQ(last().data.size(), 7u);
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd.get(), 0, 8, in), 9);
    EXPECT_EQ(in[8], 0x5A);
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd.get(), 0, 32, in), 33);
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd.get(), 0, 8, in), 8);
    // On an SMBus block read the count is the device's count byte; a bad one
    // fails as Linux fails it, and only for that transaction.
    cpld->set(0x40, 4);
    ASSERT_EQ(fd.slave(0x32), 0);
    // The first read gets the bad count 40, the second gets 3, and the third gets the 4 stored in
    // the register.
    chassis->set_transaction_block_count(2, 0x32, 1, 40);
    chassis->set_transaction_block_count(2, 0x32, 2, 3);
    EXPECT_LT(i2c_smbus_read_block_data(fd.get(), 0x40, in), 0);
    EXPECT_EQ(errno, EPROTO);
    EXPECT_EQ(i2c_smbus_read_block_data(fd.get(), 0x40, in), 3);
    EXPECT_EQ(i2c_smbus_read_block_data(fd.get(), 0x40, in), 4);
    // A transaction that is no block read keeps its shape.
    chassis->set_transaction_block_count(2, 0x32, 1, 1);
    // The word is made of register 0x40, which holds 4, and register 0x41, which holds 0. The
    // count of 1 that was set for this transaction does not shorten it.
    EXPECT_EQ(i2c_smbus_read_word_data(fd.get(), 0x40), 0x0004);
    chassis->clear_faults();
    // Transactions are numbered from 1, and a count has to fit in one byte; 0 and 256 are the
    // first values outside these limits.
    EXPECT_THROW(chassis->set_transaction_block_count(2, 0x32, 0, 1), SimError);
    EXPECT_THROW(chassis->set_transaction_block_count(2, 0x32, 1, 256), SimError);
}

TEST_P(BusTest, KthTransactionDeliversAWrongValue)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    cpld->set(0x07, 0x63);
    cpld->set(0x08, 0x01);
    // The second and third transactions from now are changed by exclusive-or with the mask: 0x63 ^
    // 0xFF = 0x9C. For the word, 0x08 holds 0x01, which becomes 0xFE, giving 0xFE9C.
    chassis->corrupt_transaction(2, 0x32, 2, 0xFF, 2);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd.get(), 0x07), 0x63);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd.get(), 0x07), 0x9C);
    EXPECT_EQ(last().data, std::vector<uint8_t>{0x9C});
    // The transaction counts as successful; only the delivered value, which is also the logged
    // one, is wrong.
    EXPECT_EQ(last().result, 0);
    // Words arrive wrong in both bytes.
    EXPECT_EQ(i2c_smbus_read_word_data(fd.get(), 0x07), 0xFE9C);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd.get(), 0x07), 0x63);
    // A write is not changed, and counts as one of the transactions.
    chassis->corrupt_transaction(2, 0x32, 1, 0x0F);
    // This write uses up the fault without being altered, so the read after it returns the true
    // 0x11.
    EXPECT_EQ(i2c_smbus_write_byte_data(fd.get(), 0x09, 0x11), 0);
    EXPECT_EQ(cpld->get(0x09), 0x11);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd.get(), 0x09), 0x11);
    // A read that fails delivers nothing at all.
    chassis->corrupt_transaction(2, 0x32, 1);
    // Both faults are set for the same transaction. The failure wins, and the log entry has no
    // data.
    chassis->fail_transaction(2, 0x32, 1, EIO);
    EXPECT_LT(i2c_smbus_read_byte_data(fd.get(), 0x07), 0);
    EXPECT_TRUE(last().data.empty());
    // Block reads: every byte.
    ASSERT_EQ(fd.slave(0x50), 0);
    eeprom->fill(0x0F);
    // 0x0F ^ 0x30 = 0x3F in each of the four bytes.
    chassis->corrupt_transaction(2, 0x50, 1, 0x30);
    uint8_t in[4];
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd.get(), 0, 4, in), 4);
    EXPECT_EQ(std::vector<uint8_t>(in, in + 4), std::vector<uint8_t>(4, 0x3F));
    chassis->corrupt_transaction(2, 0x50, 1);
    // The fault was set but not yet used; clearing removes it, and the next read is correct.
    chassis->clear_faults();
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd.get(), 0, 4, in), 4);
    EXPECT_EQ(in[0], 0x0F);
    // A mask of 0 would leave every byte as it is, so it is refused as an error.
    EXPECT_THROW(chassis->corrupt_transaction(2, 0x32, 1, 0), SimError);
}

TEST_P(BusTest, KthTransactionFailsAndNotAnswering)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    // Of the next four transactions the second and third fail. The third is a write, so the fault
    // counts transactions of either direction.
    chassis->fail_transaction(2, 0x32, 2, ETIMEDOUT, 2);
    EXPECT_GE(i2c_smbus_read_byte_data(fd.get(), 0), 0);
    EXPECT_LT(i2c_smbus_read_byte_data(fd.get(), 0), 0);
    EXPECT_EQ(errno, ETIMEDOUT);
    EXPECT_LT(i2c_smbus_write_byte_data(fd.get(), 0x07, 1), 0);
    EXPECT_EQ(cpld->writes(0x07), 0u); // a failed transfer does not reach the device
    EXPECT_GE(i2c_smbus_read_byte_data(fd.get(), 0), 0);
    EXPECT_EQ(chassis->counters().failed, 2u);

    chassis->set_not_answering(2, 0x32);
    EXPECT_LT(i2c_smbus_read_byte_data(fd.get(), 0), 0);
    EXPECT_EQ(errno, ENXIO);
    chassis->clear_faults();
    EXPECT_GE(i2c_smbus_read_byte_data(fd.get(), 0), 0);
    auto at = chassis->transactions(2, 0x32);
    // Failed transactions are logged too: four from the first part, one that got no answer and one
    // after the faults were cleared.
    EXPECT_EQ(at.size(), 6u);

    chassis->fail_transaction(2, 0x32, 1, EIO, UINT_MAX); // from now on, for good
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(i2c_smbus_read_byte_data(fd.get(), 0), 0);
        EXPECT_EQ(errno, EIO);
    }
}

TEST_P(BusTest, InvalidRequestsAreRefused)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    uint8_t big[40] = {};
    // libi2c cuts block writes to 32; a raw request with a count of 33 is invalid.
    i2c_smbus_data data{};
    // In a block write, block[0] holds the count. 33 is one more than the SMBus maximum.
    data.block[0] = 33;
    i2c_smbus_ioctl_data req{I2C_SMBUS_WRITE, 0, I2C_SMBUS_BLOCK_DATA, &data};
    EXPECT_LT(::ioctl(fd.get(), I2C_SMBUS, &req), 0);
    EXPECT_EQ(errno, EINVAL);
    // The transaction types of i2c-dev end at 8, I2C_SMBUS_I2C_BLOCK_DATA, so 9 is the first
    // unknown one.
    req.size = 9; // no such transaction
    EXPECT_LT(::ioctl(fd.get(), I2C_SMBUS, &req), 0);
    EXPECT_EQ(errno, EINVAL);
    // The pointer is valid here, so that the unknown request number is the only reason for the
    // error.
    EXPECT_LT(::ioctl(fd.get(), 0x07FF, big), 0);
    EXPECT_EQ(errno, ENOTTY);
    // A null argument pointer is out of reach, as the kernel finds it.
    for (unsigned long request : {I2C_SMBUS, I2C_FUNCS, I2C_RDWR}) {
        SCOPED_TRACE(request);
        EXPECT_LT(::ioctl(fd.get(), request, nullptr), 0);
        EXPECT_EQ(errno, EFAULT);
    }
    EXPECT_EQ(::ioctl(fd.get(), I2C_TIMEOUT, 100UL), 0);
    // INT_MAX + 1 is the smallest value that no longer fits in an int. The timeout of 100 above is
    // an ordinary value and is accepted.
    EXPECT_LT(::ioctl(fd.get(), I2C_RETRIES, static_cast<unsigned long>(INT_MAX) + 1), 0);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_TRUE(chassis->transactions().empty());
}

TEST_P(BusTest, NodeDescriptorIsTheTestBedsFile)
{
    Fd fd(2);
    ASSERT_GE(fd.get(), 0);
    struct stat st {
    };
    ASSERT_EQ(::fstat(fd.get(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "mode " << std::oct << st.st_mode;
    // readlink adds no terminating null. The zeroed array and the byte held back from the size
    // make the result a valid C string.
    char target[512] = {};
    ASSERT_GT(::readlink(("/proc/self/fd/" + std::to_string(fd.get())).c_str(), target,
                         sizeof target - 1),
              0);
    // The client opened /dev/i2c-2, yet the descriptor refers to the file of that name below the
    // root of the chassis.
    EXPECT_EQ(std::string(target), chassis->root() + "/dev/i2c-2");
}

// Threads that open the node at the same moment each get a client of their
// own: every open of a round waits for all of them, and each descriptor
// keeps the address it was given through the reads that follow.
TEST_P(BusTest, ClientsInThreadsKeepTheirOwnAddress)
{
    auto other = std::make_shared<CpldRegisters>("other");
    chassis->add_device(2, 0x33, other);
    for (int reg = 0; reg < 16; ++reg) {
        // The two devices hold values that do not overlap, 0x20 to 0x2F and 0x40 to 0x4F. A read
        // that reaches the wrong device is therefore noticed whatever the register.
        cpld->set(static_cast<uint8_t>(reg), static_cast<uint8_t>(0x20 + reg));
        other->set(static_cast<uint8_t>(reg), static_cast<uint8_t>(0x40 + reg));
    }
    constexpr int threads_n = 4, opens = 25, reads = 4;
    // The threads only count errors, and the result is checked once after they are joined. No
    // thread may leave its loop early, since the others would then wait at the barrier for good.
    std::atomic<int> wrong{0};
    std::barrier meet(threads_n);
    std::vector<std::thread> threads;
    for (int k = 0; k < threads_n; ++k)
        threads.emplace_back([&, k] {
            uint16_t addr = k % 2 ? 0x33 : 0x32;
            int base = k % 2 ? 0x40 : 0x20;
            for (int round = 0; round < opens; ++round) {
                meet.arrive_and_wait();
                // The descriptor is closed at the end of each round, so every round opens four new
                // clients together.
                Fd fd(2);
                if (fd.slave(addr) != 0)
                    wrong++;
                for (int i = 0; i < reads; ++i) {
                    const int reg = (round + i) % 16;
                    if (i2c_smbus_read_byte_data(fd.get(), static_cast<uint8_t>(reg)) != base + reg)
                        wrong++;
                }
            }
        });
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
    // Two of the four threads use each address: 2 * 25 * 4 = 200 reads per device.
    EXPECT_EQ(chassis->transactions(2, 0x32).size(), 2u * opens * reads);
    EXPECT_EQ(chassis->transactions(2, 0x33).size(), 2u * opens * reads);
}

TEST_P(BusTest, ForkedChildReachesTheChassis)
{
    cpld->set(0x07, 0x5A);
    int pipefd[2];
    ASSERT_EQ(::pipe(pipefd), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child makes no test assertions; it sends its result through the pipe and leaves with
    // _exit, which skips the destructors and exit handlers it inherited from the parent.
    if (child == 0) {
        // A child holds a copy of the chassis that nothing serves: its requests
        // go to the parent's main loop.
        int fd = ::open("/dev/i2c-2", O_RDWR);
        // If the open or the address request fails, -1 is sent, and the comparison in the parent
        // shows it.
        int v = -1;
        if (fd >= 0 && ::ioctl(fd, I2C_SLAVE, 0x32UL) == 0)
            v = i2c_smbus_read_byte_data(fd, 0x07);
        ssize_t n = ::write(pipefd[1], &v, sizeof v);
        ::_exit(n == sizeof v ? 0 : 1);
    }
    ::close(pipefd[1]);
    // The write end is closed in the parent before the read, so a child that dies early leads to
    // end of file rather than an endless wait.
    int v = 0;
    EXPECT_EQ(::read(pipefd[0], &v, sizeof v), static_cast<ssize_t>(sizeof v));
    ::close(pipefd[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(v, 0x5A);
    // The log of the parent holds the child's read, which proves that the request was served here
    // and not by the copy in the child.
    auto log = chassis->transactions();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].reg, 0x07);
    EXPECT_EQ(log[0].data, std::vector<uint8_t>{0x5A});
}

TEST_P(BusTest, DescriptorThatOutlivesItsBusFails)
{
    Fd fd(2);
    ASSERT_EQ(fd.slave(0x32), 0);
    chassis->remove_bus(2);
    chassis->add_bus(2); // a new adapter with the old number
    // Number, address and device are the same as before, so the old descriptor can fail only
    // because it belongs to the removed bus. A fresh open reaches the new one.
    chassis->add_device(2, 0x32, cpld);
    EXPECT_LT(i2c_smbus_read_byte_data(fd.get(), 0), 0);
    // umockdev's client falls back to the plain file; i2c-dev would refuse.
    EXPECT_EQ(errno, GetParam() == Transport::in_process ? ENODEV : ENOTTY);
    EXPECT_TRUE(chassis->transactions().empty());
    Fd fresh(2);
    ASSERT_EQ(fresh.slave(0x32), 0);
    EXPECT_GE(i2c_smbus_read_byte_data(fresh.get(), 0), 0);
}

// ---- the relay of chassis-sim, spoken by hand

int relay_connect(const std::string &path)
{
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The address was zeroed, and copying at most one byte less than its size keeps the path
    // terminated. A longer path would be cut, and the connect would then not find the socket.
    std::strncpy(addr.sun_path, path.c_str(), sizeof addr.sun_path - 1);
    if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Builds one request as it goes over the socket: the header, then for each region its descriptor
// followed by its bytes. The length in a descriptor is not checked against the bytes given, which
// lets a test build a broken frame.
std::vector<uint8_t>
frame(uint32_t op, uint64_t handle, int bus, uint64_t code, uint64_t arg,
      const std::vector<std::pair<vexa_relay_region, std::vector<uint8_t>>> &regions)
{
    vexa_relay_request req{0, op, handle, bus, static_cast<uint32_t>(regions.size()), code, arg};
    // Room for the header is reserved first and filled in last, because the length is known only
    // once all regions have been added.
    std::vector<uint8_t> out(sizeof req);
    for (const auto &[r, bytes] : regions) {
        const auto *p = reinterpret_cast<const uint8_t *>(&r);
        out.insert(out.end(), p, p + sizeof r);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    // The length does not count its own field: a frame without regions has sizeof req minus the
    // size of that field.
    req.length = static_cast<uint32_t>(out.size() - sizeof req.length);
    std::memcpy(out.data(), &req, sizeof req);
    return out;
}

// True when the launcher has closed the connection.
bool closed(int fd)
{
    char c;
    // recv waits until something happens. 0 means that the other side closed the connection in
    // order; a byte received or an error both give false.
    return ::recv(fd, &c, 1, 0) == 0;
}

TEST(Relay, MalformedFramesEndOnlyTheirConnection)
{
    auto chassis = Chassis::bare();
    chassis->add_bus(2);
    auto cpld = std::make_shared<CpldRegisters>("cpld");
    cpld->set(0x07, 0x63);
    chassis->add_device(2, 0x32, cpld);
    std::string path = chassis->serve_relay();

    std::vector<std::vector<uint8_t>> bad;
    bad.push_back({0xFF, 0xFF, 0xFF, 0xFF}); // a frame beyond any size
    // The length says 4 and four bytes follow, so the frame is complete but has too little in it
    // to be a request.
    bad.push_back({4, 0, 0, 0, 1, 2, 3, 4}); // shorter than a request
    auto many = frame(VEXA_RELAY_IOCTL, 1, 2, I2C_SLAVE, 0x32, {});
    // Byte 20 is the low byte of the region count, after length (4), op (4), handle (8) and bus
    // (4). The count of 0 becomes 255.
    many[20] = 0xFF; // regions: more than a request may carry
    bad.push_back(many);
    // The region announces a whole i2c_smbus_ioctl_data but brings two bytes. The length of the
    // frame itself is right, so only the check of the region can find this.
    auto cut = frame(VEXA_RELAY_IOCTL, 1, 2, I2C_SMBUS, 0x1000,
                     {{{0x1000, sizeof(i2c_smbus_ioctl_data), VEXA_RELAY_IN}, {1, 2}}});
    bad.push_back(cut); // the region's bytes are missing
    for (const auto &f : bad) {
        // Each bad frame gets a new connection. That the next one can connect, and a good client
        // after the last, shows that the relay keeps serving.
        int fd = relay_connect(path);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, f.data(), f.size(), MSG_NOSIGNAL), static_cast<ssize_t>(f.size()));
        EXPECT_TRUE(closed(fd));
        ::close(fd);
    }

    // A well-formed client is served: I2C_SLAVE, then a byte-data read.
    int fd = relay_connect(path);
    ASSERT_GE(fd, 0);
    // Handle 7 stands for one open node of the client. The read below uses it again, because the
    // address set here belongs to that handle.
    auto slave = frame(VEXA_RELAY_IOCTL, 7, 2, I2C_SLAVE, 0x32, {});
    ASSERT_EQ(::send(fd, slave.data(), slave.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(slave.size()));
    vexa_relay_reply reply{};
    ASSERT_EQ(::recv(fd, &reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
    EXPECT_EQ(reply.result, 0);
    i2c_smbus_data data{};
    // 0x1000 and 0x2000 are made-up client addresses that are not dereferenced in this test. They
    // only have to match the addresses of the regions that carry the bytes.
    i2c_smbus_ioctl_data req{I2C_SMBUS_READ, 0x07, I2C_SMBUS_BYTE_DATA,
                             reinterpret_cast<i2c_smbus_data *>(0x2000)};
    std::vector<uint8_t> req_bytes(sizeof req);
    std::memcpy(req_bytes.data(), &req, sizeof req);
    std::vector<uint8_t> data_bytes(sizeof data);
    // The argument 0x1000 leads to the request structure, whose data pointer leads to 0x2000. The
    // data region is marked in both directions, since the value read comes back in it.
    auto read = frame(VEXA_RELAY_IOCTL, 7, 2, I2C_SMBUS, 0x1000,
                      {{{0x1000, sizeof req, VEXA_RELAY_IN}, req_bytes},
                       {{0x2000, sizeof data, VEXA_RELAY_IN | VEXA_RELAY_OUT}, data_bytes}});
    ASSERT_EQ(::send(fd, read.data(), read.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(read.size()));
    ASSERT_EQ(::recv(fd, &reply, sizeof reply, MSG_WAITALL), static_cast<ssize_t>(sizeof reply));
    EXPECT_EQ(reply.result, 0);
    // Only the region marked VEXA_RELAY_OUT is returned; its bytes follow the reply directly.
    EXPECT_EQ(reply.regions, 1u);
    ASSERT_EQ(::recv(fd, &data, sizeof data, MSG_WAITALL), static_cast<ssize_t>(sizeof data));
    EXPECT_EQ(data.byte, 0x63);
    ::close(fd);
    auto log = chassis->transactions();
    // Neither the malformed frames nor I2C_SLAVE leave an entry; the byte-data read is the only
    // transaction.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].reg, 0x07);
}

TEST(Transports, InProcessIsTheDefaultUnderTheWrapper)
{
    // Without the wrapper the test fails instead of being skipped, so a run set up the wrong way
    // does not go unnoticed.
    ASSERT_TRUE(Chassis::in_process_available()) << "run under sim/vexa-sim-wrapper";
    // The variable changes the default that this test checks, so a run that chooses umockdev on
    // purpose is skipped.
    if (const char *env = std::getenv("VEXA_SIM_TRANSPORT"); env && std::string(env) == "umockdev")
        GTEST_SKIP() << "VEXA_SIM_TRANSPORT chooses umockdev's transport for this run";
    auto chassis = Chassis::bare();
    EXPECT_EQ(chassis->transport(), Transport::in_process);
    EXPECT_EQ(Chassis::default_transport(), Transport::in_process);
}

TEST(TransactionLine, AsTheTransactionsFileHoldsIt)
{
    // Register and pid are left at their defaults here, and both are written as null. The address
    // 80 is written in hexadecimal, as 0x50.
    Transaction t;
    t.seq = 1;
    t.bus = 2;
    t.address = 80;
    t.kind = Kind::write;
    t.data = {0x00, 0x00, 0x55, 0xAA};
    EXPECT_EQ(to_json_line(t),
              "{\"seq\":1,\"bus\":2,\"address\":\"0x50\",\"kind\":\"write\",\"register\":"
              "null,\"data\":\"00 00 55 aa\",\"length\":4,\"result\":0,\"pid\":null}");
    // Now the opposite cases: a register and a pid that are set, no data, and a negative result,
    // which is written as a plain number.
    t.kind = Kind::byte_data_read;
    t.reg = 7;
    t.data = {};
    t.result = -6;
    t.pid = 4242;
    EXPECT_EQ(to_json_line(t),
              "{\"seq\":1,\"bus\":2,\"address\":\"0x50\",\"kind\":\"byte-data-read\","
              "\"register\":\"0x07\",\"data\":\"\",\"length\":0,\"result\":-6,"
              "\"pid\":4242}");
}

// These names are part of the format of the log, as the lines in the test above show. A changed
// name would break readers of the file.
TEST(KindNames, AsTheLogWritesThem)
{
    const std::pair<Kind, const char *> rows[] = {
        {Kind::quick, "quick"},
        {Kind::byte_read, "byte-read"},
        {Kind::byte_write, "byte-write"},
        {Kind::byte_data_read, "byte-data-read"},
        {Kind::byte_data_write, "byte-data-write"},
        {Kind::word_data_read, "word-data-read"},
        {Kind::word_data_write, "word-data-write"},
        {Kind::block_read, "block-read"},
        {Kind::block_write, "block-write"},
        {Kind::i2c_block_read, "i2c-block-read"},
        {Kind::i2c_block_write, "i2c-block-write"},
        {Kind::read, "read"},
        {Kind::write, "write"},
    };
    for (auto [kind, name] : rows)
        EXPECT_STREQ(to_string(kind), name);
}

INSTANTIATE_TEST_SUITE_P(Transports, BusTest,
                         ::testing::Values(Transport::in_process, Transport::umockdev),
                         [](const auto &p) {
                             // The names become part of the test names, where GoogleTest allows
                             // only letters, digits and underscores. The in-process with a hyphen
                             // that PrintTo writes could not be used here.
                             return p.param == Transport::in_process ? "InProcess" : "Umockdev";
                         });

} // namespace
} // namespace vexa::sim
