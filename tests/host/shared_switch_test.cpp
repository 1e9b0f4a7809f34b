// Several programs on one switch, as they run on a real one: loops of
// vexa-platform side by side on one virtual chassis (one chassis-sim, whose
// transactions file names the process of every transaction), on both
// models. The module selection is one CPLD register that every port's
// memory read goes through, and LED and port controls are read-modify-writes
// of registers that several LEDs and ports share: with the switch's hardware
// lock no program reads another port's module, no setting is lost, and the
// transactions of one locked operation never interleave with another
// program's. The lock is this chassis's alone: a program on another chassis
// never waits for it; and a holder killed in the middle of an operation
// does not block the next program.
//
// The default chassis is the oracle: its modules carry the serial number
// TS1000 and the port's two digits; the register fields are the hardware's
// (model A: LED register 0x07 of the master CPLD at 0x32 holds Master 0x01,
// Health 0x06, Power 0x60 and Locator 0x18, TX disable of SFP+ ports 0 to 7
// is slave register 8 at 0x33; model B: register 0x07 holds Master 0x01,
// Power 0x06, Locate 0x18 and System 0x60, low-power mode of ports 0 to 7 is
// slave register 2). VEXA_SHARED_SWITCH_ROUNDS sets the rounds of each loop
// (default 150; 20 in the address/undefined build, where they are there for
// its memory checks and the interleavings are the plain build's).
#include "tool_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <cstdlib>
#include <map>
#include <regex>
#include <set>

