// Model A's exported sysfs names of its chassis fans and fan-tray FRU
// EEPROMs (the fan template rows fans__ are every tarn model's, tarn/fans.cpp).
#include "board/fan.hpp"

#include <iterator>

extern "C" {

// clang-format off
HUX_C_DEFINITION HUX_API constinit const sys_fan_device_record sys_fan_devices__[] = {
    // device, speed, target, alarm
    {nullptr, nullptr, nullptr, nullptr},
    {"3-002a", "fan1_input", "fan1_target", "fan1_alarm"},
    {"3-002a", "fan2_input", "fan2_target", "fan2_alarm"},
    {"3-0029", "fan3_input", "fan3_target", "fan3_alarm"},
    {"3-0029", "fan4_input", "fan4_target", "fan4_alarm"},
    {"3-0029", "fan1_input", "fan1_target", "fan1_alarm"},
    {"3-0029", "fan2_input", "fan2_target", "fan2_alarm"},
};

HUX_C_DEFINITION HUX_API constinit const char *const sys_fan_fru_devices__[] = {
    "3-0053",
    "3-0052",
    "3-0051",
};
// clang-format on

} // extern "C"

static_assert(std::size(sys_fan_devices__) == 2 * board::fan_trays.size() + 1);
static_assert(std::size(sys_fan_fru_devices__) == board::fan_trays.size());
