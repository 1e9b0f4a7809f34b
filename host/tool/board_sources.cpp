/*
 * Holds constant tables of the I2C devices and sensor files behind each supported board, and finds
 * the right set by platform name. The dump command asks for a set once, then reads its I2C rows in
 * table order and its files after them. A row's kind decides how the device is read and which of
 * the last two fields matter: the function prefix for a CPLD, the register list for a sensor chip.
 */
#include "board_sources.hpp"

namespace vexa::tool
{

namespace
{

// Listed for both models, as this path does not depend on the I2C wiring.
constexpr const char *switch_temperature = "/var/run/broadcom/temp0";

// Model A: CPLDs, system EEPROM and the CPU-side TMP75 on bus 2; power
// supplies on bus 6; board sensors behind kernel drivers on bus 3.
constexpr I2cSource model_a_i2c[] = {
    {"system CPLD", SourceKind::cpld, 2, 0x31, "sys", {}},
    {"master CPLD", SourceKind::cpld, 2, 0x32, "master", {}},
    {"slave CPLD", SourceKind::cpld, 2, 0x33, "slave", {}},
    {"system EEPROM", SourceKind::system, 2, 0x53, nullptr, {}},
    {"CPU temperature sensor", SourceKind::tmp75, 2, 0x4D, nullptr, {}},
    {"PSU-1 FRU EEPROM", SourceKind::eeprom, 6, 0x51, nullptr, {}},
    {"PSU-2 FRU EEPROM", SourceKind::eeprom, 6, 0x50, nullptr, {}},
    {"PSU-1", SourceKind::pmbus, 6, 0x59, nullptr, {}},
    {"PSU-2", SourceKind::pmbus, 6, 0x58, nullptr, {}},
};

constexpr const char *model_a_files[] = {
    "/sys/devices/platform/coretemp.0/temp2_input",
    "/sys/devices/platform/coretemp.0/temp3_input",
    switch_temperature,
    "/sys/bus/i2c/devices/3-004c/temp1_input",
    "/sys/bus/i2c/devices/3-004d/temp1_input",
    "/sys/bus/i2c/devices/3-004e/temp1_input",
};

// Model B: CPLDs, system EEPROM and the sensor chip on bus 10; power
// supplies on bus 2; board sensors behind kernel drivers on bus 11.
constexpr uint8_t model_b_sensor_registers[] = {0x01, 0x10, 0x23, 0x24, 0x00, 0x29};

constexpr I2cSource model_b_i2c[] = {
    {"system CPLD", SourceKind::cpld, 10, 0x31, "sys", {}},
    {"master CPLD", SourceKind::cpld, 10, 0x32, "master", {}},
    {"slave CPLD", SourceKind::cpld, 10, 0x33, "slave", {}},
    {"system EEPROM", SourceKind::system, 10, 0x53, nullptr, {}},
    {"CPU temperature sensor chip", SourceKind::sensor_chip, 10, 0x4D, nullptr,
     model_b_sensor_registers},
    {"PSU-1 FRU EEPROM", SourceKind::eeprom, 2, 0x51, nullptr, {}},
    {"PSU-2 FRU EEPROM", SourceKind::eeprom, 2, 0x50, nullptr, {}},
    {"PSU-1", SourceKind::pmbus, 2, 0x59, nullptr, {}},
    {"PSU-2", SourceKind::pmbus, 2, 0x58, nullptr, {}},
};

// A macro and not a constant, because the rows below rely on the compiler joining adjacent string
// literals into one path.
#define MODEL_B_HWMON "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/"

constexpr const char *model_b_files[] = {
    switch_temperature,
    MODEL_B_HWMON "11-004c/temp1_input",
    MODEL_B_HWMON "11-004e/temp1_input",
    MODEL_B_HWMON "11-004d/temp1_input",
};

constexpr BoardSources boards[] = {
    {"x86-64-tarn-m71-q5-r0", model_a_i2c, model_a_files},
    {"x86-64-tarn-m73-q6-r0", model_b_i2c, model_b_files},
};

} // namespace

// The name must match in full, revision included: "x86-64-tarn-m71-q5" without "-r0" gives null.
// The result points into the constant table, so it stays valid for the whole run and the caller
// does not free it.
const BoardSources *board_sources(const std::string &platform)
{
    for (const BoardSources &b : boards)
        if (platform == b.platform)
            return &b;
    return nullptr;
}

} // namespace vexa::tool
