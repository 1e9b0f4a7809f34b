// Device models through the bus: EEPROMs of both address widths, CPLD
// register files, the PMBus power supply, the temperature sensors and the
// multiplexers.
#include "sim/images.hpp"
#include "sim/testing.hpp"

extern "C" {
#include <i2c/smbus.h>
}
#include <linux/i2c-dev.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vexa::sim
{
namespace
{

// Fixture for tests that reach a simulated device the way a host program does, through /dev/i2c-2.
// A test adds a device model to bus 2 of the chassis, calls open_at for its address and talks to
// it with plain reads and writes or SMBus calls. It then checks both the bus result and the
// model's own state through the shared pointer it kept.
class DeviceTest : public BareChassisTest
{
  protected:
    // The base has to run first, because the next line already uses the chassis.
    void SetUp() override
    {
        BareChassisTest::SetUp();
        chassis->add_bus(2);
    }
    // Closes the descriptor while the chassis still stands, then lets the base tear down. The
    // check on fd_ covers a test that never called open_at.
    void TearDown() override
    {
        if (fd_ >= 0)
            ::close(fd_);
        BareChassisTest::TearDown();
    }
    // Opens the bus on the first call and afterwards retargets the same descriptor. Slave address
    // and PEC mode belong to the descriptor, so a second call also changes where an fd returned
    // earlier points, and tests rely on that by ignoring the later return values. Leaving out pec
    // switches PEC off again. The checks are EXPECT because ASSERT macros need a function that
    // returns void.
    int open_at(uint16_t addr, bool pec = false)
    {
        if (fd_ < 0)
            fd_ = ::open("/dev/i2c-2", O_RDWR);
        EXPECT_GE(fd_, 0);
        EXPECT_EQ(::ioctl(fd_, I2C_PEC, pec ? 1UL : 0UL), 0);
        EXPECT_EQ(::ioctl(fd_, I2C_SLAVE, static_cast<unsigned long>(addr)), 0);
        return fd_;
    }
    int fd_ = -1;
};

// ---- EEPROMs

struct EepromCase {
    int address_bytes;
    std::size_t size;
    std::vector<uint8_t> address; // word address 0x0010 as sent
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// EepromCase; without it the parameter would be printed as raw bytes.
void PrintTo(const EepromCase &c, std::ostream *os)
{
    *os << c.address_bytes << "-byte word address, " << c.size << " bytes";
}

// DeviceTest is a plain fixture, so the parameter comes from a second base; TEST_P needs both.
class EepromWidthTest : public DeviceTest, public ::testing::WithParamInterface<EepromCase>
{
};

// The first write carries the word address and eight data bytes and leaves the pointer at 0x18.
// The second write holds the address alone, which moves the pointer back to 0x10 without storing
// anything, so the read returns the text and ends at 0x18 again. The data fills 0x10 to 0x17,
// exactly one 8-byte page, so no page rollover disturbs it.
TEST_P(EepromWidthTest, PlainWriteThenReadBack)
{
    const auto &p = GetParam();
    auto e = std::make_shared<Eeprom>(p.size, p.address_bytes);
    chassis->add_device(2, 0x50, e);
    int fd = open_at(0x50);
    std::vector<uint8_t> msg = p.address;
    msg.insert(msg.end(), {'Z', 'E', 'P', ' ', 't', 'e', 's', 't'});
    ASSERT_EQ(::write(fd, msg.data(), msg.size()), static_cast<ssize_t>(msg.size()));
    ASSERT_EQ(::write(fd, p.address.data(), p.address.size()),
              static_cast<ssize_t>(p.address.size()));
    char in[8] = {};
    ASSERT_EQ(::read(fd, in, 8), 8);
    EXPECT_EQ(std::memcmp(in, "ZEP test", 8), 0);
    EXPECT_EQ(e->at(0x10), 'Z');
    EXPECT_EQ(e->at(0x17), 't');
    EXPECT_EQ(e->pointer(), 0x18u);
}

// A protected part still accepts the whole message, so write() reports full length and only the
// contents show that the data was dropped. Sending the same message after protection is lifted
// proves that protection alone made the difference. fill() works on the model directly and is not
// held back by protection.
TEST_P(EepromWidthTest, WriteProtectedKeepsContents)
{
    const auto &p = GetParam();
    auto e = std::make_shared<Eeprom>(p.size, p.address_bytes, true);
    e->fill(0xA5);
    chassis->add_device(2, 0x50, e);
    int fd = open_at(0x50);
    std::vector<uint8_t> msg = p.address;
    msg.insert(msg.end(), {1, 2, 3});
    EXPECT_EQ(::write(fd, msg.data(), msg.size()), static_cast<ssize_t>(msg.size()));
    EXPECT_EQ(e->at(0x10), 0xA5);
    e->set_write_protected(false);
    EXPECT_EQ(::write(fd, msg.data(), msg.size()), static_cast<ssize_t>(msg.size()));
    EXPECT_EQ(e->at(0x10), 1);
}

// Both parts are as large as their address width can reach: 256 bytes for one byte, 65536 for two.
// The two-byte address goes out high byte first.
INSTANTIATE_TEST_SUITE_P(Widths, EepromWidthTest,
                         ::testing::Values(EepromCase{1, 256, {0x10}},
                                           EepromCase{2, 65536, {0x00, 0x10}}),
                         [](const auto &p) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names, and they must be unique within the suite.
                             return p.param.address_bytes == 1 ? "OneByte" : "TwoByte";
                         });

// Four data bytes start at 6 in the page 0 to 7: two land at 6 and 7, the other two roll over to 0
// and 1. Byte 8 still holds 0xFF, the value of a cell nobody wrote, which shows that the write did
// not run on into the next page.
TEST_F(DeviceTest, PageWriteWrapsInsideThePage)
{
    auto e = std::make_shared<Eeprom>(256, 1); // 8-byte pages
    chassis->add_device(2, 0x50, e);
    int fd = open_at(0x50);
    const uint8_t msg[] = {0x06, 1, 2, 3, 4};
    ASSERT_EQ(::write(fd, msg, sizeof msg), 5);
    EXPECT_EQ(e->at(6), 1);
    EXPECT_EQ(e->at(7), 2);
    EXPECT_EQ(e->at(0), 3); // rolled over to the start of the page
    EXPECT_EQ(e->at(1), 4);
    EXPECT_EQ(e->at(8), 0xFF);
}

TEST_F(DeviceTest, SmallEepromAnswersSmbusAndWrapsAtItsEnd)
{
    auto e = std::make_shared<Eeprom>(256, 1);
    std::vector<uint8_t> img(256);
    // Each byte holds its own offset, so a value read back tells which address it came from.
    for (int i = 0; i < 256; ++i)
        img[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i);
    e->set_contents(img);
    chassis->add_device(2, 0x53, e);
    int fd = open_at(0x53);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 0x42), 0x42);
    uint8_t block[32];
    // Reads roll over at the end of the part, not at the end of a page as writes do: 0xF0 to 0xFF
    // fill block[0] to block[15], and block[16] comes from offset 0.
    EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd, 0xF0, 32, block), 32);
    EXPECT_EQ(block[15], 0xFF);
    EXPECT_EQ(block[16], 0x00); // wrapped
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 0x05, 0x99), 0);
    EXPECT_EQ(e->at(5), 0x99);
}

