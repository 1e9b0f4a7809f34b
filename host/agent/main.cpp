// fwd-agent: a stand-in forwarding agent. It loads one driver plug-in by path,
// takes its DRIVER_HOOKS table and drives the hooks from the command line:
// init_driver with the arguments after "--", discover_ports, then the actions
// in the order given. Its own lines start with "agent: "; the driver's lines
// come from the driver.

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "agent_driver/agent.h"
#include "agent_driver/hooks.h"
#include "agent_driver/port_record.h"
#include "cli/cli.hpp"
#include "io/bounded_file.hpp"
#include "io/loadable_file.hpp"
#include "tap.h"

namespace
{

// The only names --set accepts. Each is later looked up in the plug-in as an int32_t variable, so
// a name added here must have that type there.
constexpr const char *settable_variables[] = {"fake_ports", "internal_offset", "vports"};

// Port numbers are 16 bits wide: no driver can number more ports than this.
constexpr int max_capacity = 65535;
// The largest frame the agent hands to a driver.
constexpr size_t max_frame = 65535;

// One action from the command line. parse_options fills args with exactly as many entries as the
// kind's arity, which is why the agent's methods index args without checking its size.
struct action {
    std::string name;
    std::vector<std::string> args;
};

// What the command line asked for. driver_args points into the strings of rest, so rest must not
// be changed, and the structure not copied or moved, once the pointers are taken.
struct options {
    std::string plugin;
    std::vector<std::pair<std::string, int>> settings;
    int capacity = 64;
    std::vector<action> actions;
    std::vector<std::string> rest;   // the arguments after "--"
    std::vector<char *> driver_args; // pointers into rest, for init_driver
};

// The actions, run in order after discovery, with the number of arguments
// each takes and its help.
struct action_kind {
    const char *name;
    // Must agree with the highest args index that the handler of this action reads.
    int arity;
    const char *arguments;
    const char *help;
};

// The position in this table also indexes the parsed values, the CLI options and the counters in
// parse_options, so an entry added here is parsed without further change there; agent::run still
// needs a branch for it.
constexpr action_kind action_kinds[] = {
    {"--start-rx", 0, "", "call start_rx"},
    {"--stop-rx", 0, "", "call stop_rx"},
    {"--wait", 0, "", "wait for a line on standard input"},
    {"--tx", 2, "PORT HEXBYTES", "transmit a frame on port PORT"},
    {"--tx-file", 2, "PORT FILE", "transmit the bytes of FILE (at most 65535) as one frame"},
    {"--add-intf", 4, "PORT MAC MTU IPV4", "add an L3 interface"},
    {"--del-intf", 1, "ID", "delete an L3 interface"},
    {"--add-next-hop", 2, "INTF MAC", "add an L3 next hop"},
    {"--del-next-hop", 1, "ID", "delete an L3 next hop"},
    {"--add-route", 3, "PREFIX NETMASK NEXT_HOP", "add an L3 IPv4 route"},
    {"--del-route", 3, "PREFIX NETMASK NEXT_HOP", "delete an L3 IPv4 route"},
};

// Base 0 lets the prefix choose the base: "16", "0x10" and "020" all give 16. Empty text, trailing
// characters such as "12x" and values outside 32 bits are refused, and value is then left as it
// was.
bool parse_int(const std::string &text, int &value)
{
    errno = 0;
    char *end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 0);
    if (errno != 0 || end == text.c_str() || *end != '\0' || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = static_cast<int>(v);
    return true;
}

// Pairs digits into bytes, high digit first, and skips separators wherever they stand: "0a:1b" and
// "0a1b" both give 0x0a, 0x1b. Bytes are appended, so the caller passes an empty vector. Empty
// text succeeds with no bytes.
bool parse_hex(const std::string &text, std::vector<uint8_t> &bytes)
{
    int high = -1;
    for (char c : text) {
        if (c == ':' || c == '-' || c == ' ' || c == '.')
            continue;
        int digit;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return false;
        if (high < 0) {
            high = digit;
        } else {
            bytes.push_back(static_cast<uint8_t>(high << 4 | digit));
            high = -1;
        }
    }
    // A high digit still waiting for its partner means an odd number of digits, which is refused.
    return high < 0;
}

bool parse_mac(const std::string &text, uint8_t mac[6])
{
    // Each byte needs both digits: "0:1:2:3:4:5" pairs up into three bytes and is refused.
    std::vector<uint8_t> bytes;
    if (!parse_hex(text, bytes) || bytes.size() != 6)
        return false;
    std::memcpy(mac, bytes.data(), 6);
    return true;
}

// Dotted IPv4 text into the network-order value the hooks take.
bool parse_ipv4(const std::string &text, uint32_t &address)
{
    in_addr a{};
    if (inet_pton(AF_INET, text.c_str(), &a) != 1)
        return false;
    address = a.s_addr;
    return true;
}

// Reads the command line into o. Returns -1 when the agent goes on, else
// the exit status (after help, or after a usage error that has been
// printed).
int parse_options(int argc, char **argv, options &o)
{
    // The split comes before CLI11 sees anything, so a "--help" meant for the driver is not taken
    // as the agent's own.
    const vexa::cli::SplitArguments split = vexa::cli::split_at_separator(argc, argv);
    CLI::App app{"A stand-in forwarding agent: loads a driver plug-in, takes its DRIVER_HOOKS "
                 "table, calls init_driver with the arguments after \"--\", discover_ports, "
                 "then the actions in the order given.",
                 "fwd-agent"};
    vexa::cli::cli_conventions(app);
    // Taken as text so that parse_int sets the accepted number forms and the messages can quote
    // what was typed. An empty string counts as not given.
    std::string threshold, capacity, tap_fail_at;
    std::vector<std::string> settings;
    app.add_option("--threshold", threshold, "DEBUG_THRESHOLD for the driver's reports (default 2)")
        ->type_name("N");
    // Without allow_extra_args(false) the option would go on to swallow the words after its value,
    // the plug-in's path among them. TakeAll overrides the shared rule that the last value wins.
    app.add_option("--set", settings,
                   "set fake_ports, internal_offset or vports before discovery (repeatable)")
        ->type_name("NAME=VALUE")
        ->allow_extra_args(false)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll);
    app.add_option("--capacity", capacity,
                   "size of the port array handed to discovery (default 64, at most 65535)")
        ->type_name("N");
    app.add_option("--tap-fail-at", tap_fail_at, "the N-th create_tap_iface call fails")
        ->type_name("N");
    app.add_option("plugin", o.plugin, "the plug-in's shared object")
        ->type_name("PLUGIN")
        ->required();
    // Sized once, before the options are added: CLI11 keeps a reference to each values[k] until
    // the parse, so this vector must not be resized in between.
    std::vector<std::vector<std::string>> values(std::size(action_kinds));
    std::vector<CLI::Option *> action_options;
    for (size_t k = 0; k < std::size(action_kinds); ++k) {
        const action_kind &kind = action_kinds[k];
        CLI::Option *opt = nullptr;
        if (kind.arity == 0) {
            opt = app.add_flag(kind.name, kind.help);
        } else {
            // Each use takes exactly arity words, and CLI11 collects the words of all uses of one
            // action in the same flat values[k].
            opt = app.add_option(kind.name, values[k], kind.help)
                      ->type_size(kind.arity)
                      ->allow_extra_args(false)
                      ->type_name(kind.arguments);
        }
        opt->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)->group("Actions");
        action_options.push_back(opt);
    }
    app.footer("Arguments after \"--\" are handed to the driver's init_driver as they stand.");
    // The parse fills the bound variables; a status of 0 or more means help or an error has
    // already been printed.
    if (const int status = vexa::cli::cli_parse(app, split.own); status >= 0)
        return status;

    const auto fail = [](const std::string &what) {
        return vexa::cli::usage_error("fwd-agent", what);
    };
    int value = 0;
    if (!threshold.empty()) {
        if (!parse_int(threshold, value))
            return fail("--threshold '" + threshold + "': not a number");
        DEBUG_THRESHOLD = static_cast<unsigned>(value);
    }
    if (!capacity.empty()) {
        if (!parse_int(capacity, value) || value < 0 || value > max_capacity)
            return fail("--capacity '" + capacity + "': a number of ports from 0 to " +
                        std::to_string(max_capacity));
        o.capacity = value;
    }
    if (!tap_fail_at.empty()) {
        if (!parse_int(tap_fail_at, value))
            return fail("--tap-fail-at '" + tap_fail_at + "': not a number");
        fwd_agent::tap_fail_at(value);
    }
    for (const std::string &setting : settings) {
        // Without "=" eq is npos and the name compared below is the whole text, so "vports" alone
        // counts as known. The npos test has to come first in the refusal to catch it.
        const auto eq = setting.find('=');
        bool known = false;
        for (const char *v : settable_variables)
            known = known || setting.substr(0, eq) == v;
        if (eq == std::string::npos || !known || !parse_int(setting.substr(eq + 1), value))
            return fail("--set '" + setting + "': NAME=NUMBER with NAME fake_ports, " +
                        "internal_offset or vports");
        // Kept in the order given, so of two settings for the same name the later one is written
        // last and holds.
        o.settings.emplace_back(setting.substr(0, eq), value);
    }
    // The actions in the order of the command line: CLI11 lists an option
    // once per value it took, so an action of n arguments appears n times.
    std::vector<size_t> taken(std::size(action_kinds), 0);
    for (const CLI::Option *opt : app.parse_order()) {
        for (size_t k = 0; k < action_options.size(); ++k) {
            if (opt != action_options[k])
                continue;
            const action_kind &kind = action_kinds[k];
            if (kind.arity == 0) {
                // A flag takes no words, so each time it is listed stands for one action.
                o.actions.push_back({kind.name, {}});
            } else if (taken[k] % static_cast<size_t>(kind.arity) == 0) {
                // taken[k] counts the words of this action already passed, and an action is made
                // only at the first word of each group. For "--tx 1 ff --wait --tx 2 aa" the
                // values are 1, ff, 2, aa: count 0 yields {1, ff}, count 1 nothing, and count 2,
                // after the wait, {2, aa}.
                const auto first = values[k].begin() + static_cast<long>(taken[k]);
                o.actions.push_back({kind.name, {first, first + kind.arity}});
            }
            if (kind.arity > 0)
                ++taken[k];
        }
    }
    o.rest = split.rest;
    // The pointers are taken only now that rest has its final strings. They are writable because
    // init_driver receives them as an argv-style array.
    for (std::string &arg : o.rest)
        o.driver_args.push_back(arg.data());
    return -1;
}