namespace
{

using namespace tool_test;
using nlohmann::json;

int rounds()
{
    const char *text = std::getenv("VEXA_SHARED_SWITCH_ROUNDS");
    const int n = text != nullptr ? std::atoi(text) : 0;
    return n > 0 ? n : 150;
}

struct Register {
    int bus;
    int address;
    int reg;
    auto operator<=>(const Register &) const = default;
};

struct LedLoop {
    int led;
    uint8_t mask;
    const char *modes[2];
    uint8_t values[2]; // the field's value of each mode
};

struct SwitchFacts {
    const char *model;
    std::vector<int> read_ports; // read side by side
    std::vector<int> present;    // the default chassis's modules
    std::vector<Register> select_registers;
    std::set<int> module_buses;
    const char *control; // a control of ports 0 and 1 in one register
    Register control_register;
    Register led_register;
    LedLoop leds[2];
    uint8_t manage_fields; // the fields of the LED register a management pass sets
    // A control written into a module's memory (model A: byte 86 of a QSFP
    // module), set beside the reads; empty where there is none.
    std::string module_write;
};

const SwitchFacts model_a{
    "a",
    {0, 1, 50},
    {0, 1, 2, 3, 8, 17, 30, 46, 47, 48, 50, 53},
    {{2, 0x32, 10}, {2, 0x32, 17}},
    {4, 5},
    "tx-disable",
    {2, 0x33, 8},
    {2, 0x32, 7},
    {{2, 0x06, {"green", "yellow-blinking"}, {0x02, 0x06}},
     {5, 0x18, {"blue", "off"}, {0x10, 0x00}}},
    0x66,
    "port 48 control tx-disable",
};

const SwitchFacts model_b{
    "b",
    {0, 1, 20},
    {0, 1, 3, 10, 20, 31},
    {{10, 0x33, 0}, {10, 0x33, 1}, {10, 0x32, 10}, {10, 0x32, 11}},
    {12, 13},
    "lp-mode",
    {10, 0x33, 2},
    {10, 0x32, 7},
    {{2, 0x06, {"green", "yellow-blinking"}, {0x04, 0x06}},
     {5, 0x18, {"blue", "off"}, {0x10, 0x00}}},
    0x06,
    "",
};

void PrintTo(const SwitchFacts *f, std::ostream *os)
{
    *os << "model " << f->model;
}

std::string serial_of(int port)
{
    char text[16];
    std::snprintf(text, sizeof text, "TS1000%02d", port);
    return text;
}

// One transaction of the transactions file.
struct Logged {
    int pid;
    int bus, address, reg;
    bool write;
    std::string data;
    Register where() const { return {bus, address, reg}; }
    int value() const { return std::stoi(data.substr(0, 2), nullptr, 16); }
};

// The lines as chassis-sim writes them, read without a JSON parser (a run
// logs a few hundred thousand).
std::vector<Logged> transactions_of(const std::string &file)
{
    std::vector<Logged> log;
    for (const std::string &line : lines_of(slurp(file))) {
        Logged t{};
        char kind[32] = {}, reg[16] = {}, pid[16] = {};
        unsigned address = 0;
        int consumed = 0;
        if (std::sscanf(line.c_str(),
                        "{\"seq\":%*u,\"bus\":%d,\"address\":\"%x\",\"kind\":\"%31[^\"]\","
                        "\"register\":%15[^,],\"data\":\"%n",
                        &t.bus, &address, kind, reg, &consumed) != 4 ||
            consumed == 0) {
            ADD_FAILURE() << "not a transaction: " << line;
            continue;
        }
        t.address = static_cast<int>(address);
        const size_t end = line.find('"', static_cast<size_t>(consumed));
        t.data = line.substr(static_cast<size_t>(consumed), end - static_cast<size_t>(consumed));
        const size_t at = line.rfind("\"pid\":");
        if (at != std::string::npos && std::sscanf(line.c_str() + at, "\"pid\":%15[^}]", pid) == 1)
            t.pid = std::atoi(pid);
        // The register as hex text ("0x07"), or null.
        t.reg =
            std::string(reg) == "null" ? -1 : static_cast<int>(std::strtol(reg + 1, nullptr, 16));
        t.write = std::string(kind).find("write") != std::string::npos;
        log.push_back(t);
    }
    return log;
}

// Every transaction on a module bus comes from the process that selected
// the module last: nobody moved the selection between its select and its
// reads. The violations, as text.
std::vector<std::string> reads_of_other_selections(const SwitchFacts &f,
                                                   const std::vector<Logged> &log)
{
    std::vector<std::string> wrong;
    int selector = 0;
    for (size_t i = 0; i < log.size(); ++i) {
        const Logged &t = log[i];
        if (t.write && std::find(f.select_registers.begin(), f.select_registers.end(), t.where()) !=
                           f.select_registers.end())
            selector = t.pid;
        else if (f.module_buses.count(t.bus) && t.pid != selector)
            wrong.push_back("transaction " + std::to_string(i + 1) + " of process " +
                            std::to_string(t.pid) + " on bus " + std::to_string(t.bus) +
                            " reads the module process " + std::to_string(selector) + " selected");
    }
    return wrong;
}

// Every read-modify-write of a register (a process's read of it, then its
// write of it) is two transactions in a row: no other process's between.
std::vector<std::string> interrupted_modifies(const std::vector<Logged> &log)
{
    std::vector<std::string> wrong;
    std::map<int, size_t> last_of; // the last transaction of each process
    for (size_t i = 0; i < log.size(); ++i) {
        const Logged &t = log[i];
        const auto own = last_of.find(t.pid);
        if (t.write && t.reg >= 0 && own != last_of.end()) {
            const Logged &before = log[own->second];
            if (!before.write && before.where() == t.where() && own->second + 1 != i)
                wrong.push_back("process " + std::to_string(t.pid) + " read register " +
                                std::to_string(t.reg) + " at transaction " +
                                std::to_string(own->second + 1) + " and wrote it at " +
                                std::to_string(i + 1) + ", another process between");
        }
        last_of[t.pid] = i;
    }
    return wrong;
}

// Writes of the register that change a field its writer does not set: a
// setting of another program lost. `fields` gives what each process sets.
std::vector<std::string> lost_settings(const std::vector<Logged> &log, const Register &r,
                                       const std::map<int, uint8_t> &fields)
{
    std::vector<std::string> wrong;
    int value = -1; // as the register last held it
    for (size_t i = 0; i < log.size(); ++i) {
        const Logged &t = log[i];
        if (t.where() != r || t.data.empty())
            continue;
        if (t.write && value >= 0) {
            const auto it = fields.find(t.pid);
            const uint8_t own = it != fields.end() ? it->second : 0;
            if (((t.value() ^ value) & ~own & 0xFF) != 0) {
                char text[128];
                std::snprintf(text, sizeof text,
                              "transaction %zu of process %d writes 0x%02x over 0x%02x, beyond "
                              "its fields 0x%02x",
                              i + 1, t.pid, t.value(), value, own);
                wrong.push_back(text);
            }
        }
        value = t.value();
    }
    return wrong;
}

// A shell script run on one chassis: loops side by side, each command run
// as a process that notes its pid and its role first.
class Script
{
  public:
    explicit Script(const std::string &dir) : dir_(dir) {}