TEST_F(DeviceTest, LargeEepromTakesTwoAddressBytes)
{
    auto e = std::make_shared<Eeprom>(65536, 2);
    e->set_contents(std::vector<uint8_t>{0xAB}, 0x1234);
    chassis->add_device(2, 0x50, e);
    int fd = open_at(0x50);
    // A byte-data write is the two address bytes: it sets the pointer only.
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 0x12, 0x34), 0);
    // Receive byte sends no register number, so it reads at the pointer just set. Read byte data
    // would send one more byte first and disturb the two-byte address.
    EXPECT_EQ(i2c_smbus_read_byte(fd), 0xAB);
    EXPECT_EQ(e->at(0x1234), 0xAB);
    EXPECT_EQ(e->at(0x1235), 0xFF);
}

TEST(EepromModel, RefusesSizesItsAddressCannotReach)
{
    // One address byte reaches 256 bytes, so 512 is too many.
    EXPECT_THROW(Eeprom(512, 1), SimError);
    EXPECT_THROW(Eeprom(256, 3), SimError);
    EXPECT_THROW(Eeprom(static_cast<std::size_t>(-1), 2), SimError); // refused, not allocated
    // The last argument, 512, exceeds the 256 bytes of the whole part.
    EXPECT_THROW(Eeprom(256, 1, false, 512), SimError);
    // The largest size two address bytes can reach is still accepted.
    EXPECT_NO_THROW(Eeprom(65536, 2));
}

