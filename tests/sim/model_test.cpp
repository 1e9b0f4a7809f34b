// The default chassis of both models: devices where the drivers look for
// them, CPLD-steered module paths, units, sensors, fan controllers, faults.
#include "sim/images.hpp"
#include "sim/scenario.hpp"
#include "sim/testing.hpp"

extern "C" {
#include <i2c/smbus.h>
}
#include <linux/i2c-dev.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <thread>

namespace vexa::sim
{
namespace
{

// Reads like a client: open, set address, one transaction, close.
int readb(int bus, uint16_t addr, uint8_t reg, bool pec = false)
{
    int fd = ::open(("/dev/i2c-" + std::to_string(bus)).c_str(), O_RDWR);
    if (fd < 0)
        return -errno;
    // The flag belongs to this open descriptor, so it is set afresh on each call and ends with the
    // close. A test that asks for PEC therefore leaves the next readb unaffected.
    int rc = ::ioctl(fd, I2C_PEC, pec ? 1UL : 0UL);
    if (rc == 0)
        rc = ::ioctl(fd, I2C_SLAVE, static_cast<unsigned long>(addr));
    // Each step runs only while rc is still 0, so the first failure is the one reported. On
    // success rc becomes the byte itself, 0 to 255, which cannot be confused with an error because
    // errors come back negative.
    if (rc == 0)
        rc = i2c_smbus_read_byte_data(fd, reg);
    // errno is taken before the close, which could overwrite it. Callers compare the result with
    // values such as -ENXIO.
    if (rc < 0)
        rc = -errno;
    ::close(fd);
    return rc;
}

// The counterpart of readb, in a descriptor of its own and without asking for PEC. It returns 0 or
// a negative errno. A 0 means that the device took the transaction, not that the register kept the
// value: read-only bits also answer 0.
int writeb(int bus, uint16_t addr, uint8_t reg, uint8_t value)
{
    int fd = ::open(("/dev/i2c-" + std::to_string(bus)).c_str(), O_RDWR);
    if (fd < 0)
        return -errno;
    int rc = ::ioctl(fd, I2C_SLAVE, static_cast<unsigned long>(addr));
    if (rc == 0)
        rc = i2c_smbus_write_byte_data(fd, reg, value);
    if (rc < 0)
        rc = -errno;
    ::close(fd);
    return rc;
}

// Gives the whole contents of a file, binary bytes included. A file that cannot be opened also
// gives an empty string, so a test for absence must use another call.
std::string file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    // Inserting from an empty file sets the failbit of ss, since no character was copied. str()
    // still returns the empty text, so nothing checks the stream state.
    ss << in.rdbuf();
    return ss.str();
}

// As a driver reads an attribute: open, one read, close.
std::string get(const std::string &path)
{
    // An error on open, an error on read and an empty attribute all give an empty string. Text
    // beyond 256 bytes is cut, because one read is made and no loop follows it.
    int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return {};
    char buf[256];
    ssize_t n = ::read(fd, buf, sizeof buf);
    ::close(fd);
    return n > 0 ? std::string(buf, static_cast<std::size_t>(n)) : std::string();
}

// As a driver stores an attribute: open, one write, close.
void put(const std::string &path, const std::string &text)
{
    // Opened without O_CREAT and O_TRUNC: the attribute must exist already, and on a plain file a
    // shorter text leaves the tail of a longer one behind it. A failing ASSERT here returns from
    // put alone, and the calling test carries on.
    int fd = ::open(path.c_str(), O_WRONLY);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
    ::close(fd);
}

// Checks the frame of a TlvInfo image: an 11-byte header, then entries of type, length and value,
// the last of which must be the checksum entry. The entries between are not looked at.
bool tlvinfo_valid(const std::vector<uint8_t> &img)
{
    // Eight bytes are compared for a seven-letter word, so the NUL that ends the signature is
    // checked too. The size test comes first and keeps the header reads in bounds.
    if (img.size() < 11 || std::memcmp(img.data(), "TlvInfo", 8) != 0)
        return false;
    // The length is big-endian and counts what follows the header: bytes 01 and 04 give 256 + 4 =
    // 260, so the image ends at 271.
    std::size_t total = (img[9] << 8) | img[10];
    std::size_t end = 11 + total;
    // The order of the tests matters. The first bounds end by the image, the second makes sure
    // that end - 6 does not fall into the header, and only then is the byte read. Six bytes are
    // the size of the checksum entry: type 0xFE, a length and four bytes of value. Bytes after end
    // are allowed and ignored.
    if (end > img.size() || total < 6 || img[end - 6] != 0xFE)
        return false;
    // The checksum covers everything before its own four bytes, including the type and length of
    // the checksum entry itself.
    uint32_t crc = images::crc32(img.data(), end - 4);
    uint32_t stored =
        (img[end - 4] << 24) | (img[end - 3] << 16) | (img[end - 2] << 8) | img[end - 1];
    return crc == stored;
}

// What differs between the two models, so that one test body can run on both. A test that needs
// another path or bus number takes it from here or chooses by the model field.
struct ModelFacts {
    Model model;
    int cpld_bus;
    int psu_bus;
    // Text that must occur in the system EEPROM; it also names the parameter in failure messages.
    const char *platform;
    const char *fan1_input;
    const char *fan1_target;
    const char *fan2_input;
    const char *tray1_eeprom;
    // Number to give to set_temperature for the sensor whose reading appears in the switch
    // temperature file.
    int switch_sensor;
};

// The paths carry no chassis root. Opened as they stand they go the way of a driver in this
// process; with chassis->root() in front they name the backing file, as another program would
// write it.
const ModelFacts facts[] = {
    {Model::a, 2, 6, "x86-64-tarn-m71-q5-r0", "/sys/bus/i2c/devices/3-002a/fan1_input",
     "/sys/bus/i2c/devices/3-002a/fan1_target", "/sys/bus/i2c/devices/3-002a/fan2_input",
     "/sys/bus/i2c/devices/3-0052/eeprom", 3},
    {Model::b, 10, 2, "x86-64-tarn-m73-q6-r0", "/sys/bus/i2c/devices/11-002a/fan1_input",
     "/sys/bus/i2c/devices/11-002a/fan1_target", "/sys/bus/i2c/devices/11-002a/fan2_input",
     "/sys/bus/i2c/devices/11-0052/eeprom", 4},
};

// GoogleTest finds this function by argument-dependent lookup, so it must stay in the namespace of
// ModelFacts. Without it a failing test would show the parameter as raw bytes.
void PrintTo(const ModelFacts &f, std::ostream *os)
{
    *os << f.platform;
}

// Each test gets a newly made chassis of its model, so a test may remove units or set faults
// without restoring them for the next one.
class ModelTest : public ::testing::TestWithParam<ModelFacts>
{
  protected:
    void SetUp() override { chassis = Chassis::make(GetParam().model); }
    std::unique_ptr<Chassis> chassis;
};

TEST_P(ModelTest, CpldsAndSystemEepromAnswer)
{
    const auto &f = GetParam();
    // The low four bits alone are compared; the upper half of the register is not part of this
    // check.
    EXPECT_EQ(readb(f.cpld_bus, 0x31, 0x00) & 0x0F, 2);
    EXPECT_EQ(readb(f.cpld_bus, 0x32, 0x01) & 0x0F, 1);
    EXPECT_EQ(chassis->cpld_bus(), f.cpld_bus);
    auto img = chassis->system_eeprom().contents();
    EXPECT_TRUE(tlvinfo_valid(img));
    // Built from iterators and not from a C string, so the search goes past the NUL bytes in the
    // header of the image.
    std::string text(img.begin(), img.end());
    EXPECT_NE(text.find(f.platform), std::string::npos);
    // The first letter of the TlvInfo signature, this time read over the bus. It must stay the
    // last bus access before the log is taken, because the checks below expect it at the end of
    // the log.
    EXPECT_EQ(readb(f.cpld_bus, 0x53, 0x00), 'T');
    auto log = chassis->transactions();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.back().bus, f.cpld_bus);
    EXPECT_EQ(log.back().address, 0x53);
}

TEST_P(ModelTest, PresenceRegistersAreReadOnly)
{
    const auto &f = GetParam();
    // The write is acknowledged although the register does not change, so a driver cannot learn
    // from the return value that a register is read-only.
    EXPECT_EQ(writeb(f.cpld_bus, 0x32, 0x03, 0xFF), 0);
    EXPECT_EQ(readb(f.cpld_bus, 0x32, 0x03), 0x00);
    // Register 0x08 is mixed: of the 0xFF written, 0x3F is kept and the two tray presence bits
    // 0xC0 stay 0, which means present.
    EXPECT_EQ(writeb(f.cpld_bus, 0x32, 0x08, 0xFF), 0);
    EXPECT_EQ(readb(f.cpld_bus, 0x32, 0x08), 0x3F); // LED bits written, tray bits kept
}

