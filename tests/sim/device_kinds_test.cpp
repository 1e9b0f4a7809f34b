// Device kinds by one vocabulary: a scenario names a device as a dump does
// (the older scenario names still read), a dump of the simulator's parts is
// what vexa-platform dump writes of them, and what a dump holds is what is
// read back from a chassis it is replayed on.
#include "build_paths.hpp"
#include "sim/dump.hpp"
#include "sim/scenario.hpp"
#include "sim/testing.hpp"

extern "C" {
#include <i2c/smbus.h>
}
#include <linux/i2c-dev.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <string>

namespace vexa::sim
{

void PrintTo(Model m, std::ostream *os)
{
    *os << (m == Model::a ? "model A" : m == Model::b ? "model B" : "bare");
}

namespace
{

using nlohmann::json;

std::string refusal(Chassis &chassis, const std::string &scenario)
{
    try {
        apply_scenario(chassis, scenario);
    } catch (const SimError &e) {
        return e.what();
    }
    return "accepted";
}

std::string dump_refusal(const std::string &text)
{
    try {
        DumpState::parse(text);
    } catch (const SimError &e) {
        return e.what();
    }
    return "accepted";
}

// Every kind by its name and by the name older scenarios gave it.
TEST_F(BareChassisTest, ScenarioNamesADeviceAsADumpDoesOrByItsOlderName)
{
    const struct {
        const char *type, *kind;
    } rows[] = {
        {"eeprom", "eeprom"},
        {"cpld", "cpld"},
        {"registers", "cpld"},
        {"sensor-chip", "sensor-chip"},
        {"multi-temp", "sensor-chip"},
        {"tmp75", "tmp75"},
        {"pmbus", "pmbus"},
        {"pmbus-psu", "pmbus"},
        {"pca9547", "pca9547"},
        {"pca9548", "pca9548"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.type);
        apply_scenario(*chassis,
                       std::string(R"({"devices": [{"bus": 2, "address": "0x40", "type": ")") +
                           r.type + "\"}]}");
        std::shared_ptr<Device> device = chassis->find_device(2, 0x40);
        ASSERT_NE(device, nullptr);
        EXPECT_EQ(device->type(), r.kind);
        chassis->remove_device(2, 0x40);
    }
    EXPECT_NE(refusal(*chassis, R"({"devices": [{"bus": 2, "address": 80, "type": "flux"}]})")
                  .find("devices[0].type: unknown device type \"flux\" (known: eeprom, cpld, "
                        "sensor-chip, tmp75, pmbus, pca9547, pca9548)"),
              std::string::npos);
}

// The supply a dump names "pmbus" is a scenario's device too: its fan runs
// at the 40 % duty it starts with, 7200 of 18000 RPM, which READ_FAN_SPEED_1
// (0x90) reports as 1800 x 2^2: exponent 2 in bits 15..11, mantissa 0x708.
TEST_F(BareChassisTest, ScenarioTakesTheSupplyByItsDumpName)
{
    apply_scenario(*chassis, R"({"devices":[{"bus":2,"address":"0x59","type":"pmbus"}]})");
    const int fd = ::open("/dev/i2c-2", O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ioctl(fd, I2C_SLAVE, 0x59UL), 0);
    ASSERT_EQ(::ioctl(fd, I2C_PEC, 1UL), 0);
    EXPECT_EQ(i2c_smbus_read_word_data(fd, 0x90), 0x1708);
    ::close(fd);
    const auto log = chassis->transactions(2, 0x59);
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, Kind::word_data_read);
    EXPECT_EQ(log[0].reg, 0x90);
    EXPECT_EQ(log[0].data, (std::vector<uint8_t>{0x08, 0x17}));
}

// A dump reads the same names; a name that is no kind, or a kind that a
// dump does not record, is refused under its key.
TEST(DumpKinds, ReadByTheirNamesAndRefusedUnderTheirKey)
{
    const std::string head =
        R"({"schema_version": 1, "platform": {"name": "x86-64-tarn-m71-q5-r0"}, "raw": {"i2c": [)";
    const auto entry = [&](const std::string &device, const std::string &state) {
        return head + R"({"bus": 6, "address": "0x59", "device": ")" + device + "\"" + state +
               "}]}}";
    };
    const std::string pmbus_state = R"(, "fan_speed_word": "0x1708", "fan_command": "0x0028")";
    for (const char *name : {"pmbus", "pmbus-psu"}) {
        SCOPED_TRACE(name);
        const DumpState dump = DumpState::parse(entry(name, pmbus_state));
        ASSERT_EQ(dump.devices().size(), 1u);
        EXPECT_EQ(dump.devices()[0].device, "pmbus");
        EXPECT_EQ(dump.devices()[0].fan_speed_word, 0x1708);
    }
    const std::string known = "(known: eeprom, cpld, sensor-chip, tmp75, pmbus)";
    EXPECT_NE(dump_refusal(entry("flux", pmbus_state))
                  .find("raw.i2c[0].device: unknown device \"flux\" " + known),
              std::string::npos);
    EXPECT_NE(dump_refusal(entry("pca9548", "")).find("unknown device \"pca9548\" " + known),
              std::string::npos);
    EXPECT_NE(dump_refusal(entry("pmbus", R"(, "registers": {})"))
                  .find("raw.i2c[0]: unknown key \"registers\""),
              std::string::npos);
}

