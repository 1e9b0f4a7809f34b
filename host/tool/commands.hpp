// The commands of vexa-platform. Each returns the exit status: 0 when every
// call of the platform library succeeded, 1 when one reported a failure
// (the reason on standard error). A request that the platform shows to be
// outside it (a port number beyond its ports, a mode its LED cannot show)
// throws host::UsageError, which ends the program with status 2.
#pragma once

#include "output.hpp"
#include "platform.hpp"
#include "snapshot.hpp"

#include <string>
#include <vector>

namespace vexa::tool
{

struct Context {
    const Platform &platform;
    Format format = Format::text;
    Style style;
};

struct ManageOptions {
    double interval = 10;
    long count = 1; // 0: until interrupted
    bool explain = false;
};

int show_command(const Context &c, const std::vector<Section> &sections);
int fan_set_command(const Context &c, const std::string &fan, const std::string &speed);
int led_set_command(const Context &c, const std::string &led, const std::string &mode);
int port_command(const Context &c, const std::string &port, const std::string &what,
                 const std::vector<std::string> &arguments);
int cpld_dump_command(const Context &c);
int onie_decode_command(const Context &c, const std::string &file);
int manage_command(const Context &c, const ManageOptions &options);
int dump_command(const Context &c, const std::string &file);
int init_command(const Context &c);

// Writes the document or text to standard output (after the library's own
// stream has been flushed) and says why a failure happened on standard
// error as "vexa-platform: <what>".
void emit(const std::string &text);
void report_error(const std::string &what);

// A whole number from the command line within [lo, hi]; UsageError naming
// `what` otherwise.
long parse_number(const std::string &text, long lo, long hi, const std::string &what);

} // namespace vexa::tool