TEST_P(ModelTest, PowerSupplyStates)
{
    const auto &f = GetParam();
    // Address 0x59 on the supply bus belongs to supply 1. Any value from 0 up will do, as the test
    // asks whether the supply answers and not how fast its fan turns.
    EXPECT_GE(readb(f.psu_bus, 0x59, PmbusPsu::READ_FAN_SPEED_1, true), 0);
    EXPECT_TRUE(tlvinfo_valid(chassis->psu_fru(2).contents()));
    EXPECT_FALSE(tlvinfo_valid(chassis->psu_fru(1).contents())); // fixed layout

    chassis->set_psu(1, UnitState::removed);
    // Bit 0x80 of register 0x03 says that supply 1 is absent. Its PMBus controller and its EEPROM
    // at 0x51 leave the bus together with it.
    EXPECT_EQ(chassis->master_cpld().get(0x03), 0x80);
    EXPECT_EQ(readb(f.psu_bus, 0x59, PmbusPsu::READ_FAN_SPEED_1, true), -ENXIO);
    EXPECT_EQ(readb(f.psu_bus, 0x51, 0x00), -ENXIO);
    chassis->set_psu(2, UnitState::failed);
    // 0x80 | 0x04: supply 1 is still removed while the failure of supply 2 adds its own bit. A
    // failed supply stays on the chassis, but its fan stands still.
    EXPECT_EQ(chassis->master_cpld().get(0x03), 0x84);
    EXPECT_EQ(chassis->psu_pmbus(2).fan_rpm(), 0);
    chassis->set_psu(1, UnitState::present);
    chassis->set_psu(2, UnitState::present);
    // Putting both supplies back must clear both bits and bring the EEPROM at 0x51 back on the
    // bus.
    EXPECT_EQ(chassis->master_cpld().get(0x03), 0x00);
    EXPECT_GE(readb(f.psu_bus, 0x51, 0x00), 0);
}

// Waits (a few seconds at most) for the watch of the test bed to answer a
// write that did not come through this process's preload library.
bool eventually(const std::function<bool()> &done)
{
    // At most 1000 waits of 5 ms, about 5 seconds, and no wait at all when the condition holds at
    // once.
    for (int i = 0; i < 1000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // The condition is asked once more here, which also catches a change during the last sleep.
    // After a success it is therefore evaluated twice, so it must have no side effects.
    return done();
}

TEST_P(ModelTest, FanControllerAnswersATargetWithASpeed)
{
    // The stores below give their length explicitly. std::string("13000\0", 6) holds the NUL as a
    // sixth byte, whereas a string made from the literal alone would end before it.
    const auto &f = GetParam();
    std::string root = chassis->root();
    EXPECT_EQ(chassis->read_sysfs(f.fan1_input), "10000\n");
    // The store is answered when the writer closes the attribute.
    put(f.fan1_target, std::string("13000\0", 6));
    EXPECT_EQ(chassis->read_sysfs(f.fan1_input), "13000\n");
    // A shorter value over a longer one, as a store without truncation leaves it.
    put(f.fan1_target, std::string("7000\0", 5));
    // Five bytes over six, without truncation, leave "7000" followed by two NULs. The target must
    // be read up to the first NUL, otherwise the old tail would spoil the number.
    EXPECT_EQ(chassis->read_sysfs(f.fan1_input), "7000\n");
    // A target the driver refuses leaves the speed.
    put(f.fan1_target, "fast");
    EXPECT_EQ(chassis->read_sysfs(f.fan1_input), "7000\n");
    // A writer that is not this process's client (a program under
    // chassis-sim) is answered through the test bed's watch.
    put(root + f.fan1_target, "9000\n");
    // The answer comes from another thread of events than this write, so the test polls. Comparing
    // at once would race with the watch.
    EXPECT_TRUE(eventually([&] { return chassis->read_sysfs(f.fan1_input) == "9000\n"; }));
    // A speed set here overrides the target: the input reads 0 although 9000 is still stored as
    // the target. A speed of -1 gives the fan back to its target, as the next test uses it.
    chassis->set_fan_rpm(1, 0);
    EXPECT_EQ(chassis->read_sysfs(f.fan1_input), "0\n");
}

TEST_P(ModelTest, FaultedSpeedAttributeStaysAsTheFaultSetIt)
{
    const auto &f = GetParam();
    struct Fault {
        const char *type;
        std::optional<std::string> reads; // what read_sysfs gives while it lasts
    };
    // The loop runs on one chassis, so each turn has to end with the fault cleared and the speed
    // attribute back as a normal file.
    for (Fault fault : {Fault{"sysfs-empty", ""}, Fault{"sysfs-missing", std::nullopt},
                        Fault{"sysfs-unreadable", std::nullopt}}) {
        SCOPED_TRACE(fault.type);
        // The fault is addressed by the attribute path, so it holds fan 1 alone. Fan 2 on the same
        // controller serves as the control.
        apply_scenario(*chassis, std::string(R"({"faults":[{"type":")") + fault.type +
                                     R"(","path":")" + f.fan1_input + R"("}]})");
        // These three changes would each give the speed attribute a new value. None of them may
        // undo the fault while it lasts.
        put(f.fan1_target, "12000\n");
        chassis->set_fan_tray(0, UnitState::failed);
        chassis->set_fan_tray(0, UnitState::present);
        chassis->settle();
        // An optional is compared, so an empty attribute (present, with empty text) is told apart
        // from one that cannot be read at all (no value).
        EXPECT_EQ(chassis->read_sysfs(f.fan1_input), fault.reads);
        // 10000 shows that fan 2 came back to its normal speed after the tray had failed and
        // returned.
        EXPECT_EQ(chassis->read_sysfs(f.fan2_input), "10000\n");
        chassis->clear_faults(); // computed again
        // For the two faults that leave no readable attribute, the state right after clearing is
        // not checked. The write below puts a file there first.
        if (fault.reads) {
            EXPECT_EQ(chassis->read_sysfs(f.fan1_input), "12000\n");
        }
        // 10000 is chosen to differ from the target. The 12000 read afterwards can then only come
        // from the speed being computed again, not from the text written here.
        chassis->write_sysfs(f.fan1_input, "10000\n");
        chassis->set_fan_rpm(1, -1); // follows its target again
        EXPECT_EQ(chassis->read_sysfs(f.fan1_input), "12000\n");
    }
}

TEST_P(ModelTest, FanTrayRemovedAndFailed)
{
    const auto &f = GetParam();
    EXPECT_TRUE(chassis->read_sysfs(f.tray1_eeprom).has_value());
    // set_fan_tray counts from 0, so index 1 is the tray that scenarios call "2". Its bit is 0x80;
    // 0x40 belongs to index 0 and must stay clear.
    chassis->set_fan_tray(1, UnitState::removed);
    EXPECT_EQ(chassis->master_cpld().get(0x08) & 0xC0, 0x80);
    EXPECT_FALSE(chassis->read_sysfs(f.tray1_eeprom).has_value());
    chassis->set_fan_tray(1, UnitState::present);
    EXPECT_EQ(chassis->master_cpld().get(0x08) & 0xC0, 0x00);
    // The EEPROM attribute is binary, so its text is turned into bytes before the checksum is
    // verified. The image must be whole again after the tray was put back.
    auto img = chassis->read_sysfs(f.tray1_eeprom);
    ASSERT_TRUE(img.has_value());
    EXPECT_TRUE(tlvinfo_valid(std::vector<uint8_t>(img->begin(), img->end())));
    EXPECT_NE(img->find("581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"), std::string::npos);

    // A failed tray is still plugged in: its presence bit stays 0 and the failure shows in the fan
    // attributes instead, as an alarm of 1 and a speed of 0.
    chassis->set_fan_tray(2, UnitState::failed);
    EXPECT_EQ(chassis->master_cpld().get(0x09) & 0x01, 0x00);
    // The attributes of the tray with index 2 sit on the chip at address 0x29, on bus 3 for model
    // A and bus 11 for model B.
    std::string alarm = f.model == Model::a ? "/sys/bus/i2c/devices/3-0029/fan1_alarm"
                                            : "/sys/bus/i2c/devices/11-0029/fan1_alarm";
    std::string input = f.model == Model::a ? "/sys/bus/i2c/devices/3-0029/fan1_input"
                                            : "/sys/bus/i2c/devices/11-0029/fan1_input";
    EXPECT_EQ(chassis->read_sysfs(alarm), "1\n");
    EXPECT_EQ(chassis->read_sysfs(input), "0\n");
}