// ---- CPLD registers

TEST_F(DeviceTest, CpldReadOnlyAndWriteOneToClearBits)
{
    auto c = std::make_shared<CpldRegisters>("master");
    // 0x55 has 01 in its top two bits, and mask 0xC0 makes those two read-only. Writing 0xFF
    // therefore changes the low six bits alone: 0x40 | 0x3F = 0x7F.
    c->set(0x08, 0x55);
    c->set_read_only(0x08, 0xC0);
    c->set(0x0E, 0x0F);
    c->set_write_one_to_clear(0x0E, 0xFF);
    std::vector<std::tuple<int, int, int>> hooked;
    // The hook gets the register, its old value and the value really stored, after the masks: 0x7F
    // for the first write, not the 0xFF that was sent. It holds hooked by reference, so hooked
    // must outlive the bus writes.
    c->set_write_hook([&](uint8_t r, uint8_t o, uint8_t n) { hooked.emplace_back(r, o, n); });
    chassis->add_device(2, 0x32, c);
    int fd = open_at(0x32);
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 0x08, 0xFF), 0);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 0x08), 0x7F); // bit 7 stays 0, bit 6 stays 1
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 0x0E, 0x05), 0);
    // Ones in the written value clear bits and zeros leave them: 0x0F & ~0x05 = 0x0A.
    EXPECT_EQ(c->get(0x0E), 0x0A);
    // The set() call that prepared the register is not counted; writes() counts the one that came
    // over the bus.
    EXPECT_EQ(c->writes(0x08), 1u);
    ASSERT_EQ(hooked.size(), 2u);
    EXPECT_EQ(hooked[0], std::make_tuple(0x08, 0x55, 0x7F));
}

// ---- QSFP module memory

// Byte 127 selects the page whose upper half bytes 128-255 show; a page the
// module does not hold is not taken, and a flat module (page 00h only)
// stays on page 00h. Upper pages other than 00h take no writes.
TEST_F(DeviceTest, ModuleMemorySelectsTheUpperPagesItHolds)
{
    // The 256 bytes are the lower half followed by page 00h. Further pages are 128 bytes long and
    // are indexed from byte 128, so module byte 200 is page3[72].
    std::vector<uint8_t> lower(256, 0);
    lower[0] = 0x11;
    lower[200] = 0xA0; // page 00h
    auto paged = std::make_shared<ModuleMemory>(lower);
    paged->set_read_only(200, 0xFF);
    std::vector<uint8_t> page3(128, 0);
    page3[200 - 128] = 0x33;
    paged->set_page(3, page3);
    auto flat = std::make_shared<ModuleMemory>(lower);
    chassis->add_device(2, 0x50, paged);
    chassis->add_device(2, 0x51, flat);
    // The rows depend on their order, since the page selected by one row is what a refused
    // selection in the next falls back to. Page 4 is refused while page 0 is shown, so 127 reads
    // 0; page 2 is refused while page 3 is shown, so it reads 3.
    const struct {
        uint16_t address;
        uint8_t select;
        int page_byte, upper_byte; // bytes 127 and 200 read back
    } cases[] = {
        {0x50, 3, 3, 0x33}, {0x50, 0, 0, 0xA0}, {0x50, 4, 0, 0xA0}, // no page 04h
        {0x50, 3, 3, 0x33}, {0x50, 2, 3, 0x33},                     // stays on page 03h
        {0x51, 3, 0, 0xA0},                                         // flat
    };
    for (const auto &c : cases) {
        // The cast makes the page print as a number; a uint8_t would be streamed as a character.
        SCOPED_TRACE(testing::Message() << c.address << " page " << int(c.select));
        const int fd = open_at(c.address);
        EXPECT_EQ(i2c_smbus_write_byte_data(fd, 127, c.select), 0);
        EXPECT_EQ(i2c_smbus_read_byte_data(fd, 127), c.page_byte);
        EXPECT_EQ(i2c_smbus_read_byte_data(fd, 200), c.upper_byte);
    }
    // Block reads across the halves: bytes 120-151 with page 03h selected.
    const int fd = open_at(0x50);
    ASSERT_EQ(i2c_smbus_write_byte_data(fd, 127, 3), 0);
    uint8_t block[32];
    ASSERT_EQ(i2c_smbus_read_i2c_block_data(fd, 120, 32, block), 32);
    EXPECT_EQ(block[127 - 120], 3);
    EXPECT_EQ(block[128 - 120], 0);
    // The write succeeds on the bus but is dropped, so the check has to be on the contents, here
    // by reading back and by comparing the whole stored page.
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 200, 0x55), 0);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 200), 0x33);
    EXPECT_EQ(paged->pages().at(3), page3);
    EXPECT_EQ(paged->selected_page(), 3);
    EXPECT_EQ(flat->selected_page(), 0);
}

