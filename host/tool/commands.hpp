// The commands of vexa-platform. A command is one source: it describes its
// arguments and options (Option), checks them before the library is loaded
// and hands back what runs it once the library is (Command::prepare).
// command_list.cpp lists the commands in the order of the help, and
// command_line.cpp turns their descriptions into the command line; no
// command sees the parser.
//
// A command's run returns the exit status: 0 when every call of the
// platform library succeeded, 1 when one reported a failure (the reason on
// standard error). A request that the platform shows to be outside it (a
// port number beyond its ports, a mode its LED cannot show) throws
// cli::UsageError, which ends the program with status 2.
#pragma once

#include "output.hpp"
#include "platform.hpp"
#include "snapshot.hpp"

#include "cli/exit_codes.hpp"

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::tool
{

struct Context {
    const Platform &platform;
    Format format = Format::text;
    Style style;
};

// One argument of a command: an option when the name starts with "--", else
// a positional argument.
struct Option {
    enum class Kind {
        value, // one value; given twice, the last counts
        list,  // every value given, in order
        flag,  // set or not
    };
    std::string_view name;
    std::string_view help;
    Kind kind = Kind::value;
    std::string_view short_name = {}; // "-n" beside "--count", for the options used most
    std::string_view type_name = {};  // the value's name in the help ("N"); empty: TEXT
    bool required = false;
    // The number of values of a list, when it is bounded.
    int min_values = -1, max_values = -1;
    std::span<const std::string_view> choices = {}; // the values taken, when only these
    // The value of a value option that is not given; not shown in the help.
    std::string_view fallback = {};
};

// What the command line gave a command, by the names of its options. Asking
// for a name the command does not declare, or as another kind, is a
// mistake of the program (std::logic_error).
class Arguments
{
  public:
    explicit Arguments(std::span<const Option> options);

    const std::string &value(std::string_view name) const;
    const std::vector<std::string> &values(std::string_view name) const;
    bool flag(std::string_view name) const;

    // Where the command line puts what it reads for options()[i].
    struct Slot {
        std::string value;
        std::vector<std::string> values;
        bool flag = false;
    };
    std::span<const Option> options() const { return options_; }
    Slot &slot(size_t i) { return slots_.at(i); }

  private:
    const Slot &find(std::string_view name, Option::Kind kind) const;

    std::span<const Option> options_;
    std::vector<Slot> slots_;
};

// What runs a command once the library is loaded.
using Runner = std::function<int(const Context &)>;

struct Command {
    std::string_view path; // "show", "fan set"
    std::string_view help;
    std::span<const Option> options = {};
    // Checks the command's own arguments (cli::UsageError) and returns what
    // runs it. None for a group of subcommands ("fan"), which needs one.
    Runner (*prepare)(const Arguments &) = nullptr;
    bool takes_metrics = false; // writes Prometheus metrics with --metrics
    bool is_default = false;    // what runs, without arguments, when no command is given
    // Whether it reaches the switch's hardware. One that does not (it reads
    // only a file it is given) is served by any driver library when none is
    // named, and runs where no switch answers.
    bool uses_hardware = true;
    // A command with exit statuses of its own (check, whose statuses are a
    // monitoring plugin's): what it writes, and the status it ends with,
    // when the platform cannot be read at all (no library to load, a library
    // without the interface), and its status for a usage error.
    int (*unavailable)(const std::string &why, Format format) = nullptr;
    int usage_status = cli::exit_usage;
};

// prepare of a command without arguments of its own.
template <int (*run)(const Context &)> Runner without_arguments(const Arguments &)
{
    return run;
}

// Every command and group, in the order of the help, a group before its
// subcommands.
std::span<const Command *const> commands();

// Writes the document or text to standard output (after the library's own
// stream has been flushed) and says why a failure happened, as an error of
// the log output (on standard error "vexa-platform: error: <what>").
void emit(const std::string &text);
void report_error(const std::string &what);
// A write that fails (a full disk, a closed descriptor) is remembered:
// output_failed() tells it, and finish_output() reports it.
bool output_failed();
// Flushes and closes standard output, then says on standard error what
// went wrong with it, if anything ("vexa-platform: error: standard output:
// No space left on device"): the exit status is then 1 (a usage error's 2
// stays), else `status`.
int finish_output(int status);
// With --json: when the command ends with an error before it wrote its
// document, the document of the error (error_document) is written instead,
// so that a reader of standard output always gets one document.
bool document_emitted();
std::string reported_errors(); // what report_error said, joined by "; "
// {"schema_version": 2, "command": command, "status": status, "error": what}.
std::string error_document(const std::string &command, int status, const std::string &what);

// A whole number from the command line within [lo, hi]; cli::UsageError
// naming `what` otherwise.
long parse_number(const std::string &text, long lo, long hi, const std::string &what);

} // namespace vexa::tool