TEST_P(ModelTest, SysfsFaults)
{
    const auto &f = GetParam();
    std::string root = chassis->root();
    chassis->write_sysfs(f.fan1_input, "");
    EXPECT_EQ(file(root + f.fan1_input), "");
    chassis->set_sysfs_unreadable(f.fan1_input);
    // The open succeeds and the failure comes with the read. This is how Linux treats a directory
    // opened with O_RDONLY, so a driver must check the read as well as the open.
    int fd = ::open((root + f.fan1_input).c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[8];
    EXPECT_LT(::read(fd, buf, sizeof buf), 0);
    // Checked before the close, which could change errno.
    EXPECT_EQ(errno, EISDIR);
    ::close(fd);
    chassis->remove_sysfs(f.fan1_input);
    EXPECT_FALSE(chassis->read_sysfs(f.fan1_input).has_value());
    // Writes are confined to /sys: a path that climbs out with ".." is refused just like one that
    // starts elsewhere.
    EXPECT_THROW(chassis->write_sysfs("/sys/../etc/passwd", "x"), SimError);
    EXPECT_THROW(chassis->write_sysfs("/etc/passwd", "x"), SimError);
}

TEST_P(ModelTest, SwitchTemperatureFile)
{
    VEXA_SIM_REQUIRE_SWITCH_TEMPERATURE();
    // Given through the sensor number, which is 3 on model A and 4 on model B. The file is the
    // same for both and holds millidegrees with a line end.
    chassis->set_temperature(GetParam().switch_sensor, 47000);
    // Checked twice, through the real path and through the chassis, to show that both look at the
    // same file.
    EXPECT_EQ(file("/var/run/broadcom/temp0"), "47000\n");
    EXPECT_EQ(chassis->read_switch_temperature(), "47000\n");
    chassis->write_switch_temperature("");
    EXPECT_EQ(chassis->read_switch_temperature(), "");
    chassis->set_switch_temperature_unreadable();
    // An empty file still has a value, the empty string. An unreadable one has none, and neither
    // has a removed one.
    EXPECT_FALSE(chassis->read_switch_temperature().has_value());
    int fd = ::open("/var/run/broadcom/temp0", O_RDONLY);
    ASSERT_GE(fd, 0);
    char buf[8];
    EXPECT_LT(::read(fd, buf, sizeof buf), 0);
    EXPECT_EQ(errno, EISDIR);
    ::close(fd);
    // Writing must also work from the unreadable state, replacing what made the read fail by an
    // ordinary file.
    chassis->write_switch_temperature("hot\n");
    EXPECT_EQ(file("/var/run/broadcom/temp0"), "hot\n");
    chassis->remove_switch_temperature();
    EXPECT_EQ(::access("/var/run/broadcom/temp0", F_OK), -1);
    EXPECT_FALSE(chassis->read_switch_temperature().has_value());
}

TEST_P(ModelTest, FilesOpenedAreListed)
{
    const auto &f = GetParam();
    if (Chassis::default_transport() != Transport::in_process)
        GTEST_SKIP() << "the list is kept by the in-process transport";
    // Starts from an empty list, so that accesses made while the chassis was set up do not count.
    chassis->clear_file_accesses();
    // What a driver does: a sysfs attribute read, one stored, a path that is
    // not the switch's, and the switch-temperature file when there is one.
    EXPECT_FALSE(get(f.fan1_input).empty());
    put(f.fan1_target, "12000");
    int fd = ::open("/proc/self/status", O_RDONLY);
    ASSERT_GE(fd, 0);
    ::close(fd);
    std::vector<std::string> want = {std::string("r ") + f.fan1_input,
                                     std::string("w ") + f.fan1_target};
    if (Chassis::switch_temperature_available()) {
        // The chassis writes the file itself here. The expected list gains just the read that
        // follows, so this write must not be recorded.
        chassis->set_switch_temperature(30000);
        EXPECT_EQ(get(Chassis::switch_temperature_path), "30000\n");
        want.push_back(std::string("r ") + Chassis::switch_temperature_path);
    }
    std::vector<std::string> got;
    for (const auto &a : chassis->file_accesses())
        got.push_back((a.write ? "w " : "r ") + a.path);
    // The vectors are compared whole. This checks the order of the opens and also that
    // /proc/self/status has not been listed.
    EXPECT_EQ(got, want);
    chassis->clear_file_accesses();
    EXPECT_TRUE(chassis->file_accesses().empty());
}

// The lambda gives the suffix of the test names, so that a run can be filtered by model.
// GoogleTest requires these suffixes to be unique.
INSTANTIATE_TEST_SUITE_P(Models, ModelTest, ::testing::ValuesIn(facts),
                         [](const auto &p) { return p.param.model == Model::a ? "A" : "B"; });

// ---- model A module paths

TEST_F(ModelATest, SfpModuleAnswersOnlyWhileTheMuxRegisterSelectsIt)
{
    ASSERT_TRUE(chassis->module_present(2));
    EXPECT_EQ(readb(4, 0x50, 0), -ENXIO);   // register 0x11 = 0: nothing on bus 4
    // The register holds the port number plus one, because 0 means that no cage is selected: 3
    // selects port 2 and 5 selects port 4.
    ASSERT_EQ(writeb(2, 0x32, 0x11, 3), 0); // port 2
    EXPECT_EQ(readb(4, 0x50, 0), 0x03);     // SFF-8472 identifier
    EXPECT_GE(readb(4, 0x51, 96), 0);       // diagnostics page
    // Selecting an empty cage succeeds at the CPLD, and only the access to the module bus fails.
    // The presence register is what tells an empty cage beforehand.
    ASSERT_EQ(writeb(2, 0x32, 0x11, 5), 0); // port 4: empty cage
    EXPECT_EQ(readb(4, 0x50, 0), -ENXIO);
    EXPECT_EQ(chassis->slave_cpld().get(2) & 0x14, 0x10); // bit 2 present, bit 4 absent
}

TEST_F(ModelATest, QsfpModuleAnswersWhileSelectedAndOutOfReset)
{
    EXPECT_EQ(readb(5, 0x50, 0), -ENXIO);      // register 0x0A = 0x3F
    // Select bits are active low and start with port 48 at bit 0. 0xFD clears bit 1 for port 49,
    // and 0xFB below clears bit 2 for port 50.
    ASSERT_EQ(writeb(2, 0x32, 0x0A, 0xFD), 0); // port 49: empty
    EXPECT_EQ(readb(5, 0x50, 0), -ENXIO);
    ASSERT_EQ(writeb(2, 0x32, 0x0A, 0xFB), 0); // port 50
    EXPECT_EQ(readb(5, 0x50, 0), 0x11);
    EXPECT_EQ(writeb(5, 0x50, 86, 0x0F), 0); // TX disable byte is writable
    EXPECT_EQ(readb(5, 0x50, 86), 0x0F);
    // Acknowledged without effect, like a write to a read-only CPLD register; the next read still
    // gives 0x11.
    EXPECT_EQ(writeb(5, 0x50, 0, 0x00), 0); // identifier is not
    EXPECT_EQ(readb(5, 0x50, 0), 0x11);
    // Reset is active low too, with the same bit for a port as in the select register. 0x3B is
    // 0x3F without bit 2, so port 50 is silent although it is still selected.
    ASSERT_EQ(writeb(2, 0x32, 0x0D, 0x3B), 0); // port 50 held in reset
    EXPECT_EQ(readb(5, 0x50, 0), -ENXIO);
    // A set bit means absent. 0x1A has bits 1, 3 and 4 set, for ports 49, 51 and 52.
    EXPECT_EQ(chassis->master_cpld().get(0x0C) & 0x3F, 0x1A); // 48, 50, 53 present
}

TEST_F(ModelATest, ModuleUnitsDriveTheStatusRegisters)
{
    chassis->set_module(5, UnitState::present);
    EXPECT_EQ(chassis->slave_cpld().get(2) & 0x20, 0x00);
    chassis->set_module(5, UnitState::failed);
    // A failed module keeps its place in the cage but raises its fault and loss bits, both at bit
    // 5 for port 5, and stops answering on the bus.
    EXPECT_EQ(chassis->slave_cpld().get(20) & 0x20, 0x20); // TX fault
    EXPECT_EQ(chassis->slave_cpld().get(14) & 0x20, 0x20); // RX loss
    // Port 5 plus one. Without this selection the -ENXIO below would prove nothing about the
    // failed module.
    ASSERT_EQ(writeb(2, 0x32, 0x11, 6), 0);
    EXPECT_EQ(readb(4, 0x50, 0), -ENXIO);
    chassis->remove_module(5);
    EXPECT_EQ(chassis->slave_cpld().get(2) & 0x20, 0x20);
    chassis->insert_module(53, images::sff8636({"ACME", "Q100", "SERIAL53", "B"}));
    // 0xDF clears bit 5, for port 48 + 5 = 53.
    ASSERT_EQ(writeb(2, 0x32, 0x0A, 0xDF), 0);
    // First letter of the serial number in the image given above, which shows that the module
    // answers with that image and not with a default one.
    EXPECT_EQ(readb(5, 0x50, 196), 'S');
}

TEST_F(ModelATest, ThermalSources)
{
    EXPECT_EQ(chassis->read_sysfs("/sys/devices/platform/coretemp.0/temp3_input"), "43000\n");
    // Temperatures are given in millidegrees. Sensor 5 shows up as a sysfs attribute, while sensor
    // 2 below is a chip read over the bus.
    chassis->set_temperature(5, 52000);
    EXPECT_EQ(chassis->read_sysfs("/sys/bus/i2c/devices/3-004d/temp1_input"), "52000\n");
    chassis->set_temperature(2, 25500);
    EXPECT_EQ(readb(2, 0x4D, 1), 0x00); // configuration before start-up
    auto &t = chassis->device<Tmp75Sensor>(2, 0x4D);
    // 25.5 degrees is a whole number of the chip's 0.0625-degree steps (408 of them), so it comes
    // back exactly. A value between two steps could not.
    EXPECT_EQ(t.temperature(), 25500);
    // Model A has no sensor 7. The call throws instead of ignoring the number.
    EXPECT_THROW(chassis->set_temperature(7, 1000), SimError);
}

// ---- QSFP module reset, both models

struct QsfpCage {
    Model model;
    int port;
    int cpld_bus;
    uint16_t cpld;      // holds the select and reset registers
    uint8_t select_reg; // bit 0 = selected
    uint8_t reset_reg;  // bit 0 = held in reset
    // Position of the port in both the select and the reset register.
    uint8_t bit;
    // Bus on which the module answers at 0x50 while it is selected and out of reset.
    int module_bus;
};

void PrintTo(const QsfpCage &c, std::ostream *os)
{
    *os << (c.model == Model::a ? "model A" : "model B") << " port " << c.port;
}

// Selects one cage before each test, so that the tests can talk to the module at once and change
// nothing but its reset line.
class QsfpResetTest : public ::testing::TestWithParam<QsfpCage>
{
  protected:
    void SetUp() override
    {
        const auto &c = GetParam();
        chassis = Chassis::make(c.model);
        // Sets all the select bits of the register but one: for bit 2 it writes 0xFB. The cast
        // drops the upper bytes of the complement, which is computed in a wider type.
        ASSERT_EQ(writeb(c.cpld_bus, c.cpld, c.select_reg, static_cast<uint8_t>(~(1u << c.bit))),
                  0);
    }
    // Holds or releases the module through the CPLD, as a driver would. The register is read first
    // so that the reset lines of the other cages keep their state. With bit 2 and 0x3F in the
    // register, holding writes 0x3B and releasing writes 0x3F again.
    void reset(bool held)
    {
        const auto &c = GetParam();
        int v = readb(c.cpld_bus, c.cpld, c.reset_reg);
        ASSERT_GE(v, 0);
        uint8_t mask = static_cast<uint8_t>(1u << c.bit);
        uint8_t next = static_cast<uint8_t>(held ? v & ~mask : v | mask);
        ASSERT_EQ(writeb(c.cpld_bus, c.cpld, c.reset_reg, next), 0);
    }
    std::unique_ptr<Chassis> chassis;
};

TEST_P(QsfpResetTest, ResetRestoresTheVolatileControlBytes)
{
    const auto &c = GetParam();
    // TX disable (86), power control (93), a mask (100) and the page select
    // (127: page 03h, which the module holds).
    for (uint8_t byte : {86, 93, 100})
        ASSERT_EQ(writeb(c.module_bus, 0x50, byte, 0x05), 0) << int(byte);
    // Bytes 128 to 255 now show page 03h. The control bytes written before lie below 128 and do
    // not depend on the page.
    ASSERT_EQ(writeb(c.module_bus, 0x50, 127, 0x03), 0);
    EXPECT_EQ(readb(c.module_bus, 0x50, 86), 0x05);
    EXPECT_EQ(readb(c.module_bus, 0x50, 127), 0x03);
    reset(true); // a pulse: asserted and released again
    reset(false);
    for (uint8_t byte : {86, 93, 100, 127})
        EXPECT_EQ(readb(c.module_bus, 0x50, byte), 0x00) << int(byte);
    EXPECT_EQ(readb(c.module_bus, 0x50, 0), 0x11); // the identifier is no control
    // Byte 148 lies in the paged upper half. Reading a 'T' there shows that page 00h is really in
    // view again and not just that byte 127 reads 0.
    EXPECT_EQ(readb(c.module_bus, 0x50, 148), 'T');

    // The byte is 0 after the first reset, so it is set once more. Otherwise the 0x00 at the end
    // would not show that the second reset did anything.
    ASSERT_EQ(writeb(c.module_bus, 0x50, 86, 0x0F), 0);
    reset(true); // held
    EXPECT_EQ(readb(c.module_bus, 0x50, 86), -ENXIO) << "a module in reset does not answer";
    // The write is refused while the module is held, and 0x00 after the release shows that nothing
    // of it was kept.
    EXPECT_EQ(writeb(c.module_bus, 0x50, 86, 0x0F), -ENXIO);
    reset(false);
    EXPECT_EQ(readb(c.module_bus, 0x50, 86), 0x00);
}

TEST_P(QsfpResetTest, ModuleInsertedWithItsOwnImageComesBackToIt)
{
    const auto &c = GetParam();
    auto img = images::sff8636({"ACME", "Q100", "SERIAL", "B"});
    img[86] = 0x0A; // a module that starts with lanes 2 and 4 disabled
    // Replaces the module that the cage held. The selection made in SetUp belongs to the cage, so
    // the new module answers without another select.
    chassis->insert_module(c.port, img);
    ASSERT_EQ(writeb(c.module_bus, 0x50, 86, 0x00), 0);
    EXPECT_EQ(readb(c.module_bus, 0x50, 86), 0x00);
    // This changes the register on the device object and not by a bus write, so the reset must
    // follow the register's value whichever way it was changed. Mask and value are separate
    // arguments: 0 clears the masked bit, 0xFF sets it.
    chassis->device<CpldRegisters>(c.cpld_bus, c.cpld)
        .set_bits(c.reset_reg, static_cast<uint8_t>(1u << c.bit), 0); // held by the hardware
    chassis->device<CpldRegisters>(c.cpld_bus, c.cpld)
        .set_bits(c.reset_reg, static_cast<uint8_t>(1u << c.bit), 0xFF);
    // The value from the inserted image, neither the 0x00 written before nor a general default.
    // The module has to remember the image it started with.
    EXPECT_EQ(readb(c.module_bus, 0x50, 86), 0x0A);
}

// Each of these cages holds a module by default, which the first test relies on. For model B the
// ports go eight to a register, so port 10 is bit 2 of the second one, and port 31 is bit 7 of the
// register after port 20's.
INSTANTIATE_TEST_SUITE_P(Cages, QsfpResetTest,
                         ::testing::Values(QsfpCage{Model::a, 50, 2, 0x32, 0x0A, 0x0D, 2, 5},
                                           QsfpCage{Model::b, 3, 10, 0x33, 0x00, 0x06, 3, 12},
                                           QsfpCage{Model::b, 10, 10, 0x33, 0x01, 0x07, 2, 12},
                                           QsfpCage{Model::b, 20, 10, 0x32, 0x0A, 0x10, 4, 13},
                                           QsfpCage{Model::b, 31, 10, 0x32, 0x0B, 0x11, 7, 13}),
                         [](const auto &p) {
                             // Model letter and port, such as "B10". The port is needed because
                             // model B occurs several times and names must not repeat.
                             return std::string(p.param.model == Model::a ? "A" : "B") +
                                    std::to_string(p.param.port);
                         });

// ---- model B module paths

TEST_F(ModelBTest, SelectRegistersRouteTheModuleBuses)
{
    EXPECT_EQ(readb(12, 0x50, 0), -ENXIO);
    // 0xF7 clears bit 3. Bus 13 must stay silent below, because its cages are selected through the
    // other CPLD.
    ASSERT_EQ(writeb(10, 0x33, 0x00, 0xF7), 0); // port 3 on bus 12
    EXPECT_EQ(readb(12, 0x50, 0), 0x11);
    EXPECT_EQ(readb(13, 0x50, 0), -ENXIO);
    ASSERT_EQ(writeb(10, 0x33, 0x00, 0xFF), 0);
    // 0xEF clears bit 4, for port 16 + 4 = 20.
    ASSERT_EQ(writeb(10, 0x32, 0x0A, 0xEF), 0); // port 20 on bus 13
    EXPECT_EQ(readb(13, 0x50, 0), 0x11);
    ASSERT_EQ(writeb(10, 0x32, 0x10, 0xEF), 0); // port 20 held in reset
    EXPECT_EQ(readb(13, 0x50, 0), -ENXIO);
    // Released again before port 17 is selected, so that the last check fails for the empty cage
    // and not for a reset left behind.
    ASSERT_EQ(writeb(10, 0x32, 0x10, 0xFF), 0);
    ASSERT_EQ(writeb(10, 0x32, 0x0A, 0xFD), 0); // port 17: empty
    EXPECT_EQ(readb(13, 0x50, 0), -ENXIO);
}

TEST_F(ModelBTest, PresenceRegistersFollowTheCages)
{
    // Default modules in 0, 1, 3, 10, 20, 31.
    EXPECT_EQ(chassis->slave_cpld().get(4), 0xF4);
    // Set bits mean absent, eight ports to a register. 0xF4 above has bits 0, 1 and 3 clear for
    // those ports; 0xFB clears bit 2 for port 10, 0xEF bit 4 for port 20 and 0x7F bit 7 for port
    // 31.
    EXPECT_EQ(chassis->slave_cpld().get(5), 0xFB);
    EXPECT_EQ(chassis->master_cpld().get(14), 0xEF);
    EXPECT_EQ(chassis->master_cpld().get(15), 0x7F);
    chassis->remove_module(0);
    EXPECT_EQ(chassis->slave_cpld().get(4), 0xF5);
}

TEST_F(ModelBTest, SensorChipAnswersWithPec)
{
    chassis->set_temperature(2, 42000);
    // The register holds whole degrees, so 42000 millidegrees read as 42.
    EXPECT_EQ(readb(10, 0x4D, 0x23, true), 42);
    EXPECT_TRUE(chassis->transactions().back().pec);
    chassis->set_not_answering(10, 0x4D);
    EXPECT_EQ(readb(10, 0x4D, 0x23, true), -ENXIO);
}

// ---- scenarios

TEST_F(BareChassisTest, ScenarioBuildsDevicesAndFaults)
{
    // Numbers may be JSON numbers or "0x" strings. The address 50 is decimal and means 0x32, the
    // device which the fault entry names in hexadecimal.
    apply_scenario(*chassis, R"({
        "devices": [
            {"bus": 2, "address": "0x50", "type": "eeprom", "size": 65536, "address_bytes": 2,
             "write_protected": false, "contents": "5a 45 50"},
            {"bus": 2, "address": 50, "type": "cpld", "registers": {"0x07": "0x63"}},
            {"bus": 3, "address": "0x70", "type": "pca9548",
             "channels": {"1": [{"address": "0x51", "type": "eeprom", "fill": 170}]}}
        ],
        "faults": [{"type": "fail", "bus": 2, "address": "0x32", "transaction": 1, "errno": "EIO"}],
        "sysfs": {"/sys/class/hwmon/hwmon0/temp1_input": "41000\n"}
    })");
    EXPECT_EQ(chassis->device<Eeprom>(2, 0x50).size(), 65536u);
    // The contents are hexadecimal bytes from offset 0; the third one, 0x50, is the letter P. This
    // looks into the device directly and so makes no bus transaction.
    EXPECT_EQ(chassis->device<Eeprom>(2, 0x50).at(2), 'P');
    // The fault is meant for transaction 1 alone. The second read goes through and gives the value
    // from the scenario.
    EXPECT_EQ(readb(2, 0x32, 0x07), -EIO);
    EXPECT_EQ(readb(2, 0x32, 0x07), 0x63);
    EXPECT_EQ(chassis->device<Mux>(3, 0x70).type(), "pca9548");

    // A wrong value and a block count of one transaction.
    apply_scenario(*chassis, R"({"faults": [
        {"type": "wrong-value", "bus": 2, "address": 50, "transaction": 2, "mask": "0x0f"},
        {"type": "block-count", "bus": 2, "address": "0x50", "transaction": 1, "count": 2}]})");
    // Transactions are counted from the moment the fault is applied, so the two reads above do not
    // count. This one is the first, and the fault hits the next.
    EXPECT_EQ(readb(2, 0x32, 0x07), 0x63);
    // The mask flips bits of the true value: 0x63 ^ 0x0F = 0x6C. The register itself is unchanged,
    // as the third read shows.
    EXPECT_EQ(readb(2, 0x32, 0x07), 0x6C);
    EXPECT_EQ(readb(2, 0x32, 0x07), 0x63);
    {
        int fd = ::open("/dev/i2c-2", O_RDWR);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::ioctl(fd, I2C_SLAVE, 0x50UL), 0);
        uint8_t in[33];
        // Four bytes are asked for and two are reported, so a driver has to compare the count with
        // its request. The second call gets all four.
        EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd, 0, 4, in), 2);
        EXPECT_EQ(i2c_smbus_read_i2c_block_data(fd, 0, 4, in), 4);
        ::close(fd);
    }
    // A later scenario adds to the chassis and does not rebuild it: the attribute from the first
    // one is still there.
    EXPECT_EQ(chassis->read_sysfs("/sys/class/hwmon/hwmon0/temp1_input"), "41000\n");

    apply_scenario(*chassis, R"({"remove_devices": [{"bus": 2, "address": "0x50"}],
                                 "remove_buses": [3]})");
    EXPECT_EQ(chassis->find_device(2, 0x50), nullptr);
    EXPECT_FALSE(chassis->has_bus(3));
}