// The port number and the name field that every driver's record starts with.
unsigned port_number(const agent_port_record *port)
{
    uint16_t number;
    // Copies the first two bytes in host order, whatever the record's real type or alignment.
    std::memcpy(&number, port, sizeof number);
    return number;
}

char *port_name(agent_port_record *port)
{
    // The offset comes from the debug record, so a driver's own record must have its name field at
    // that same place.
    return reinterpret_cast<char *>(port) + offsetof(agent_debug_port_record, name);
}

// Drives the hooks of one loaded driver. It only refers to the hook table, which must outlive it,
// and it owns the port records. discover() has to run before run(), because actions find their
// ports among the records that discovery stored; until then every slot is null.
class agent
{
  public:
    agent(const driver_hooks_record &hooks, int capacity)
        : hooks_(hooks), ports_(static_cast<size_t>(capacity), nullptr)
    {
    }
    agent(const agent &) = delete;
    agent &operator=(const agent &) = delete;
    // The records belong to the agent once discovery has stored them.
    ~agent()
    {
        // The records must therefore come from malloc. Slots that discovery left null are harmless
        // to free.
        for (agent_port_record *port : ports_)
            std::free(port);
    }

    bool discover()
    {
        // Goes in as the capacity of the array and is printed as the driver left it.
        int count = static_cast<int>(ports_.size());
        const int result = hooks_.discover_ports(ports_.data(), &count);
        std::printf("agent: discover_ports -> %d count %d\n", result, count);
        // Walks every slot rather than the first count ones, so gaps in the array are skipped and
        // the number printed is the slot's index.
        for (size_t i = 0; i < ports_.size(); ++i) {
            agent_port_record *port = ports_[i];
            if (port == nullptr)
                continue;
            char *name = port_name(port);
            // A port without a name gets one from its number, such as "port7" for port 7. It is
            // written into the record itself, so later hooks that receive the record see it too.
            if (name[0] == '\0')
                std::snprintf(name, AGENT_PORT_NAME_SIZE, "port%u", port_number(port));
            std::printf("agent: entry %zu port %u name %s\n", i, port_number(port), name);
        }
        return result == 0;
    }