// ---- PMBus power supply

TEST_F(DeviceTest, PsuFanFollowsCommandedDutyWithPec)
{
    // The argument is the fan's full speed in RPM. Duty 100 gives 18000 = 1125 x 2^4, and exponent
    // 4 in bits 15..11 with mantissa 0x465 makes 0x2465.
    auto psu = std::make_shared<PmbusPsu>(18000);
    chassis->add_device(2, 0x59, psu);
    int fd = open_at(0x59, true);
    EXPECT_EQ(i2c_smbus_write_word_data(fd, PmbusPsu::FAN_COMMAND_1, 100), 0);
    EXPECT_EQ(psu->fan_command(), 100);
    // Full speed as the supply reports it: mantissa 1125 (unsigned), exponent 4.
    EXPECT_EQ(i2c_smbus_read_word_data(fd, PmbusPsu::READ_FAN_SPEED_1), 0x2465);
    EXPECT_TRUE(chassis->transactions().back().pec);

    // Same descriptor, now without PEC. The supply refuses the write with EIO, keeps duty 100 and
    // counts the refusal, while the reads further down are answered without PEC.
    open_at(0x59, false);
    EXPECT_LT(i2c_smbus_write_word_data(fd, PmbusPsu::FAN_COMMAND_1, 40), 0);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(psu->fan_command(), 100);
    EXPECT_EQ(psu->commands_refused(), 1u);

    psu->set_fan_speed_word(0x2465);
    EXPECT_EQ(i2c_smbus_read_word_data(fd, PmbusPsu::READ_FAN_SPEED_1), 0x2465);
    // Room for the longest SMBus block, 32 bytes, plus a terminator. The block read returns a
    // length and no terminator, so the zero fill is what ends the string.
    char text[33] = {};
    EXPECT_EQ(i2c_smbus_read_block_data(fd, 0x99, reinterpret_cast<uint8_t *>(text)), 4);
    EXPECT_STREQ(text, "TARN");
}

// The word holds a signed 5-bit exponent above a signed 11-bit mantissa, -1024 to 1023. 7200 is
// 900 x 2^3, because exponent 2 would need mantissa 1800. 0.5 is 512 x 2^-10, and -1 is -1024 x
// 2^-10, which uses the one extra value on the negative side. The rows are exactly representable,
// so decoding must return the same value.
TEST(Linear11, EncodesWithTheSmallestFittingExponent)
{
    struct Row {
        double value;
        uint16_t word;
    };
    for (Row r : {Row{7200, 0x1B84}, Row{1000, 0x03E8}, Row{0.5, 0xB200}, Row{-1, 0xB400}}) {
        SCOPED_TRACE(r.value);
        EXPECT_EQ(PmbusPsu::linear11_encode(r.value), r.word);
        EXPECT_DOUBLE_EQ(PmbusPsu::linear11_decode(r.word), r.value);
    }
}