TEST_F(ModelATest, ScenarioSetsUnitsAndSensors)
{
    apply_scenario(*chassis, R"({
        "units": {"trays": {"2": "removed"}, "psus": {"2": "failed"},
                  "modules": {"4": "present", "48": "removed"}, "fan_rpm": {"3": 900}},
        "temperatures": {"4": 61000},
        "registers": [{"bus": 2, "address": "0x32", "register": 7, "value": "0x63"}]
    })");
    EXPECT_EQ(chassis->master_cpld().get(0x08) & 0xC0, 0x80);
    // Only the failure bit of supply 2 is set. Supply 1 is not named in the scenario and stays as
    // it was.
    EXPECT_EQ(chassis->master_cpld().get(0x03), 0x04);
    EXPECT_TRUE(chassis->module_present(4));
    EXPECT_FALSE(chassis->module_present(48));
    EXPECT_EQ(chassis->master_cpld().get(0x07), 0x63);
    // Sensor 4 of model A is the chip at address 0x4C, given here in millidegrees as the attribute
    // holds it.
    EXPECT_EQ(chassis->read_sysfs("/sys/bus/i2c/devices/3-004c/temp1_input"), "61000\n");
}

// Trays by the numbers of the fans' descriptions: "Fan Tray N" is tray
// N; the older "fan_trays" counted them from 0 and reads as it did. Tray
// presence bits (set: absent): 0x40 and 0x80 of FAN_STATUS_1 (0x08), 0x01 of
// FAN_STATUS_2 (0x09).
TEST_F(ModelATest, ScenarioTraysByTheirNamesAndByTheOlderCount)
{
    const struct {
        const char *units;
        int reg, bit;
    } cases[] = {
        {R"({"trays": {"1": "removed"}})", 0x08, 0x40},
        {R"({"trays": {"2": "removed"}})", 0x08, 0x80},
        {R"({"trays": {"3": "removed"}})", 0x09, 0x01},
        {R"({"fan_trays": {"0": "removed"}})", 0x08, 0x40},
        {R"({"fan_trays": {"2": "removed"}})", 0x09, 0x01},
    };
    // All the cases share one chassis, so each turn first puts the three trays back and checks
    // that their bits are clear.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.units);
        apply_scenario(*chassis, R"({"units": {"trays": {"1": "present", "2": "present",
                                                         "3": "present"}}})");
        ASSERT_EQ((chassis->master_cpld().get(0x08) & 0xC0) |
                      (chassis->master_cpld().get(0x09) & 0x01),
                  0);
        apply_scenario(*chassis, std::string(R"({"units": )") + c.units + "}");
        // Both registers are checked in each case, so a removal that also touched a bit of another
        // tray would be noticed.
        EXPECT_EQ(chassis->master_cpld().get(0x08) & 0xC0, c.reg == 0x08 ? c.bit : 0);
        EXPECT_EQ(chassis->master_cpld().get(0x09) & 0x01, c.reg == 0x09 ? c.bit : 0);
    }
}

