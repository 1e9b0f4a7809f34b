// The commands of vexa-platform in the order its help lists them, a group
// before its subcommands. Each command is defined in its own source (fan
// set and led set, which share their helpers, in one); a group is a name and
// a line of help.
#include "commands.hpp"

namespace vexa::tool
{

extern const Command show_command, check_command, manage_command, fan_set_command, led_set_command,
    port_command, cpld_dump_command, onie_decode_command, dump_command, init_command;

namespace
{

const Command fan_group{.path = "fan", .help = "fans"};
const Command led_group{.path = "led", .help = "LEDs"};
const Command cpld_group{.path = "cpld", .help = "CPLDs"};
const Command onie_group{.path = "onie", .help = "ONIE TlvInfo EEPROM images"};

const Command *const registered[] = {
    &show_command,                         //
    &check_command,                        //
    &manage_command,                       //
    &fan_group,      &fan_set_command,     //
    &led_group,      &led_set_command,     //
    &port_command,                         //
    &cpld_group,     &cpld_dump_command,   //
    &onie_group,     &onie_decode_command, //
    &dump_command,                         //
    &init_command,
};

} // namespace

std::span<const Command *const> commands()
{
    return registered;
}

} // namespace vexa::tool