// Here the mantissa is unsigned and goes up to 2047, so 7200 becomes 1800 x 2^2 = 0x1708 where
// linear11_encode gives 0x1B84. The rows 2047 and 2048 sit on either side of the step to exponent
// 1: 2048 is 1024 x 2^1 = 0x0C00. Zero keeps exponent 0.
TEST(FanSpeedWord, UnsignedMantissaWithTheSmallestExponent)
{
    struct Row {
        int rpm;
        uint16_t word;
    };
    for (Row r : {Row{18000, 0x2465}, Row{7200, 0x1708}, Row{2047, 0x07FF}, Row{2048, 0x0C00},
                  Row{0, 0x0000}}) {
        SCOPED_TRACE(r.rpm);
        EXPECT_EQ(PmbusPsu::fan_speed_word(r.rpm), r.word);
    }
}

// Packet error checking is the part's: the PMBus supply and the board sensor
// chip answer it, EEPROMs, CPLDs, the TMP75 and multiplexers do not.
TEST_F(DeviceTest, PecReadsSucceedOnlyOnPartsThatImplementIt)
{
    struct Row {
        const char *part;
        std::shared_ptr<Device> device;
        bool pec;
    };
    auto chip = std::make_shared<MultiTempSensor>();
    // The loop reads register 0x01 of each part, so the chip is given a value there.
    chip->set_degrees(0x01, 40);
    const Row rows[] = {
        {"pmbus-psu", std::make_shared<PmbusPsu>(18000), true},
        {"multi-temp", chip, true},
        {"eeprom", std::make_shared<Eeprom>(256, 1), false},
        {"cpld", std::make_shared<CpldRegisters>("cpld"), false},
        {"tmp75", std::make_shared<Tmp75Sensor>(30000), false},
        {"pca9548", std::make_shared<Mux>(Mux::Chip::pca9548), false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.part);
        chassis->add_device(2, 0x40, r.device);
        int fd = open_at(0x40, true);
        int got = i2c_smbus_read_byte_data(fd, 0x01);
        // EBADMSG is the error for a read whose check byte does not match. errno is consulted only
        // after a failure, since a successful call leaves it unspecified.
        EXPECT_EQ(got < 0 ? -errno : 0, r.pec ? 0 : -EBADMSG);
        // Repeating the read without PEC shows that the part does answer this register, so a
        // failure above came from the check byte alone.
        open_at(0x40, false);
        EXPECT_GE(i2c_smbus_read_byte_data(fd, 0x01), 0);
        chassis->remove_device(2, 0x40);
    }
}

// ---- temperature sensors

TEST_F(DeviceTest, Tmp75SendsTheHighByteFirst)
{
    // 25500 millidegrees are 25.5 degrees: 0x19 whole degrees and 0x80 for the half. SMBus words
    // put the first byte received in the low half, so the read gives 0x8019 and a host has to swap
    // the bytes.
    auto t = std::make_shared<Tmp75Sensor>(25500);
    chassis->add_device(2, 0x4D, t);
    int fd = open_at(0x4D);
    EXPECT_EQ(i2c_smbus_read_word_data(fd, 0), 0x8019); // bytes 0x19, 0x80
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 1), 0x00);
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 1, 0x60), 0);
    EXPECT_EQ(t->config(), 0x60);
    EXPECT_EQ(i2c_smbus_write_word_data(fd, 0, 0), 0); // the temperature is read-only
    EXPECT_EQ(t->temperature(), 25500);
}

// The two configuration bits in 0x60 select 9 to 12 bits of resolution, and the fraction 0xF0 is
// cut to 0x80, 0xC0, 0xE0 or 0xF0 without rounding. The coarsest setting comes first and the
// finest still returns all the bits, so the cut is made on reading and the stored value stays
// whole.
TEST_F(DeviceTest, Tmp75ResolutionFollowsTheConfiguration)
{
    auto t = std::make_shared<Tmp75Sensor>();
    t->set_raw(0x19F0); // 25.9375 degrees
    chassis->add_device(2, 0x4D, t);
    int fd = open_at(0x4D);
    struct Row {
        uint8_t config;
        int word; // as read: low byte first on the wire
    };
    for (Row r : {Row{0x00, 0x8019}, Row{0x20, 0xC019}, Row{0x40, 0xE019}, Row{0x60, 0xF019}}) {
        SCOPED_TRACE(r.config);
        ASSERT_EQ(i2c_smbus_write_byte_data(fd, 1, r.config), 0);
        EXPECT_EQ(i2c_smbus_read_word_data(fd, 0), r.word);
    }
}