TEST_F(BareChassisTest, GpioInterfaceAnswersAsTheKernel)
{
    // Creates the two control files. put opens without creating, so they must exist before the
    // first store.
    chassis->write_sysfs("/sys/class/gpio/export", "");
    chassis->write_sysfs("/sys/class/gpio/unexport", "");
    put("/sys/class/gpio/export", "12\n");
    // A newly exported line starts as an input with the value 0.
    EXPECT_EQ(chassis->read_sysfs("/sys/class/gpio/gpio12/direction"), "in\n");
    EXPECT_EQ(chassis->read_sysfs("/sys/class/gpio/gpio12/value"), "0\n");
    struct Case {
        std::string written;
        const char *direction;
        const char *value;
    };
    // A store is read up to its first NUL or line end, as sysfs takes it.
    const Case cases[] = {
        {"high\n", "out\n", "1\n"},
        {"in\n", "in\n", "1\n"},
        {"low\n", "out\n", "0\n"},
        {std::string("high\0", 5), "out\n", "1\n"},
        {"out\n", "out\n", "0\n"},
        {"sideways\n", "out\n", "0\n"},
        {std::string("in\n\0", 4), "in\n", "0\n"},
    };
    // The rows run in order on one line, and each starts from the state the previous one left.
    // "in" after "high" keeps the value 1, "out" drives the line low again, and an unknown word
    // changes nothing.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.written);
        put("/sys/class/gpio/gpio12/direction", c.written);
        EXPECT_EQ(chassis->read_sysfs("/sys/class/gpio/gpio12/direction"), c.direction);
        EXPECT_EQ(chassis->read_sysfs("/sys/class/gpio/gpio12/value"), c.value);
    }
    put("/sys/class/gpio/unexport", "12\n");
    EXPECT_FALSE(chassis->read_sysfs("/sys/class/gpio/gpio12/direction").has_value());
    // Another process's export, answered through the watch.
    put(chassis->root() + "/sys/class/gpio/export", "13\n");
    EXPECT_TRUE(
        eventually([&] { return chassis->read_sysfs("/sys/class/gpio/gpio13/value") == "0\n"; }));
    put(chassis->root() + "/sys/class/gpio/gpio13/direction", "high\n");
    EXPECT_TRUE(
        eventually([&] { return chassis->read_sysfs("/sys/class/gpio/gpio13/value") == "1\n"; }));
    EXPECT_EQ(chassis->read_sysfs("/sys/class/gpio/gpio13/direction"), "out\n");
}