    // Runs one action; false when the hook failed or the request was unusable.
    bool run(const action &a)
    {
        // A hook the driver lacks is reported as "failed" and not called, since the null test
        // comes first.
        if (a.name == "--start-rx")
            return report("start_rx", hooks_.start_rx && hooks_.start_rx(nullptr, 0) == 0);
        if (a.name == "--stop-rx")
            return report("stop_rx", hooks_.stop_rx && hooks_.stop_rx() == 0);
        if (a.name == "--wait") {
            std::printf("agent: waiting\n");
            // The line has to be out before the read blocks, as whoever supplies the input may be
            // waiting for it. End of input ends the wait as well, and counts as success.
            std::fflush(stdout);
            char line[64];
            (void)!std::fgets(line, sizeof line, stdin);
            return true;
        }
        if (a.name == "--tx" || a.name == "--tx-file")
            return transmit(a);
        if (a.name == "--add-intf")
            return add_interface(a);
        if (a.name == "--add-next-hop")
            return add_next_hop(a);
        if (a.name == "--del-intf" || a.name == "--del-next-hop")
            return delete_by_id(a);
        // Whatever is left is --add-route or --del-route. A new action needs its own branch above,
        // or it would be handled as a route.
        return route(a);
    }

  private:
    bool report(const char *hook, bool ok)
    {
        std::printf("agent: %s -> %s\n", hook, ok ? "ok" : "failed");
        return ok;
    }