// ---- what vexa-platform dump writes

class DumpOfTheParts : public BothModelsTest
{
  protected:
    // The state of every part the simulator can write an entry for, on the
    // model's buses, by bus and address.
    std::map<std::pair<int, int>, json> written() const
    {
        std::map<std::pair<int, int>, json> entries;
        for (int bus : {chassis->cpld_bus(), GetParam() == Model::a ? 6 : 2})
            for (uint16_t address = 0; address < 0x80; ++address)
                if (chassis->find_device(bus, address) != nullptr)
                    try {
                        entries[{bus, address}] = json::parse(dump_device(*chassis, bus, address));
                    } catch (const SimError &) {
                        // a kind that dumps do not record
                    }
        return entries;
    }

    json host_dump() const
    {
        const std::string command = std::string(sim_test::build::vexa_platform) + " --model " +
                                    (GetParam() == Model::a ? "a" : "b") + " dump -";
        std::string out;
        if (FILE *p = ::popen(command.c_str(), "r")) {
            char buf[4096];
            std::size_t n;
            while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
                out.append(buf, n);
            EXPECT_EQ(::pclose(p), 0) << command;
        }
        return json::parse(out);
    }
};

// The host program writes each part as the simulator's registry writes it
// (it reads fewer registers of a register file), and a chassis the dump is
// replayed on reads back what it wrote. The parts are set apart from the
// model's defaults first, so that nothing passes by being the default.
TEST_P(DumpOfTheParts, HostWritesWhatTheSimulatorReadsBack)
{
    chassis->master_cpld().set(0x07, 0x5A);
    const uint8_t tail[] = {0xDE, 0xAD, 0xBE, 0xEF};
    chassis->system_eeprom().set_contents(tail, 252);
    chassis->psu_pmbus(1).set_fan_rpm(5000);
    chassis->set_temperature(GetParam() == Model::a ? 2 : 1, 45000);
    const auto before = written();
    const json dump = host_dump();

    const auto replayed_chassis = Chassis::make(GetParam());
    apply_dump(*replayed_chassis, DumpState::parse(dump.dump()));
    int compared = 0;
    for (const json &host : dump["raw"]["i2c"]) {
        const int bus = host["bus"].get<int>();
        const int address = std::stoi(host["address"].get<std::string>(), nullptr, 16);
        SCOPED_TRACE(host.dump());
        ASSERT_FALSE(host.contains("error"));
        ASSERT_EQ(before.count({bus, address}), 1u);
        const json replayed = json::parse(dump_device(*replayed_chassis, bus, address));
        for (const json *sim : {&before.at({bus, address}), &replayed}) {
            EXPECT_EQ((*sim)["device"], host["device"]);
            EXPECT_EQ((*sim)["address"], host["address"]);
            for (const auto &[member, value] : host.items()) {
                if (member == "name")
                    continue;
                if (member != "registers") {
                    EXPECT_EQ((*sim)[member], value) << member;
                    continue;
                }
                for (const auto &[reg, byte] : value.items())
                    EXPECT_EQ((*sim)["registers"][reg], byte) << "register " << reg;
            }
        }
        ++compared;
    }
    // CPLDs, the system EEPROM, the board sensor, and each supply's PMBus
    // part and FRU EEPROM.
    EXPECT_EQ(compared, 3 + 1 + 1 + 2 * 2);
}

INSTANTIATE_TEST_SUITE_P(Models, DumpOfTheParts, ::testing::Values(Model::a, Model::b),
                         [](const auto &p) { return p.param == Model::a ? "A" : "B"; });

} // namespace
} // namespace vexa::sim