TEST_F(BareChassisTest, DevMemIsAMappableFile)
{
    std::string host = chassis->add_dev_mem(8192);
    int fd = ::open("/dev/mem", O_RDWR | O_SYNC);
    ASSERT_GE(fd, 0);
    // 4096 is the first byte of the second half of the 8192 bytes.
    ASSERT_EQ(::pwrite(fd, "x", 1, 4096), 1);
    ::close(fd);
    // The file at the returned path is the one behind /dev/mem: it shows the byte just written,
    // and its size has not grown.
    EXPECT_EQ(file(host).size(), 8192u);
    EXPECT_EQ(file(host)[4096], 'x');
}

TEST(ShippedScenarios, ApplyToTheirModel)
{
    struct Row {
        const char *file;
        Model model;
    };
    for (Row r : {Row{"eeprom-1byte.json", Model::bare}, Row{"eeprom-2byte.json", Model::bare},
                  Row{"model-a-degraded.json", Model::a}, Row{"model-b-hot.json", Model::b}}) {
        SCOPED_TRACE(r.file);
        auto c = Chassis::make(r.model);
        // SCENARIO_DIR has to be a string literal set by the build. Any exception fails the row,
        // but the checks after it still run.
        EXPECT_NO_THROW(apply_scenario_file(*c, std::string(SCENARIO_DIR) + "/" + r.file));
        if (r.model == Model::a) {
            EXPECT_EQ(c->master_cpld().get(0x08) & 0xC0, 0x80);
            EXPECT_FALSE(c->read_sysfs("/sys/bus/i2c/devices/3-004e/temp1_input").has_value());
        }
        if (r.model == Model::b) {
            // The bus read fails while the register, read directly from the device below, still
            // holds 71. The fault lies on the transaction and not in the device.
            EXPECT_EQ(readb(10, 0x4D, 0x01, true), -EIO);
            EXPECT_EQ(c->device<MultiTempSensor>(10, 0x4D).get(0x01), 71);
        }
        if (r.model == Model::bare) {
            // The expected address width is taken from the file name, so renaming these scenarios
            // can break the test.
            int width = std::string(r.file).find("2byte") != std::string::npos ? 2 : 1;
            EXPECT_EQ(c->device<Eeprom>(2, 0x50).address_bytes(), width);
        }
    }
}

// The scenario is refused on a fresh chassis of the model with a message
// that holds `message`.
void expect_refused(Model model, const std::string &scenario, const std::string &message)
{
    SCOPED_TRACE(scenario);
    // Made anew for each call, so whatever a refused scenario had already applied cannot reach the
    // next case.
    auto chassis = Chassis::make(model);
    try {
        apply_scenario(*chassis, scenario);
        // Reached only when nothing was thrown. Exceptions of another type are not caught here and
        // fail the test in GoogleTest itself.
        ADD_FAILURE() << "accepted";
    } catch (const SimError &e) {
        // A part of the message is enough, so the tables can leave out endings that are not worth
        // fixing in a test.
        EXPECT_NE(std::string(e.what()).find(message), std::string::npos)
            << "message: " << e.what();
    }
}

// A unit change that needs a device or bus the scenario removed is a
// scenario error that names both; a module bus whose CPLD is gone answers
// nothing.
TEST(RemovedDevices, UnitChangesThatNeedThemAreRefused)
{
    struct Case {
        Model model;
        const char *scenario;
        const char *names; // part of the message
    };
    // Each scenario removes a device and needs it in the same document, so removals have to take
    // effect before units, temperatures and registers. "Fan Tray 2 (tray 1)" gives the tray by
    // both ways of counting.
    const Case cases[] = {
        {Model::a,
         R"({"remove_devices":[{"bus":2,"address":"0x32"}],"units":{"trays":{"2":"removed"}}})",
         "Fan Tray 2 (tray 1) needs the device at bus 2, address 0x32"},
        {Model::b,
         R"({"remove_devices":[{"bus":10,"address":"0x32"}],"units":{"psus":{"2":"failed"}}})",
         "power supply 2 needs the device at bus 10, address 0x32"},
        {Model::a,
         R"({"remove_devices":[{"bus":6,"address":"0x58"}],"units":{"psus":{"2":"removed"}}})",
         "power supply 2 needs the device at bus 6, address 0x58"},
        {Model::a, R"({"remove_buses":[2],"units":{"fan_trays":{"0":"failed"}}})",
         "(the bus has been removed)"},
        {Model::a,
         R"({"remove_devices":[{"bus":2,"address":"0x33"}],"units":{"modules":{"5":"present"}}})",
         "optical module 5 needs the device at bus 2, address 0x33"},
        {Model::b, R"({"remove_devices":[{"bus":10,"address":"0x4d"}],"temperatures":{"2":50000}})",
         "thermal sensor 2 needs the device at bus 10, address 0x4d"},
        {Model::a, R"({"remove_devices":[{"bus":2,"address":"0x4d"}],"temperatures":{"2":50000}})",
         "thermal sensor 2 needs the device at bus 2, address 0x4d"},
        {Model::a,
         R"({"remove_devices":[{"bus":2,"address":"0x32"}],"registers":[{"bus":2,"address":"0x32","register":7,"value":1}]})",
         "registers[0]"},
        {Model::a,
         R"({"remove_devices":[{"bus":6,"address":"0x59"}],"units":{"psu_fan_rpm":{"1":0}}})",
         "bus 6, address 0x59"},
    };
    for (const Case &c : cases)
        expect_refused(c.model, c.scenario, c.names);
}