    // ROUNDS runs of the command, side by side with the other loops; each
    // run's output in DIR/NAME.I, its status and round in DIR/NAME.status.
    // "$i" in the command is the round, from 1.
    void loop(const std::string &name, const std::string &command, int n,
              const std::string &role = "")
    {
        body_ += "(for i in $(seq " + std::to_string(n) + "); do " + run(command, role) + " > " +
                 dir_ + "/" + name + ".$i 2>&1; echo \"$? $i\" >> " + dir_ + "/" + name +
                 ".status; done) &\n";
    }
    // A line run once every loop has ended.
    void finally(const std::string &line) { tail_ += line + "\n"; }
    std::string text() const { return body_ + "wait\n" + tail_; }

    // The pids of the processes of a role.
    std::vector<int> pids(const std::string &role) const
    {
        std::vector<int> out;
        for (const std::string &line : lines_of(slurp(dir_ + "/pids"))) {
            const size_t space = line.find(' ');
            if (line.substr(space + 1) == role)
                out.push_back(std::stoi(line.substr(0, space)));
        }
        return out;
    }

  private:
    std::string run(const std::string &command, const std::string &role) const
    {
        if (role.empty())
            return command;
        return "sh -c 'echo \"$$ " + role + "\" >> " + dir_ + "/pids; exec \"$@\"' - " + command;
    }

    std::string dir_;
    std::string body_, tail_;
};

// i2c-tools' read of a register, as the chassis holds it.
std::string i2cget(const Register &r)
{
    return "i2cget -y " + std::to_string(r.bus) + " " + std::to_string(r.address) + " " +
           std::to_string(r.reg);
}

// No violations; else how many, and the first few.
void expect_none(const std::string &what, const std::vector<std::string> &violations)
{
    std::string first;
    for (size_t i = 0; i < violations.size() && i < 5; ++i)
        first += "\n  " + violations[i];
    EXPECT_TRUE(violations.empty()) << violations.size() << " " << what << first;
}

class SharedSwitch : public ::testing::TestWithParam<const SwitchFacts *>
{
  protected:
    const SwitchFacts &facts() const { return *GetParam(); }
    std::string tool() const { return program + " --model " + facts().model; }

    // Runs the script on one chassis of the model; the transactions file
    // is dir/tx.jsonl.
    Result on_one_chassis(const Script &script)
    {
        const std::string file = dir.put("script.sh", script.text());
        return run(chassis_sim + " --model " + facts().model + " --transactions " + log_file() +
                   " -- sh " + file);
    }
    std::string log_file() const { return dir.file("tx.jsonl"); }

    // The runs of a loop: output and status by round.
    std::map<int, std::pair<int, std::string>> runs(const std::string &name) const
    {
        std::map<int, std::pair<int, std::string>> out;
        for (const std::string &line : lines_of(slurp(dir.file(name + ".status")))) {
            const int status = std::stoi(line.substr(0, line.find(' ')));
            const int round = std::stoi(line.substr(line.find(' ') + 1));
            out[round] = {status, slurp(dir.file(name + "." + std::to_string(round)))};
        }
        return out;
    }

    void expect_locked_operations(const std::vector<Logged> &log) const
    {
        expect_none("module reads of another's selection", reads_of_other_selections(facts(), log));
        expect_none("interrupted read-modify-writes", interrupted_modifies(log));
    }