TEST_F(DeviceTest, MultiSensorRegistersInWholeDegrees)
{
    auto chip = std::make_shared<MultiTempSensor>();
    chip->set_degrees(0x23, 42);
    chassis->add_device(2, 0x4D, chip);
    int fd = open_at(0x4D, true);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 0x23), 42);
}

// ---- multiplexers

TEST_F(DeviceTest, Pca9548ChannelsDecideWhoAnswers)
{
    // The control byte is a mask with one bit per channel, so 0x20 opens channel 5. Both register
    // files sit at 0x50 behind different channels, and which value is read tells which channel is
    // open. With no channel open the address is not acknowledged and the read fails with ENXIO.
    auto mux = std::make_shared<Mux>(Mux::Chip::pca9548);
    auto left = std::make_shared<CpldRegisters>("left");
    auto right = std::make_shared<CpldRegisters>("right");
    left->set(0, 0x11);
    right->set(0, 0x22);
    mux->attach(0, 0x50, left);
    mux->attach(5, 0x50, right);
    chassis->add_device(2, 0x70, mux);
    int fd = open_at(0x70);
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 0x00, 0x20), 0); // channel 5
    EXPECT_EQ(mux->control(), 0x20);
    EXPECT_EQ(i2c_smbus_read_byte(fd), 0x20);
    open_at(0x50);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 0), 0x22);
    open_at(0x70);
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 0x00, 0x00), 0); // all off
    open_at(0x50);
    EXPECT_LT(i2c_smbus_read_byte_data(fd, 0), 0);
    EXPECT_EQ(errno, ENXIO);
    // Sets the control from the model's side; the descriptor still points at 0x50, so the next
    // read reaches channel 0.
    mux->set_control(0x01);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 0), 0x11);
}

// This chip takes a channel number with an enable bit, not a mask: 0x0A is enable (0x08) plus
// channel 2. The path must be opened from the outside in, because the inner multiplexer at 0x71
// answers only once the outer one has selected it. Clearing the enable bit cuts off the leaf even
// though the inner one still has channel 7 open.
TEST_F(DeviceTest, Pca9547SelectsOneChannelAndNests)
{
    auto outer = std::make_shared<Mux>(Mux::Chip::pca9547);
    auto inner = std::make_shared<Mux>(Mux::Chip::pca9548);
    auto leaf = std::make_shared<CpldRegisters>("leaf");
    leaf->set(3, 0x33);
    inner->attach(7, 0x51, leaf);
    outer->attach(2, 0x71, inner);
    chassis->add_device(2, 0x70, outer);
    int fd = open_at(0x70);
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 0x00, 0x0A), 0); // enable, channel 2
    EXPECT_EQ(outer->enabled_channels(), std::vector<int>{2});
    open_at(0x71);
    EXPECT_EQ(i2c_smbus_write_byte_data(fd, 0x00, 0x80), 0);
    open_at(0x51);
    EXPECT_EQ(i2c_smbus_read_byte_data(fd, 3), 0x33);
    outer->set_control(0x02); // enable bit clear: nothing behind it answers
    EXPECT_LT(i2c_smbus_read_byte_data(fd, 3), 0);
}

// ---- images

TEST(Images, TlvInfoMatchesAPublishedImage)
{
    // "Wacky Widget" from kernelkit/infix doc/vpd.md (shared/data/onie-tlvinfo-images.md).
    auto img =
        images::tlvinfo({images::tlv_text(0x25, "02/13/2024 11:29:52"),
                         images::tlv_text(0x21, "Wacky Widget"), images::tlv_text(0x23, "#1")},
                        0);
    // The length field 0x002d is 45: the three entries take 21, 14 and 4 bytes with their two-byte
    // headers, and the closing 0xfe checksum entry adds 6. With the 11-byte header that makes 56
    // bytes, and the comparison allows no padding after them.
    const uint8_t expected[] = {
        0x54, 0x6c, 0x76, 0x49, 0x6e, 0x66, 0x6f, 0x00, 0x01, 0x00, 0x2d, 0x25, 0x13, 0x30,
        0x32, 0x2f, 0x31, 0x33, 0x2f, 0x32, 0x30, 0x32, 0x34, 0x20, 0x31, 0x31, 0x3a, 0x32,
        0x39, 0x3a, 0x35, 0x32, 0x21, 0x0c, 0x57, 0x61, 0x63, 0x6b, 0x79, 0x20, 0x57, 0x69,
        0x64, 0x67, 0x65, 0x74, 0x23, 0x02, 0x23, 0x31, 0xfe, 0x04, 0xdd, 0x69, 0x88, 0x97};
    EXPECT_EQ(img, std::vector<uint8_t>(expected, expected + sizeof expected));
    // The usual check input for CRC-32; the length 9 leaves out the terminator.
    const char check[] = "123456789";
    EXPECT_EQ(images::crc32(reinterpret_cast<const uint8_t *>(check), 9), 0xCBF43926u);
}

