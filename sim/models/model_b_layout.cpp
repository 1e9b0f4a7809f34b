// Model B ("x86-64-tarn-m73-q6-r0"): 32 QSFP ports, three CPLDs, the system
// EEPROM and the board's sensor chip on bus 10, power supplies on bus 2, fan
// controllers and board sensors on bus 11 behind kernel drivers, optical
// modules on buses 12 and 13.
#include "models/layout.hpp"

namespace vexa::sim::layout
{

namespace
{

constexpr int buses[] = {2, 10, 11, 12, 13};

constexpr Register system_cpld[] = {
    {0x00, 0x12, 0xFF}, // board revision: version 2
    {0x04, 0x00, 0xFF},
    {0x05, 0x00, 0xFF},
    {0x06, 0x00, 0xFF},
};

constexpr Register master_cpld[] = {
    {0x01, 0x21, 0xFF}, // board revision: version 1
    {0x03, 0x00, 0xFF}, // power-supply status: both present, power good
    {0x07, 0x25},       // LEDs: system green, power green, master lit, locate off
    {0x08, 0x15, 0xC0}, // fan-tray LEDs green; trays 0 and 1 present (bits 6, 7)
    {0x09, 0x10, 0x01}, // fan LED green; tray 2 present (bit 0)
    {0x0A, 0xFF},       // QSFP mode 17..24: none selected
    {0x0B, 0xFF},       // QSFP mode 25..32: none selected
    {0x0C, 0x00},       // QSFP low-power mode 17..24
    {0x0D, 0x00},       // QSFP low-power mode 25..32
    {0x0E, 0xFF, 0xFF}, // QSFP presence 17..24 (1: absent)
    {0x0F, 0xFF, 0xFF}, // QSFP presence 25..32
    {0x10, 0xFF},       // QSFP reset 17..24: out of reset (0 holds a module in reset)
    {0x11, 0xFF},       // QSFP reset 25..32
};

constexpr Register slave_cpld[] = {
    {0x00, 0xFF},       // QSFP mode 1..8: none selected
    {0x01, 0xFF},       // QSFP mode 9..16
    {0x02, 0x00},       // QSFP low-power mode 1..8
    {0x03, 0x00},       // QSFP low-power mode 9..16
    {0x04, 0xFF, 0xFF}, // QSFP presence 1..8 (1: absent)
    {0x05, 0xFF, 0xFF}, // QSFP presence 9..16
    {0x06, 0xFF},       // QSFP reset 1..8: out of reset
    {0x07, 0xFF},       // QSFP reset 9..16
    {0x08, 0xFF},       // QSFP interrupt 1..8
    {0x09, 0xFF},       // QSFP interrupt 9..16
    {0x0A, 0x03, 0xFF}, // board revision: version 3
};

constexpr Cpld cplds[] = {
    {0x31, "system", system_cpld},
    {0x32, "master", master_cpld},
    {0x33, "slave", slave_cpld},
};

// The sensor chip's check registers, read after each temperature register.
constexpr Register sensor_chip[] = {{0x10, 0x00}, {0x24, 0x00}, {0x29, 0x00}};

constexpr Psu psus[] = {
    {},
    {0x59, 0x51, 0x80, 0x40, FruFormat::fixed, 1},   // PSU-1
    {0x58, 0x50, 0x08, 0x04, FruFormat::tlvinfo, 0}, // PSU-2
};

constexpr uint16_t kernel_addresses[] = {0x29, 0x2A, 0x4C, 0x4D, 0x4E, 0x51, 0x52, 0x53};

constexpr Fan fans[] = {
    {},
    {"11-002a", "fan1"},
    {"11-002a", "fan2"},
    {"11-0029", "fan3"},
    {"11-0029", "fan4"},
    {"11-0029", "fan1"},
    {"11-0029", "fan2"},
};

constexpr FanTray trays[] = {
    {1, 2, 0x08, 0x40, "11-0053", FruFormat::fixed, 1},
    {3, 2, 0x08, 0x80, "11-0052", FruFormat::tlvinfo, 1},
    {5, 2, 0x09, 0x01, "11-0051", FruFormat::fixed, 2},
};

#define HWMON "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/"

constexpr Thermal thermals[] = {
    {},
    {Source::sensor_chip, nullptr, nullptr, 0x01, 40000},                 // CPU0
    {Source::sensor_chip, nullptr, nullptr, 0x23, 42000},                 // CPU1
    {Source::sensor_chip, nullptr, nullptr, 0x00, 38000},                 // CPU2
    {Source::switch_asic, nullptr, nullptr, 0, 35000},                    // switch (internal)
    {Source::board_file, HWMON "11-004c/temp1_input", nullptr, 0, 36000}, // switch (external)
    {Source::board_file, HWMON "11-004e/temp1_input", nullptr, 0, 27000}, // ambient
    {Source::board_file, HWMON "11-004d/temp1_input", nullptr, 0, 33000}, // NIC
    {Source::none, nullptr, nullptr, 0, 0},                               // PSU 1
    {Source::none, nullptr, nullptr, 0, 0},                               // PSU 2
};

constexpr SysfsFile files[] = {
    {HWMON "11-004c/name", "lm75\n"},
    {HWMON "11-004d/name", "lm75\n"},
    {HWMON "11-004e/name", "lm75\n"},
};

constexpr PortGroup port_groups[] = {
    // QSFP 0..15 on bus 12, signals in the slave CPLD; 16..31 on bus 13, in the
    // master CPLD. A module answers while its bit of the select register is 0.
    {0, 8, ModuleType::qsfp, 12, 0x33, Selection::select_bit, 0x33, 0x00, 0x04, 0x06, 0x02, -1, -1,
     -1},
    {8, 8, ModuleType::qsfp, 12, 0x33, Selection::select_bit, 0x33, 0x01, 0x05, 0x07, 0x03, -1, -1,
     -1},
    {16, 8, ModuleType::qsfp, 13, 0x32, Selection::select_bit, 0x32, 0x0A, 0x0E, 0x10, 0x0C, -1, -1,
     -1},
    {24, 8, ModuleType::qsfp, 13, 0x32, Selection::select_bit, 0x32, 0x0B, 0x0F, 0x11, 0x0D, -1, -1,
     -1},
};

constexpr int modules[] = {0, 1, 3, 10, 20, 31};

} // namespace

const Model model_b = {
    "TARN-M73-Q6",
    "M73Q6B26140001",
    "FT-M73F2B",
    "PS-650AC-F",
    buses,
    10,
    cplds,
    0x53,
    0x32,
    0x03,
    SensorChip::byte_registers,
    0x4D,
    sensor_chip,
    2,
    psus,
    11,
    kernel_addresses,
    "/sys/bus/i2c/devices",
    fans,
    trays,
    thermals,
    files,
    32,
    port_groups,
    modules,
};

} // namespace vexa::sim::layout