    vexa_test::TempDir dir;
};

// Loops of `port N eeprom` on different ports: each run shows its own
// port's module, whole (its check codes good); on model A a loop that
// writes a QSFP module's memory beside them writes into its own module only.
TEST_P(SharedSwitch, ModulesReadSideBySideAreEachPortsOwn)
{
    const int n = rounds();
    Script script(dir.path());
    for (int port : facts().read_ports)
        script.loop("port" + std::to_string(port),
                    tool() + " port " + std::to_string(port) + " eeprom", n);
    if (!facts().module_write.empty())
        script.loop("write", tool() + " " + facts().module_write + " $((i % 2))", n);
    const Result r = on_one_chassis(script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (int port : facts().read_ports) {
        SCOPED_TRACE("port " + std::to_string(port));
        const auto all = runs("port" + std::to_string(port));
        ASSERT_EQ(all.size(), static_cast<size_t>(n));
        int wrong = 0;
        for (const auto &[round, run] : all) {
            const bool own =
                run.first == 0 &&
                run.second.find("  Vendor:             TARN OPTICS") != std::string::npos &&
                run.second.find("  Serial:             " + serial_of(port) + "\n") !=
                    std::string::npos &&
                run.second.find("CC_BASE ok, CC_EXT ok") != std::string::npos;
            if (!own && wrong++ < 3)
                ADD_FAILURE() << "round " << round << ", status " << run.first << ":\n"
                              << run.second;
        }
        EXPECT_EQ(wrong, 0) << "of " << n << " runs";
    }
    for (const auto &[round, run] : runs("write"))
        ASSERT_EQ(run.first, 0) << "round " << round << ": " << run.second;
    expect_locked_operations(transactions_of(log_file()));
}

// Two loops setting a control of ports 0 and 1, which share a register, and
// two setting LEDs that share a register, each turning its setting back and
// forth: no write of the shared register changes what another program set,
// and at the end the registers hold every loop's last setting.
TEST_P(SharedSwitch, SettingsOfSharedRegistersAreNeverLost)
{
    const SwitchFacts &f = facts();
    const int n = rounds();
    Script script(dir.path());
    for (int port : {0, 1})
        script.loop("control" + std::to_string(port),
                    tool() + " port " + std::to_string(port) + " control " + f.control +
                        " $((i % 2))",
                    n, "port" + std::to_string(port));
    for (const LedLoop &led : f.leds)
        script.loop("led" + std::to_string(led.led),
                    tool() + " led set " + std::to_string(led.led) +
                        " $(if [ $((i % 2)) = 1 ]; then echo " + led.modes[1] + "; else echo " +
                        led.modes[0] + "; fi)",
                    n, "led" + std::to_string(led.led));
    script.finally(i2cget(f.control_register) + " > " + dir.file("control.final"));
    script.finally(i2cget(f.led_register) + " > " + dir.file("leds.final"));
    Result r = on_one_chassis(script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    for (const char *name : {"control0", "control1"})
        for (const auto &[round, run] : runs(name))
            ASSERT_EQ(run.first, 0) << name << " round " << round << ": " << run.second;
    for (const LedLoop &led : f.leds)
        for (const auto &[round, run] : runs("led" + std::to_string(led.led)))
            ASSERT_EQ(run.first, 0)
                << "LED " << led.led << " round " << round << ": " << run.second;

    const std::vector<Logged> log = transactions_of(log_file());
    expect_locked_operations(log);
    std::map<int, uint8_t> control_fields, led_fields;
    for (int port : {0, 1})
        for (int pid : script.pids("port" + std::to_string(port)))
            control_fields[pid] = static_cast<uint8_t>(1u << port);
    for (const LedLoop &led : f.leds)
        for (int pid : script.pids("led" + std::to_string(led.led)))
            led_fields[pid] = led.mask;
    EXPECT_EQ(control_fields.size(), 2u * static_cast<size_t>(n));
    EXPECT_EQ(led_fields.size(), 2u * static_cast<size_t>(n));
    expect_none(std::string("lost ") + f.control + " settings",
                lost_settings(log, f.control_register, control_fields));
    expect_none("lost LED settings", lost_settings(log, f.led_register, led_fields));

    // The registers as the chassis holds them at the end: each loop's last
    // round (n) set its value.
    const int last = n % 2;
    const int control = std::stoi(slurp(dir.file("control.final")), nullptr, 16);
    EXPECT_EQ(control & 0x03, last ? 0x03 : 0x00);
    const int leds = std::stoi(slurp(dir.file("leds.final")), nullptr, 16);
    for (const LedLoop &led : f.leds)
        EXPECT_EQ(leds & led.mask, led.values[last]) << "LED " << led.led;
}

// The serial number of a module memory as a dump records it (hex bytes):
// SFF-8472 (identifier 0x03) at bytes 68 to 83, SFF-8636 (0x0d, 0x11) at
// bytes 196 to 211 of its upper page 00h, blanks at the end dropped.
std::string serial_in_memory(const std::string &hex)
{
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 3)
        bytes.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    if (bytes.size() < 256)
        return "(" + std::to_string(bytes.size()) + " bytes)";
    const size_t at = bytes[0] == 0x03 ? 68 : 196;
    std::string serial(bytes.begin() + static_cast<long>(at),
                       bytes.begin() + static_cast<long>(at) + 16);
    while (!serial.empty() && serial.back() == ' ')
        serial.pop_back();
    return serial;
}

// show, --metrics show and dump beside two loops of module reads: every run
// succeeds, and every port shows its own module.
TEST_P(SharedSwitch, ReadersBesidePortLoopsAllSucceed)
{
    const SwitchFacts &f = facts();
    // The readers read every module: fewer rounds of them, as long as the
    // loops beside them run.
    const int n = std::max(1, rounds() / 2);
    const int readers = std::max(1, n / 5);
    Script script(dir.path());
    for (int port : {f.read_ports[0], f.read_ports[1]})
        script.loop("port" + std::to_string(port),
                    tool() + " port " + std::to_string(port) + " eeprom", n);
    script.loop("show", tool() + " show", readers);
    script.loop("metrics", tool() + " --metrics show", readers);
    script.loop("dump", tool() + " dump -", std::max(1, readers / 2));
    const Result r = on_one_chassis(script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;

    std::map<int, std::string> expected;
    for (int port : f.present)
        expected[port] = serial_of(port);
    for (int port : {f.read_ports[0], f.read_ports[1]})
        for (const auto &[round, run] : runs("port" + std::to_string(port)))
            ASSERT_EQ(run.first, 0) << "port " << port << " round " << round << ": " << run.second;
    const std::regex port_line("\\n  port ([0-9]+) .* S/N ([^ \\n]+)");
    for (const auto &[round, run] : runs("show")) {
        SCOPED_TRACE("show, round " + std::to_string(round));
        ASSERT_EQ(run.first, 0) << run.second;
        EXPECT_EQ(run.second.find("vexa-platform:"), std::string::npos) << run.second;
        std::map<int, std::string> shown;
        for (std::sregex_iterator m(run.second.begin(), run.second.end(), port_line), end; m != end;
             ++m)
            shown[std::stoi((*m)[1])] = (*m)[2];
        EXPECT_EQ(shown, expected) << run.second;
    }
    for (const auto &[round, run] : runs("metrics")) {
        SCOPED_TRACE("metrics, round " + std::to_string(round));
        ASSERT_EQ(run.first, 0) << run.second;
        EXPECT_NE(run.second.find("\nvexa_platform_read_failures 0\n"), std::string::npos);
        for (int port : f.present)
            EXPECT_NE(
                run.second.find("vexa_port_present{port=\"" + std::to_string(port) + "\"} 1\n"),
                std::string::npos)
                << port;
    }
    for (const auto &[round, run] : runs("dump")) {
        SCOPED_TRACE("dump, round " + std::to_string(round));
        ASSERT_EQ(run.first, 0) << run.second.substr(0, 2000);
        const json doc = json::parse(run.second);
        std::map<int, std::string> shown, raw;
        for (const json &m : doc.at("show").at("ports").at("modules"))
            shown[m.at("port")] = m.at("module").at("identity").at("serial");
        for (const json &m : doc.at("raw").at("modules"))
            raw[m.at("port")] = serial_in_memory(m.at("eeprom"));
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(raw, expected);
    }
    expect_locked_operations(transactions_of(log_file()));
}

// A management loop beside a loop that sets the LED that shares the
// register of the LEDs the passes set: no pass undoes the setting.
TEST_P(SharedSwitch, ManagementPassesLeaveAnotherLedsSetting)
{
    const SwitchFacts &f = facts();
    const int n = rounds();
    const LedLoop &led = f.leds[1];
    Script script(dir.path());
    script.loop("manage", tool() + " manage --count " + std::to_string(n) + " --interval 0", 1,
                "manage");
    script.loop("led",
                tool() + " led set " + std::to_string(led.led) +
                    " $(if [ $((i % 2)) = 1 ]; then echo " + led.modes[1] + "; else echo " +
                    led.modes[0] + "; fi)",
                n, "led");
    script.finally(i2cget(f.led_register) + " > " + dir.file("leds.final"));
    const Result r = on_one_chassis(script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ASSERT_EQ(runs("manage").at(1).first, 0) << runs("manage").at(1).second;
    for (const auto &[round, run] : runs("led"))
        ASSERT_EQ(run.first, 0) << "round " << round << ": " << run.second;
    std::map<int, uint8_t> fields;
    for (int pid : script.pids("manage"))
        fields[pid] = f.manage_fields;
    for (int pid : script.pids("led"))
        fields[pid] = led.mask;
    const std::vector<Logged> log = transactions_of(log_file());
    expect_locked_operations(log);
    expect_none("lost LED settings", lost_settings(log, f.led_register, fields));
    const int leds = std::stoi(slurp(dir.file("leds.final")), nullptr, 16);
    EXPECT_EQ(leds & led.mask, led.values[n % 2]);
}

// The lock means this switch: while a core of a user holds it (taken with
// the library's vexa_shlock_global_take(), as vexa-platform(1) tells), a
// program on the same chassis waits for it, and one on another chassis
// does not; once it is given back the program on this chassis runs.
TEST_P(SharedSwitch, TheLockIsThisChassissAlone)
{
    const std::string library =
        facts().model == std::string("a") ? build::model_a_library : build::model_b_library;
    const std::string seen = dir.file("seen");
    Script script(dir.path());
    script.finally("mkfifo " + dir.file("hold"));
    script.finally(std::string(build::lock_holder) + " " + library + " < " + dir.file("hold") +
                   " > " + dir.file("held") + " &");
    script.finally("exec 3> " + dir.file("hold"));
    script.finally("while ! grep -q held " + dir.file("held") + "; do sleep 0.01; done");
    script.finally("timeout 0.5 " + tool() + " show led > /dev/null 2>&1; echo \"same chassis " +
                   "$?\" >> " + seen);
    script.finally(chassis_sim + " --model " + facts().model + " -- " + tool() +
                   " show led > /dev/null 2>&1; echo \"other chassis $?\" >> " + seen);
    script.finally("exec 3>&-");
    script.finally("wait");
    script.finally(tool() + " show led > /dev/null 2>&1; echo \"after $?\" >> " + seen);
    const Result r = on_one_chassis(script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(slurp(dir.file("held")), "held\ngiven\n");
    // timeout's status 124: still waiting when it was ended.
    EXPECT_EQ(slurp(seen), "same chassis 124\nother chassis 0\nafter 0\n");
}

// A dump killed (SIGKILL) in the middle of its reads, holding the lock: the
// next program takes the lock over, as the library reports, and runs.
TEST_P(SharedSwitch, AHolderKilledInTheMiddleDoesNotBlockTheNext)
{
    const std::string seen = dir.file("seen");
    const std::string after = dir.file("after");
    Script script(dir.path());
    // Killed once its first transaction is logged; tried again in the rare
    // case that it ended before the signal came.
    script.finally("for try in 1 2 3 4 5 6 7 8 9 10; do");
    script.finally("  " + tool() + " dump - > /dev/null 2>&1 & pid=$!");
    script.finally("  while ! grep -q \"\\\"pid\\\":$pid}\" " + log_file() +
                   " && kill -0 $pid 2>/dev/null; do :; done");
    script.finally("  kill -KILL $pid; wait $pid; status=$?");
    script.finally("  [ $status = 137 ] && break");
    script.finally("done");
    script.finally("echo \"dump $status\" >> " + seen);
    script.finally(tool() + " show ports > " + after + " 2>&1; echo \"next $?\" >> " + seen);
    const Result r = on_one_chassis(script);
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(slurp(seen), "dump 137\nnext 0\n");
    const std::string next = slurp(after);
    EXPECT_NE(next.find("[vexalib] Detected EOWNERDEAD on take."), std::string::npos) << next;
    EXPECT_NE(next.find("S/N " + serial_of(facts().present.back())), std::string::npos) << next;
}

INSTANTIATE_TEST_SUITE_P(Models, SharedSwitch, ::testing::Values(&model_a, &model_b),
                         [](const ::testing::TestParamInfo<const SwitchFacts *> &p) {
                             return std::string("Model") +
                                    static_cast<char>(std::toupper(p.param->model[0]));
                         });

} // namespace