    // Returns false, as does invalid(), so that a handler can print the message and fail in one
    // statement.
    bool missing(const char *hook)
    {
        std::printf("agent: %s not provided by the driver\n", hook);
        return false;
    }

    bool invalid(const action &a)
    {
        std::printf("agent: %s: invalid arguments\n", a.name.c_str());
        return false;
    }

    // Looks for the number in the record, not the slot's index; the first match wins. Null stands
    // for both an unreadable number and a port that was not discovered. The record stays the
    // agent's.
    agent_port_record *find_port(const std::string &text)
    {
        int number;
        if (!parse_int(text, number))
            return nullptr;
        for (agent_port_record *port : ports_)
            if (port != nullptr && static_cast<int>(port_number(port)) == number)
                return port;
        return nullptr;
    }

    bool transmit(const action &a)
    {
        agent_port_record *port = find_port(a.args[0]);
        std::vector<uint8_t> frame;
        if (a.name == "--tx-file") {
            // Pipes and devices are allowed here, and a file longer than max_frame is refused with
            // its reason, not cut to fit.
            const std::string refusal = vexa::io::read_bounded_file(
                a.args[1], max_frame, vexa::io::file_kind::any_stream, frame);
            if (!refusal.empty()) {
                std::printf("agent: %s: %s: %s\n", a.name.c_str(), a.args[1].c_str(),
                            refusal.c_str());
                return false;
            }
        } else if (!parse_hex(a.args[1], frame)) {
            return invalid(a);
        }
        // Checked after the frame has been read, so a file that cannot be read is reported with
        // its own reason even when the port is unknown too.
        if (port == nullptr)
            return invalid(a);
        if (!hooks_.tx_pkt)
            return missing("tx_pkt");
        // Zero and above is success for this hook, unlike the others, where only 0 is. For a
        // negative result the message takes its reason from errno.
        const int result = hooks_.tx_pkt(port, frame.data(), static_cast<int>(frame.size()));
        if (result < 0)
            std::printf("agent: tx_pkt port %u %zu bytes -> %d (%s)\n", port_number(port),
                        frame.size(), result, std::strerror(errno));
        else
            std::printf("agent: tx_pkt port %u %zu bytes -> %d\n", port_number(port), frame.size(),
                        result);
        return result >= 0;
    }

    bool add_interface(const action &a)
    {
        agent_port_record *port = find_port(a.args[0]);
        uint8_t mac[6];
        int mtu;
        uint32_t ip;
        // The outputs of the parsers are uninitialised until their call succeeds; the chain stops
        // at the first failure, so none is used unset.
        if (port == nullptr || !parse_mac(a.args[1], mac) || !parse_int(a.args[2], mtu) ||
            !parse_ipv4(a.args[3], ip))
            return invalid(a);
        if (!hooks_.add_l3_v4_interface)
            return missing("add_l3_v4_interface");
        // Starts at -1 so that the line printed below shows -1 when the hook stored no id.
        int id = -1;
        const int result = hooks_.add_l3_v4_interface(port, mac, mtu, ip, &id);
        std::printf("agent: add_l3_v4_interface -> %d id %d\n", result, id);
        return result == 0;
    }

    bool add_next_hop(const action &a)
    {
        int intf;
        uint8_t mac[6];
        if (!parse_int(a.args[0], intf) || !parse_mac(a.args[1], mac))
            return invalid(a);
        if (!hooks_.add_l3_v4_next_hop)
            return missing("add_l3_v4_next_hop");
        int id = -1;
        const int result = hooks_.add_l3_v4_next_hop(nullptr, intf, mac, &id);
        std::printf("agent: add_l3_v4_next_hop -> %d id %d\n", result, id);
        return result == 0;
    }

    bool delete_by_id(const action &a)
    {
        int id;
        if (!parse_int(a.args[0], id))
            return invalid(a);
        // Both deletions parse one id, but only the interface hook takes a leading argument, given
        // here as null.
        if (a.name == "--del-intf") {
            if (!hooks_.del_l3_interface)
                return missing("del_l3_interface");
            const int result = hooks_.del_l3_interface(nullptr, id);
            std::printf("agent: del_l3_interface -> %d\n", result);
            return result == 0;
        }
        if (!hooks_.del_l3_next_hop)
            return missing("del_l3_next_hop");
        const int result = hooks_.del_l3_next_hop(id);
        std::printf("agent: del_l3_next_hop -> %d\n", result);
        return result == 0;
    }

