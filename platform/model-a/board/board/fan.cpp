// Model A's exported fan tables.
#include "board/fan.hpp"

#include <iterator>

namespace
{

constexpr fan_info_record fan(int n, const char *description)
{
    fan_info_record r{};
    r.hdr = board_types::object_header(OID_MAKE(OID_TYPE_FAN, n), description);
    r.status = STATUS_PRESENT;
    return r;
}

} // namespace

extern "C" {

// clang-format off
HUX_C_DEFINITION HUX_API constinit const fan_info_record fans__[] = {
    {},
    fan(1, "Fan Tray 1, Left Fan"),
    fan(2, "Fan Tray 1, Right Fan"),
    fan(3, "Fan Tray 2, Left Fan"),
    fan(4, "Fan Tray 2, Right Fan"),
    fan(5, "Fan Tray 3, Left Fan"),
    fan(6, "Fan Tray 3, Right Fan"),
    fan(7, "PSU-1 Fan"),
    fan(8, "PSU-2 Fan"),
};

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

static_assert(std::size(fans__) == board::fan_count + 1);
static_assert(std::size(sys_fan_devices__) == 2 * board::fan_trays.size() + 1);
static_assert(std::size(sys_fan_fru_devices__) == board::fan_trays.size());