// Module kinds by name, each in a cage of its kind, and whole memories with
// upper pages; a kind in the other kind of cage, or pages for an SFP+ cage,
// is refused with the cage named.
TEST_F(ModelATest, ScenarioModulesOfEveryKind)
{
    // Text for 128 bytes, three characters each: two hexadecimal digits and a blank. Filling it
    // with blanks first means that the loop has to place only the digits.
    std::string page3(128 * 3, ' ');
    for (size_t i = 0; i < 128; ++i)
        page3.replace(3 * i, 2, i == 72 ? "33" : "00");
    apply_scenario(*chassis, R"({"modules": [
        {"port": 4, "type": "sfp-external"}, {"port": 48, "type": "qsfp-flat"},
        {"port": 49, "type": "cmis", "serial": "C49"}, {"port": 50, "type": "cmis-flat"},
        {"port": 51, "eeprom": "11 00 00", "pages": {"3": ")" +
                                 page3 + R"("}}]})");
    // Gives a null pointer when the device is of another type, which is why the four ports are
    // asserted below before any of them is used.
    const auto memory = [&](int port) {
        return std::dynamic_pointer_cast<ModuleMemory>(chassis->module_device(port, 0x50));
    };
    EXPECT_EQ(std::dynamic_pointer_cast<Eeprom>(chassis->module_device(4, 0x50))->at(92), 0x58);
    EXPECT_NE(chassis->module_device(4, 0x51), nullptr);
    ASSERT_TRUE(memory(48) && memory(49) && memory(50) && memory(51));
    EXPECT_EQ(memory(48)->get(2), 0x04);
    EXPECT_TRUE(memory(48)->pages().empty());
    EXPECT_EQ(memory(49)->get(0), 0x1E);
    // First letter of the serial number "C49" from the scenario. It lies at byte 166 in this kind
    // of module, not at 196 as in the sff8636 images.
    EXPECT_EQ(memory(49)->get(166), 'C');
    EXPECT_EQ(memory(49)->pages().size(), 2u);
    EXPECT_EQ(memory(50)->get(2), 0x80);
    EXPECT_TRUE(memory(50)->pages().empty());
    // A page is stored as its upper half alone, so index 72 is byte 128 + 72 = 200 as a driver
    // sees it.
    EXPECT_EQ(memory(51)->pages().at(3)[72], 0x33);
    // Page 03h of port 51 through the bus: byte 200.
    ASSERT_EQ(writeb(2, 0x32, 0x0A, 0xF7), 0);
    // The page must be selected after the cage: 0xF7 clears bit 3 for port 51, and this write then
    // goes to that module.
    ASSERT_EQ(writeb(5, 0x50, 127, 3), 0);
    EXPECT_EQ(readb(5, 0x50, 200), 0x33);

    const struct {
        const char *scenario, *message;
    } refused[] = {
        {R"({"modules": [{"port": 5, "type": "qsfp"}]})",
         "modules[0]: port 5 is an SFP+ cage: its module is \"sfp\" or \"sfp-external\""},
        {R"({"modules": [{"port": 52, "type": "sfp"}]})",
         "modules[0]: port 52 is a QSFP cage: its module is \"qsfp\""},
        {R"({"modules": [{"port": 5, "eeprom": "03", "pages": {"3": "00"}}]})",
         "port 5 is an SFP+ cage: its module has no upper pages at 0x50"},
        {R"({"modules": [{"port": 52, "eeprom": "11", "dom": "00"}]})",
         "port 52 is a QSFP cage: its module has no diagnostics page at 0x51"},
    };
    // Refused on new chassis of their own, so the modules set above play no part.
    for (const auto &r : refused)
        expect_refused(Model::a, r.scenario, r.message);
}

TEST_F(ModelATest, ModuleBusOfARemovedCpldAnswersNothing)
{
    ASSERT_EQ(writeb(2, 0x32, 0x0A, 0xFB), 0); // port 50 selected
    EXPECT_EQ(readb(5, 0x50, 0), 0x11);
    // This CPLD holds the select registers of both module buses, so buses 4 and 5 both fall silent
    // although the modules are still in their cages.
    chassis->remove_device(2, 0x32);
    EXPECT_EQ(readb(5, 0x50, 0), -ENXIO);
    EXPECT_EQ(readb(4, 0x50, 0), -ENXIO);
    // Must not throw although a device it may want to update is gone. A unit change, in contrast,
    // cannot be carried out and is refused.
    chassis->clear_faults();
    EXPECT_THROW(chassis->set_psu(1, UnitState::removed), SimError);
}

// A value outside what it stands for is a scenario error that names its key;
// nothing is cut, wrapped or ignored.
TEST(Scenarios, BadValuesAreRefusedNamingTheirKey)
{
    // 600 digits without blanks for 300 bytes, more than the 256 that an EEPROM or a module page
    // holds.
    std::string hex300;
    for (int i = 0; i < 300; ++i)
        hex300 += "ab";
    struct Case {
        Model model;
        std::string scenario;
        const char *message; // part of the error
    };
    // Many rows lie just past a limit: 1024 for 0..1023, 256 for a byte, 17 characters for 16,
    // offset 250 plus 7 bytes for 256. Others would look valid if cut: 4294967298 is 2^32 + 2 and
    // would become bus 2, and 0x163 would become 0x63. The 258 digits taken from hex300 make 129
    // bytes, one more than half a page.
    const Case cases[] = {
        {Model::bare, "{", "not valid JSON"},
        {Model::bare, "[1, 2]", "scenario: a scenario is a JSON object"},
        {Model::bare, R"({"device": []})", "scenario: unknown key \"device\""},
        {Model::bare, R"({"buses": [1024]})", "buses[0]: 1024 is out of range 0..1023"},
        {Model::bare, R"({"buses": [-1]})", "buses[0]: -1 is out of range 0..1023"},
        {Model::bare, R"({"remove_buses": [4294967298]})", "remove_buses[0]: 4294967298 is out"},
        {Model::bare, R"({"devices": [{"bus": 2, "address": "0x5g", "type": "eeprom"}]})",
         "devices[0].address: \"0x5g\" is not a number"},
        {Model::bare, R"({"devices": [{"bus": 2, "address": 80, "type": "flux"}]})",
         "devices[0].type: unknown device type \"flux\""},
        {Model::bare, R"({"devices": [{"bus": 2, "address": 80, "type": "eeprom", "sise": 9}]})",
         "devices[0]: unknown key \"sise\""},
        {Model::bare, R"({"devices": [{"bus": 2, "address": 80, "type": "eeprom", "size": 1024}]})",
         "devices[0].size: 1024 is out of range 1..256"},
        {Model::bare,
         R"({"devices": [{"bus": 2, "address": 80, "type": "eeprom", "address_bytes": 2,
                           "size": 4000000000}]})",
         "devices[0].size: 4000000000 is out of range 1..65536"},
        {Model::bare, R"({"devices": [{"bus": 2, "address": 80, "type": "eeprom", "size": 1e3}]})",
         "devices[0].size: expected a whole number"},
        {Model::bare,
         R"({"devices": [{"bus": 2, "address": 80, "type": "eeprom", "contents": ")" + hex300 +
             R"("}]})",
         "devices[0].contents: 300 bytes from offset 0 do not fit an EEPROM of 256 bytes"},
        {Model::bare,
         R"({"devices": [{"bus": 2, "address": 80, "type": "eeprom", "offset": 250,
                           "contents": "00 11 22 33 44 55 66"}]})",
         "devices[0].contents: 7 bytes from offset 250 do not fit"},
        {Model::bare,
         R"({"devices": [{"bus": 2, "address": 80, "type": "cpld", "registers": {"0x100": 1}}]})",
         "devices[0].registers.0x100: 256 is out of range 0..255"},
        {Model::bare,
         R"({"devices": [{"bus": 2, "address": 80, "type": "cpld", "registers": {"7": "0x163"}}]})",
         "devices[0].registers.7: 355 is out of range 0..255"},
        {Model::bare,
         R"({"devices": [{"bus": 3, "address": "0x70", "type": "pca9548",
                           "channels": {"8": [{"address": "0x51", "type": "eeprom"}]}}]})",
         "devices[0].channels.8: 8 is out of range 0..7"},
        {Model::a, R"({"registers": [{"bus": 2, "address": "0x32", "register": 7, "value": 256}]})",
         "registers[0].value: 256 is out of range 0..255"},
        {Model::bare, R"({"faults": [{"type": "melt", "bus": 2, "address": 80}]})",
         "faults[0].type: unknown fault type \"melt\""},
        {Model::bare, R"({"faults": [{"type": "fail", "bus": 7, "address": 80}]})",
         "faults[0].bus: no bus 7 on the chassis"},
        {Model::a, R"({"faults": [{"type": "fail", "bus": 2, "address": 80, "count": 0}]})",
         "faults[0].count: 0 is out of range"},
        {Model::a, R"({"faults": [{"type": "fail", "bus": 2, "address": 80, "errno": "EWHAT"}]})",
         "faults[0].errno: \"EWHAT\" is not a number"},
        {Model::a,
         R"({"faults": [{"type": "block-count", "bus": 2, "address": 80, "count": 256}]})",
         "faults[0].count: 256 is out of range -1..255"},
        {Model::bare, R"({"sysfs": {"/sys/../../etc/x": "1"}})", "sysfs./sys/../../etc/x"},
        {Model::bare, R"({"sysfs": {"/sys/a": 1}})", "sysfs./sys/a: expected a string"},
        {Model::a, R"({"units": {"trays": {"0": "removed"}}})",
         "units.trays.0: 0 is out of range 1..3"},
        {Model::a, R"({"units": {"trays": {"4": "removed"}}})",
         "units.trays.4: 4 is out of range 1..3"},
        {Model::a, R"({"units": {"fan_trays": {"3": "removed"}}})",
         "units.fan_trays.3: 3 is out of range 0..2"},
        {Model::a, R"({"units": {"trays": {"2": "removed"}, "fan_trays": {"1": "removed"}}})",
         "units.fan_trays: give the trays as \"trays\" (1 to 3, as the fans name them) or as "
         "the older \"fan_trays\" (counted from 0), not both"},
        {Model::a, R"({"units": {"psus": {"1": "melted"}}})", "units.psus.1: unit state must be"},
        {Model::a, R"({"units": {"modules": {"54": "present"}}})", "units.modules.54: no port 54"},
        {Model::a, R"({"modules": [{"port": 5, "type": "cfp"}]})",
         "modules[0].type: module type is \"sfp\", \"sfp-external\", \"qsfp\", \"qsfp-flat\", "
         "\"cmis\" or \"cmis-flat\", not \"cfp\""},
        {Model::a, R"({"modules": [{"port": 5, "eeprom": "03", "pages": {"0": "00"}}]})",
         "modules[0].pages.0: 0 is out of range 1..255"},
        {Model::a, R"({"modules": [{"port": 5, "type": "qsfp", "pages": {"3": "00"}}]})",
         "modules[0].pages: \"pages\" go with an \"eeprom\""},
        {Model::a,
         R"({"modules": [{"port": 50, "eeprom": "11", "pages": {"3": ")" + hex300.substr(0, 258) +
             R"("}}]})",
         "modules[0].pages.3: 129 bytes: the upper half of a page holds 128"},
        {Model::a, R"({"modules": [{"port": 5, "serial": "12345678901234567"}]})",
         "modules[0].serial: a module's serial number has 16 characters at most"},
        {Model::a, R"({"modules": [{"port": 5, "eeprom": ")" + hex300 + R"("}]})",
         "modules[0].eeprom: 300 bytes: a module page holds 256"},
        {Model::b, R"({"temperatures": {"1": 300000}})",
         "temperatures.1: thermal sensor 1 reads a byte register in whole degrees"},
        {Model::a, R"({"temperatures": {"2": -200000}})",
         "temperatures.2: thermal sensor 2 reads a TMP75's register"},
        {Model::a, R"({"temperatures": {"9": 1000}})", "temperatures.9: the model has no"},
        {Model::a, R"({"temperatures": {"4": 3000000000}})", "temperatures.4: 3000000000 is out"},
        {Model::a, R"({"switch_temperature": "hot"})",
         "switch_temperature: \"hot\" is not a number"},
    };
    for (const Case &c : cases)
        expect_refused(c.model, c.scenario, c.message);
}

