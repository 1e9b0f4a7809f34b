// Model A ("x86-64-tarn-m71-q5-r0"): 48 SFP+ and 6 QSFP ports, three CPLDs,
// the system EEPROM and a TMP75 on bus 2, fan controllers and board sensors
// on bus 3 behind kernel drivers, optical modules on buses 4 and 5, power
// supplies on bus 6.
#include "models/layout.hpp"

namespace vexa::sim::layout
{

namespace
{

constexpr int buses[] = {2, 3, 4, 5, 6};

constexpr Register system_cpld[] = {
    {0x00, 0x12, 0xFF}, // board revision: version 2
    {0x02, 0xFF},       // power enable 1
    {0x03, 0xFF},       // power enable 2
    {0x04, 0xFF, 0xFF}, // power status 1: all good
    {0x05, 0xFF, 0xFF}, // power status 2
    {0x06, 0x00, 0xFF}, // thermal sensor
};

constexpr Register master_cpld[] = {
    {0x01, 0x21, 0xFF},       // board revision: version 1
    {0x03, 0x00, 0xFF},       // power-supply status: both present, power good
    {0x05, 0x00, 0xFF},       // power status
    {0x07, 0x62},             // LEDs: master green, health green, power green, locator off
    {0x08, 0x15, 0xC0},       // fan-tray LEDs green; trays 0 and 1 present (bits 6, 7)
    {0x09, 0x10, 0x01},       // fan LED green; tray 2 present (bit 0)
    {0x0A, 0x3F},             // QSFP mode: no module selected
    {0x0B, 0x00},             // QSFP low-power mode: none
    {0x0C, 0xFF, 0xFF},       // QSFP presence (1: absent)
    {0x0D, 0x3F},             // QSFP reset: all out of reset (0 holds a module in reset)
    {0x0E, 0x00, 0x00, 0xFF}, // QSFP interrupt status, latched
    {0x11, 0x00},             // SFP I2C mux: no SFP+ module on bus 4
};

constexpr Register slave_cpld[] = {
    {0x00, 0x03, 0xFF},                                         // board revision: version 3
    {0x02, 0xFF, 0xFF}, {0x03, 0xFF, 0xFF}, {0x04, 0xFF, 0xFF}, // SFP absent 1..24
    {0x05, 0xFF, 0xFF}, {0x06, 0xFF, 0xFF}, {0x07, 0xFF, 0xFF}, // SFP absent 25..48
    {0x0E, 0x00, 0xFF}, {0x0F, 0x00, 0xFF}, {0x10, 0x00, 0xFF}, // SFP RX loss 1..24
    {0x11, 0x00, 0xFF}, {0x12, 0x00, 0xFF}, {0x13, 0x00, 0xFF}, // SFP RX loss 25..48
    {0x14, 0x00, 0xFF}, {0x15, 0x00, 0xFF}, {0x16, 0x00, 0xFF}, // SFP TX fault 1..24
    {0x17, 0x00, 0xFF}, {0x18, 0x00, 0xFF}, {0x19, 0x00, 0xFF}, // SFP TX fault 25..48
};

constexpr Cpld cplds[] = {
    {0x31, "system", system_cpld},
    {0x32, "master", master_cpld},
    {0x33, "slave", slave_cpld},
};

constexpr Psu psus[] = {
    {},
    {0x59, 0x51, 0x80, 0x40, FruFormat::fixed, 1},   // PSU-1
    {0x58, 0x50, 0x08, 0x04, FruFormat::tlvinfo, 0}, // PSU-2
};

constexpr uint16_t kernel_addresses[] = {0x29, 0x2A, 0x4C, 0x4D, 0x4E, 0x51, 0x52, 0x53};

constexpr Fan fans[] = {
    {},
    {"3-002a", "fan1"}, // tray 0, left
    {"3-002a", "fan2"}, // tray 0, right
    {"3-0029", "fan3"}, // tray 1, left
    {"3-0029", "fan4"}, // tray 1, right
    {"3-0029", "fan1"}, // tray 2, left
    {"3-0029", "fan2"}, // tray 2, right
};

constexpr FanTray trays[] = {
    {1, 2, 0x08, 0x40, "3-0053", FruFormat::fixed, 1},
    {3, 2, 0x08, 0x80, "3-0052", FruFormat::tlvinfo, 1},
    {5, 2, 0x09, 0x01, "3-0051", FruFormat::fixed, 2},
};

constexpr Thermal thermals[] = {
    {},
    {Source::coretemp, "/sys/devices/platform/coretemp.0/temp3_input",
     "/sys/devices/platform/coretemp.0/temp2_input", 0, 43000}, // CPU core
    {Source::tmp75, nullptr, nullptr, 0, 28000},                // CPU (external)
    {Source::switch_asic, nullptr, nullptr, 0, 34000},          // switch (internal)
    {Source::board_file, "/sys/bus/i2c/devices/3-004c/temp1_input", nullptr, 0, 36000},
    {Source::board_file, "/sys/bus/i2c/devices/3-004d/temp1_input", nullptr, 0, 31000},
    {Source::board_file, "/sys/bus/i2c/devices/3-004e/temp1_input", nullptr, 0, 29000},
    {Source::none, nullptr, nullptr, 0, 0}, // PSU 1
    {Source::none, nullptr, nullptr, 0, 0}, // PSU 2
};

constexpr SysfsFile files[] = {
    {"/sys/devices/platform/coretemp.0/temp1_input", "45000\n"},
    {"/sys/devices/platform/coretemp.0/temp1_label", "Package id 0\n"},
    {"/sys/devices/platform/coretemp.0/temp2_label", "Core 0\n"},
    {"/sys/devices/platform/coretemp.0/temp3_label", "Core 1\n"},
    {"/sys/bus/i2c/devices/3-004c/name", "lm75\n"},
    {"/sys/bus/i2c/devices/3-004d/name", "lm75\n"},
    {"/sys/bus/i2c/devices/3-004e/name", "lm75\n"},
};

constexpr PortGroup port_groups[] = {
    // SFP+ 0..47 on bus 4 behind the mux that master register 0x11 steers.
    {0, 48, ModuleType::sfp, 4, 0x33, Selection::mux_value, 0x32, 0x11, 0x02, -1, -1, 0x08, 0x0E,
     0x14},
    // QSFP 48..53 on bus 5, each answering while its bit of master 0x0A is 0.
    {48, 6, ModuleType::qsfp, 5, 0x32, Selection::select_bit, 0x32, 0x0A, 0x0C, 0x0D, 0x0B, -1, -1,
     -1},
};

constexpr int modules[] = {0, 1, 2, 3, 8, 17, 30, 46, 47, 48, 50, 53};

} // namespace

const Model model_a = {
    "TARN-M71-Q5",
    "M71Q5A26140001",
    "FT-M71F2B",
    "PS-650AC-F",
    buses,
    2,
    cplds,
    0x53,
    0x32,
    0x03,
    SensorChip::tmp75,
    0x4D,
    {},
    6,
    psus,
    3,
    kernel_addresses,
    "/sys/bus/i2c/devices",
    fans,
    trays,
    thermals,
    files,
    54,
    port_groups,
    modules,
};

} // namespace vexa::sim::layout