    bool route(const action &a)
    {
        uint32_t prefix, netmask;
        int next_hop;
        if (!parse_ipv4(a.args[0], prefix) || !parse_ipv4(a.args[1], netmask) ||
            !parse_int(a.args[2], next_hop))
            return invalid(a);
        const bool add = a.name == "--add-route";
        // Adding and deleting have the same signature, so one pointer serves for the null test and
        // the call. The addresses are handed over in network order, as parse_ipv4 stored them.
        const agent_l3_v4_route_fn hook = add ? hooks_.add_l3_v4_route : hooks_.del_l3_v4_route;
        const char *hook_name = add ? "add_l3_v4_route" : "del_l3_v4_route";
        if (!hook)
            return missing(hook_name);
        const int result = hook(prefix, netmask, next_hop);
        std::printf("agent: %s -> %d\n", hook_name, result);
        return result == 0;
    }

    const driver_hooks_record &hooks_;
    std::vector<agent_port_record *> ports_;
};

} // namespace

namespace
{

// Works in a fixed order: options, load, variables, init_driver, discovery, actions. Status 2
// stands for a usage error or a plug-in that cannot be used, and 1 for a driver call or an action
// that failed.
int run(int argc, char **argv)
{
    options o;
    if (const int status = parse_options(argc, argv, o); status >= 0)
        return status;

    // A FIFO or a device would hold dlopen up or feed it: refused first.
    if (const std::string refusal = vexa::io::not_loadable(o.plugin); !refusal.empty()) {
        std::fprintf(stderr, "agent: cannot load %s: %s\n", o.plugin.c_str(), refusal.c_str());
        return 2;
    }
    // RTLD_NOW makes unresolved functions fail here, with a message, instead of in the middle of a
    // hook. RTLD_LOCAL keeps the plug-in's symbols out of the global scope, so they are looked up
    // through the handle.
    void *plugin = dlopen(o.plugin.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (plugin == nullptr) {
        std::fprintf(stderr, "agent: cannot load %s: %s\n", o.plugin.c_str(), dlerror());
        return 2;
    }
    const auto *hooks = static_cast<const driver_hooks_record *>(dlsym(plugin, "DRIVER_HOOKS"));
    // Only these two hooks are required; the others are tested when an action wants them.
    if (hooks == nullptr || hooks->init_driver == nullptr || hooks->discover_ports == nullptr) {
        std::fprintf(stderr, "agent: %s has no usable DRIVER_HOOKS\n", o.plugin.c_str());
        return 2;
    }
    // Written before init_driver, so that the driver already sees the values while it initialises.
    for (const auto &[name, value] : o.settings) {
        auto *variable = static_cast<int32_t *>(dlsym(plugin, name.c_str()));
        if (variable == nullptr) {
            std::fprintf(stderr, "agent: %s has no variable %s\n", o.plugin.c_str(), name.c_str());
            return 2;
        }
        *variable = value;
    }

    // Ends the array with a null pointer as argv does, and the count leaves it out: "-- a b" gives
    // three entries and a count of 2.
    o.driver_args.push_back(nullptr);
    const int init = hooks->init_driver(nullptr, static_cast<int>(o.driver_args.size() - 1),
                                        o.driver_args.data());
    std::printf("agent: init_driver -> %d\n", init);

    // A failed init_driver does not stop the run; discovery and the actions still follow, and the
    // failure shows in the exit status.
    bool ok = init == 0;
    {
        // The inner scope frees the port records before run returns, also when discovery fails.
        agent a(*hooks, o.capacity);
        if (!a.discover())
            return 1;
        // The call stands left of the &&, so every action runs even after one has failed; the
        // other way round, the first failure would skip the rest.
        for (const action &act : o.actions)
            ok = a.run(act) && ok;
    }
    // The plug-in stays loaded until exit: its code printed into stdout's buffer
    // and the taps' descriptors belong to the process.
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    // Line by line, so that a reader of a pipe sees each line as it happens.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // bad_alloc is caught first because it is itself a std::exception. Either way the process ends
    // with status 1 instead of terminating abnormally.
    try {
        return run(argc, argv);
    } catch (const std::bad_alloc &) {
        std::fprintf(stderr, "fwd-agent: out of memory\n");
    } catch (const std::exception &e) {
        std::fprintf(stderr, "fwd-agent: %s\n", e.what());
    }
    return 1;
}