// A scenario read without a chassis: every value checked, what depends on
// the chassis left to applying it.
TEST(Scenarios, CheckedWithoutAChassis)
{
    // Bus 7, the tray and sensor 9 may or may not exist, depending on the chassis, so they pass
    // here. The fault with a count of 0 below is wrong on any chassis.
    EXPECT_NO_THROW(check_scenario(R"({"devices": [{"bus": 2, "address": 80, "type": "eeprom"}],
        "faults": [{"type": "wrong-value", "bus": 7, "address": 80}],
        "units": {"fan_trays": {"1": "removed"}}, "temperatures": {"9": 1000}})"));
    try {
        check_scenario(R"({"faults": [{"type": "fail", "bus": 2, "address": 80, "count": 0}]})");
        ADD_FAILURE() << "accepted";
    } catch (const SimError &e) {
        EXPECT_NE(std::string(e.what()).find("faults[0].count: 0 is out of range"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_THROW(check_scenario("{"), SimError);
    // Applied, the chassis refuses what it does not have, under the entry's key.
    expect_refused(Model::bare, R"({"faults": [{"type": "wrong-value", "bus": 7, "address": 80}]})",
                   "faults[0].bus: no bus 7 on the chassis");
    // The expected text stops after the key: the reason given behind it is left open.
    expect_refused(Model::bare, R"({"units": {"fan_trays": {"1": "removed"}}})",
                   "units.fan_trays.1: ");
}

TEST_F(BareChassisTest, DeepNestingIsRefusedBeforeAnythingWalksIt)
{
    // One hundred thousand nested arrays. Code that walked them by recursion could run out of
    // stack, so the depth has to be checked before that.
    std::string arrays =
        R"({"devices": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_THROW(
        {
            try {
                apply_scenario(*chassis, arrays);
            } catch (const SimError &e) {
                EXPECT_NE(std::string(e.what()).find("nest deeper than 64 levels"),
                          std::string::npos)
                    << e.what();
                // Thrown on so that EXPECT_THROW sees it. The inner catch checks the text and the
                // outer macro the type.
                throw;
            }
        },
        SimError);
    // Sixty-four levels are read (the object and 63 arrays in it: then the
    // array where a device belongs is what is wrong), sixty-five are not.
    const auto nested = [](int n) {
        // The object is the first level, so n - 1 arrays make n levels in all.
        return R"({"devices": )" + std::string(n - 1, '[') + std::string(n - 1, ']') + "}";
    };
    // Turns the outcome into a string, so one comparison covers both whether a scenario was
    // refused and why.
    const auto why = [](const std::string &scenario) {
        try {
            check_scenario(scenario);
        } catch (const SimError &e) {
            return std::string(e.what());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(why(nested(64)), "devices[0]: missing \"bus\"");
    EXPECT_EQ(why(nested(65)), "scenario: arrays and objects nest deeper than 64 levels");
    // A key given twice is refused, named with the path of its object: a
    // later value would silently replace the earlier one.
    EXPECT_EQ(why(R"({"buses": [1024], "buses": [5]})"),
              "scenario: the key \"buses\" is given twice");
    EXPECT_EQ(why(R"({"devices": [{"bus": 2, "address": "0x50", "type": "eeprom"},)"
                  R"( {"bus": 2, "bus": 3}]})"),
              "devices[1]: the key \"bus\" is given twice");
    EXPECT_EQ(why(R"({"units": {"psus": {"1": "failed", "1": "present"}}})"),
              "units.psus: the key \"1\" is given twice");
    // Numbers beyond what JSON's reader holds, or beyond a whole number.
    EXPECT_NE(why(R"({"buses": [1e400]})").find("scenario is not valid JSON"), std::string::npos);
    // Thirty digits do not fit a 64-bit integer. The number is still valid JSON, so the message is
    // about the key and not about the syntax.
    EXPECT_EQ(why(R"({"buses": [123456789012345678901234567890]})"),
              "buses[0]: expected a whole number or a \"0x..\" string");
    // Multiplexers behind multiplexers: eight levels are fine, nine are not.
    auto muxes = [](int levels) {
        // Built from the inside out: it starts with the EEPROM, and each turn wraps what exists so
        // far in one more multiplexer on channel 0.
        std::string s = R"({"address": "0x51", "type": "eeprom"})";
        for (int i = 0; i < levels; ++i)
            s = R"({"address": "0x70", "type": "pca9548", "channels": {"0": [)" + s + "]}}";
        // The bus belongs to the outermost entry alone. The closing brace is taken off, and the
        // key is added with a new one.
        return s.substr(0, s.size() - 1) + R"(, "bus": 3})";
    };
    EXPECT_NO_THROW(apply_scenario(*chassis, R"({"devices": [)" + muxes(8) + "]}"));
    // Each multiplexer adds three levels of JSON, so nine of them come to 30 with the EEPROM and
    // the outer list. That is well under 64, and the refusal comes from the limit on multiplexers.
    EXPECT_THROW(apply_scenario(*chassis, R"({"devices": [)" + muxes(9) + "]}"), SimError);
}

TEST(MuxModel, ChannelsAndNestingHaveTheirLimits)
{
    Mux mux(Mux::Chip::pca9548);
    // The chip has the channels 0 to 7, so these are the first numbers outside on either side.
    EXPECT_THROW(mux.attach(8, 0x50, std::make_shared<Eeprom>(256, 1)), SimError);
    EXPECT_THROW(mux.attach(-1, 0x50, std::make_shared<Eeprom>(256, 1)), SimError);
    // Two multiplexers behind each other in a loop: looking through ends.
    auto a = std::make_shared<Mux>(Mux::Chip::pca9548);
    auto b = std::make_shared<Mux>(Mux::Chip::pca9548);
    a->attach(0, 0x71, b);
    b->attach(0, 0x70, a);
    // Channel 0 is opened on both, otherwise the lookup would stop at the first closed channel and
    // never enter the loop.
    a->set_control(0x01);
    b->set_control(0x01);
    // No device has address 0x55, so the search cannot end early by a hit. It has to give up by
    // itself and return null.
    EXPECT_EQ(a->lookup(0x55), nullptr);
    b->detach(0, 0x70); // the loop holds both otherwise
}

} // namespace
} // namespace vexa::sim