TEST(Images, FixedFruLayoutOffsets)
{
    images::FruFixed f;
    f.part_number = "FT-M71F2B";
    f.unit[0] = 2;
    f.unit[1] = 1;
    auto img = images::fru_fixed(f);
    ASSERT_EQ(img.size(), 256u);
    // The test does not set this field, so the value comes from the defaults of FruFixed.
    EXPECT_EQ(std::string(img.begin() + 70, img.begin() + 72), "CN");
    // The field is ten characters wide and the nine-character part number is padded with a space.
    EXPECT_EQ(std::string(img.begin() + 100, img.begin() + 110), "FT-M71F2B ");
    EXPECT_EQ(img[134], 2);
    EXPECT_EQ(img[135], 1);
    EXPECT_NE(std::string(img.begin(), img.begin() + 7), "TlvInfo");
}

TEST(Images, ModuleMemoriesCarryValidCheckCodes)
{
    // Adds the bytes from..to, both ends included, and keeps the low eight bits.
    auto sum = [](const std::vector<uint8_t> &m, int from, int to) {
        unsigned s = 0;
        for (int i = from; i <= to; ++i)
            s += m[static_cast<std::size_t>(i)];
        return static_cast<uint8_t>(s);
    };
    images::ModuleIdentity id;
    auto a0 = images::sff8472_a0(id);
    EXPECT_EQ(a0[0], 0x03);
    EXPECT_EQ(a0[63], sum(a0, 0, 62));
    EXPECT_EQ(a0[95], sum(a0, 64, 94));
    auto q = images::sff8636(id);
    EXPECT_EQ(q[0], 0x11);
    EXPECT_EQ(q[191], sum(q, 128, 190));
    EXPECT_EQ(q[223], sum(q, 192, 222));
    EXPECT_EQ(q[220], 0x3C); // temperature, Vcc, average RX power, TX power monitored
    EXPECT_EQ(std::string(q.begin() + 148, q.begin() + 159), "TARN OPTICS");
    EXPECT_EQ(images::sff8636(id, 38000, true)[2], 0x04); // flat memory
    // External calibration: the same A0h with byte 92 bit 4, and A2h's CC_DMI.
    auto ext = images::sff8472_a0(id, true);
    EXPECT_EQ(ext[92], 0x58);
    // Byte 92 lies inside the range 64 to 94, so changing it must change this check code too.
    EXPECT_EQ(ext[95], sum(ext, 64, 94));
    auto a2 = images::sff8472_a2_external();
    EXPECT_EQ(a2[95], sum(a2, 0, 94));
    // CMIS: page 00h checksum over 128-221 in 222; pages 01h (130-254) and
    // 02h (128-254) in their byte 255.
    auto c = images::cmis(id);
    EXPECT_EQ(c[0], 0x1E);
    EXPECT_EQ(c[222], sum(c, 128, 221));
    EXPECT_EQ(images::cmis(id, 0, true)[2], 0x80); // flat memory
    auto p1 = images::cmis_page01(), p2 = images::cmis_page02();
    ASSERT_EQ(p1.size(), 128u);
    ASSERT_EQ(p2.size(), 128u);
    // These vectors hold bytes 128 to 255 of a page, so index 0 is byte 128 and the checksum in
    // byte 255 is at 127. The sum for page 01h starts at index 2, leaving out bytes 128 and 129.
    EXPECT_EQ(p1[127], sum(p1, 2, 126));
    EXPECT_EQ(p2[127], sum(p2, 0, 126));
}

} // namespace
} // namespace vexa::sim
