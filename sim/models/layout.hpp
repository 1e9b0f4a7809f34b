// The layout of a switch model, as the hardware description gives it: one
// row per object, row 0 empty where objects are numbered from 1. The model
// builder (model_builder.cpp) makes a chassis from it; the unit setters
// (units.cpp, optical_modules.cpp) find the units' signals in it. Written from
// the hardware, not from the drivers' tables: the simulator is their oracle.
// Each model's layout is a file of its own (model_a_layout.cpp, ...), named
// by its row in the table of models (models.hpp).
#pragma once

#include "sim/chassis.hpp"

#include <cstdint>
#include <span>

namespace vexa::sim::layout
{

// A CPLD register at power-up: its value, the bits that software cannot
// write (status inputs) and the bits that a written 1 clears (latched status).
struct Register {
    uint8_t reg;
    uint8_t value;
    uint8_t read_only = 0;
    uint8_t write_one_to_clear = 0;
};

struct Cpld {
    uint16_t address;
    const char *name;
    std::span<const Register> registers;
};

// A chassis fan: the fan controller's sysfs device and the prefix of its
// attributes (fanN_input, fanN_target, fanN_alarm).
struct Fan {
    const char *device;
    const char *attribute;
};

enum class FruFormat { none, fixed, tlvinfo };

// A fan tray, indexed from 0: its fans, its presence bit in the master CPLD
// (set: tray absent) and the sysfs device of its FRU EEPROM.
struct FanTray {
    int first_fan;
    int fans;
    uint8_t presence_reg;
    uint8_t presence_bit;
    const char *fru_device;
    FruFormat fru;
    uint8_t fan_type; // airflow type in the FRU
};

// A power supply: PMBus and FRU EEPROM addresses on the supply bus, its
// bits of the master CPLD's power-supply status register (set: absent,
// power not good) and its FRU.
struct Psu {
    uint16_t pmbus;
    uint16_t fru;
    uint8_t absent_bit;
    uint8_t bad_bit;
    FruFormat fru_format;
    uint8_t psu_type;
};

// Where a thermal sensor's temperature comes from.
enum class Source {
    none,
    coretemp,    // the hotter of two CPU core files (the other reads 2 degrees less)
    tmp75,       // temperature register of a TMP75 on the CPLD bus
    sensor_chip, // a byte register in whole degrees of the board's sensor chip
    switch_asic, // "/var/run/broadcom/temp0"
    board_file,  // a hardware-monitoring temp1_input file
};

struct Thermal {
    Source source;
    const char *path;  // coretemp: the hotter core's file; board_file: the file
    const char *other; // coretemp: the other core's file
    uint8_t reg;       // sensor_chip: its register
    int millidegrees;  // at start
};

// A sysfs file of the chassis that no unit owns (names, labels, the other core).
struct SysfsFile {
    const char *path;
    const char *text;
};

// Where a group of optical-module cages keeps its signals. A port's bit is
// bit (port - first) % 8 of the register base + (port - first) / 8 of the
// group's CPLD; -1 when the group has no such signal.
enum class Selection {
    mux_value,  // select_reg holds port + 1 of the one module on the bus, 0 for none
    select_bit, // a module's bit of select_reg is 0 while it is selected
};

struct PortGroup {
    int first;
    int count;
    ModuleType type;
    int bus;       // the modules' I2C bus
    uint16_t cpld; // the CPLD with the signals
    Selection selection;
    uint16_t select_cpld;
    uint8_t select_reg;
    int presence;   // 1: absent
    int reset;      // 0: held in reset
    int lp_mode;    // 1: low power
    int tx_disable; // 1: disabled
    int rx_los;     // 1: loss of signal
    int tx_fault;   // 1: fault
};

// The board sensor chip on the CPLD bus.
enum class SensorChip { tmp75, byte_registers };

struct Model {
    const char *product;
    const char *serial;
    const char *tray_part_number;
    const char *psu_part_number;
    std::span<const int> buses;
    int cpld_bus;
    std::span<const Cpld> cplds;
    uint16_t system_eeprom;
    uint16_t master_cpld;
    uint8_t psu_status_reg;
    SensorChip sensor_chip;
    uint16_t sensor_chip_address;
    std::span<const Register> sensor_chip_registers; // byte_registers: besides the sensors'
    int psu_bus;
    std::span<const Psu> psus; // row 0 empty
    int kernel_bus;            // devices bound to kernel drivers, seen through sysfs
    std::span<const uint16_t> kernel_addresses;
    const char *sysfs_devices; // "/sys/bus/i2c/devices"
    std::span<const Fan> fans; // row 0 empty
    std::span<const FanTray> trays;
    std::span<const Thermal> thermals; // row 0 empty
    std::span<const SysfsFile> files;
    int ports;
    std::span<const PortGroup> port_groups;
    std::span<const int> modules; // cages with a module at start
};

extern const Model model_a;
extern const Model model_b;

} // namespace vexa::sim::layout
