// The switch's picture as its users take it: show --svg on the virtual chassis
// of both models, after the commands that bring a case about, read back by
// check_svg.py (Python's XML parser, rsvg-convert's rendering, the rendered
// pixels through PIL). Each case checks every cage, LED, supply and tray:
// the faceplate's numbering and the cage kinds of the hardware description
// (model A: ports 0-47 SFP+ and 48-53 QSFP, numbered from 1; model B: 32 QSFP
// ports whose faceplate numbers swap each pair 0-1, 2-3, ... as the presence
// bitmap does), the states, and that the pixel at each centre is the colour
// the picture's own legend gives that state. The LED modes expected after a
// management pass are the hardware's rules: a failed or absent supply blinks
// the power LED yellow (model A LED 3, model B LED 2); a tray without working
// fans turns its LED (6-8) yellow and blinks the fan LED (A: 4 and the health
// LED 2; B: 3).
#include "tool_run.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <map>
#include <set>

namespace front_panel_cases
{

// An address or register of the transactions file: hex text ("0x32").
int hex(const nlohmann::json &v)
{
    return std::stoi(v.get<std::string>(), nullptr, 16);
}

using namespace tool_test;
using nlohmann::json;

struct ModelFacts {
    const char *model;
    int ports;
    int first_qsfp;
    bool swapped_pairs;
    std::set<int> modules; // the cages with a module at power-up
    std::map<int, std::string> leds_after_a_pass;
};

const ModelFacts model_a = {
    "a",
    54,
    48,
    false,
    {0, 1, 2, 3, 8, 17, 30, 46, 47, 48, 50, 53},
    {{2, "green"}, {3, "green"}, {4, "green"}, {6, "green"}, {7, "green"}, {8, "green"}}};
const ModelFacts model_b = {"b",
                            32,
                            0,
                            true,
                            {0, 1, 3, 10, 20, 31},
                            {{2, "green"}, {3, "green"}, {6, "green"}, {7, "green"}, {8, "green"}}};

struct Picture {
    Result result;   // of show --svg
    json read;       // what check_svg.py read of it
    std::string why; // check_svg.py's words when it could not
};

// Runs the steps (vexa-platform arguments) and then show --svg on one
// chassis, and reads the picture.
Picture draw(const ModelFacts &m, const std::string &scenario,
             const std::vector<std::string> &steps, const std::string &extra = "")
{
    vexa_test::TempDir dir;
    std::string script;
    const std::string tool = program + " --model " + m.model + " ";
    for (const std::string &step : steps)
        script += tool + step + " >/dev/null && ";
    script += "exec " + tool + "show --svg";
    std::string command = chassis_sim + " --model " + m.model;
    if (!scenario.empty())
        command += " --scenario " + dir.put("scenario.json", scenario);
    command += " " + extra + " -- sh -c " + quote(script);
    Picture p;
    p.result = run(command);
    const std::string svg = dir.put("panel.svg", p.result.out);
    const Result checked =
        run(python + " " + checkers + "/check_svg.py " + svg + " " + dir.file("panel.png"));
    if (checked.status != 0) {
        p.why = checked.out + checked.err;
        return p;
    }
    p.read = json::parse(checked.out);
    return p;
}

struct Case {
    const char *name;
    const ModelFacts *model;
    const char *scenario = "";
    std::vector<std::string> steps = {}; // after one management pass
    int status = 0;
    std::map<int, std::string> cages = {}; // ports not as at power-up
    std::map<int, std::string> leds = {};  // LEDs not as after a pass with all units working
    std::map<int, std::string> psus = {}, trays = {}; // not "ok"
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

// clang-format off
const Case cases[] = {
    {.name = "AHealthy", .model = &model_a},
    {.name = "AEmptyCages", .model = &model_a,
     .scenario = R"({"units": {"modules": {"0": "removed", "1": "removed", "2": "removed",
        "3": "removed", "8": "removed", "17": "removed", "30": "removed", "46": "removed",
        "47": "removed", "48": "removed", "50": "removed", "53": "removed"}}})",
     .cages = {{0, "empty"}, {1, "empty"}, {2, "empty"}, {3, "empty"}, {8, "empty"},
               {17, "empty"}, {30, "empty"}, {46, "empty"}, {47, "empty"}, {48, "empty"},
               {50, "empty"}, {53, "empty"}}},
    // Slave CPLD registers 14-19 (0x0E-0x13) hold RX loss, port p at bit
    // p%8 of register 14 + p/8: ports 1, 5 (empty) and 46.
    {.name = "ARxLoss", .model = &model_a,
     .scenario = R"({"registers": [{"bus": 2, "address": "0x33", "register": 14, "value": "0x22"},
                                  {"bus": 2, "address": "0x33", "register": 19, "value": "0x40"}]})",
     .cages = {{1, "rx-loss"}, {46, "rx-loss"}}},
    // An SFP+ port's transmitter through the slave CPLD, a QSFP port's
    // through its module's byte 86.
    {.name = "ATxDisabled", .model = &model_a,
     .steps = {"port 2 control tx-disable 1", "port 50 control tx-disable 1"},
     .cages = {{2, "tx-disabled"}, {50, "tx-disabled"}}},
    // A module held in reset does not answer: its EEPROM is a failed read.
    {.name = "AResetAndLowPower", .model = &model_a,
     .steps = {"port 48 control reset 1", "port 53 control lp-mode 1"}, .status = 1,
     .cages = {{48, "reset"}, {53, "low-power"}}},
    {.name = "AFailedSupply", .model = &model_a,
     .scenario = R"({"units": {"psus": {"2": "failed"}}})",
     .leds = {{3, "yellow-blinking"}}, .psus = {{2, "failed"}}},
    {.name = "ARemovedTray", .model = &model_a,
     .scenario = R"({"units": {"fan_trays": {"1": "removed"}}})",
     .leds = {{7, "yellow"}, {4, "yellow-blinking"}, {2, "yellow-blinking"}},
     .trays = {{1, "absent"}}},
    {.name = "BHealthy", .model = &model_b},
    {.name = "BEmptyCages", .model = &model_b,
     .scenario = R"({"units": {"modules": {"0": "removed", "1": "removed", "3": "removed",
        "10": "removed", "20": "removed", "31": "removed"}}})",
     .cages = {{0, "empty"}, {1, "empty"}, {3, "empty"}, {10, "empty"}, {20, "empty"},
               {31, "empty"}}},
    {.name = "BResetAndLowPower", .model = &model_b,
     .steps = {"port 3 control reset 1", "port 20 control lp-mode 1"}, .status = 1,
     .cages = {{3, "reset"}, {20, "low-power"}}},
    {.name = "BFailedSupply", .model = &model_b,
     .scenario = R"({"units": {"psus": {"1": "failed"}}})",
     .leds = {{2, "yellow-blinking"}}, .psus = {{1, "failed"}}},
    {.name = "BRemovedTray", .model = &model_b,
     .scenario = R"({"units": {"fan_trays": {"2": "removed"}}})",
     .leds = {{8, "yellow"}, {3, "yellow-blinking"}}, .trays = {{2, "absent"}}},
};
// clang-format on

int number(const json &element, const char *key)
{
    return std::stoi(element.at(key).get<std::string>());
}

// "yellow" for "yellow-blinking": the LED legend's swatch of the colour.
std::string colour_of(const std::string &mode)
{
    const std::string suffix = "-blinking";
    if (mode.size() > suffix.size() && mode.ends_with(suffix))
        return mode.substr(0, mode.size() - suffix.size());
    return mode;
}

class FrontPanel : public ::testing::TestWithParam<Case>
{
};

TEST_P(FrontPanel, EveryCageLedAndUnitInItsState)
{
    const Case &c = GetParam();
    const ModelFacts &m = *c.model;
    std::vector<std::string> steps = {"manage"};
    steps.insert(steps.end(), c.steps.begin(), c.steps.end());
    const Picture p = draw(m, c.scenario, steps);
    ASSERT_EQ(p.result.status, c.status) << p.result.err;
    ASSERT_EQ(p.why, "") << p.result.out.substr(0, 2000);
    const json &r = p.read;
    EXPECT_EQ(r["platform"],
              m.model == std::string("a") ? "x86-64-tarn-m71-q5-r0" : "x86-64-tarn-m73-q6-r0");
    EXPECT_EQ(r["image"][0].get<int>(), std::stoi(r["width"].get<std::string>()));
    EXPECT_EQ(r["image"][1].get<int>(), std::stoi(r["height"].get<std::string>()));

    // The legend's colours tell every state apart.
    const json &legend = r["legend"];
    for (const char *row : {"cage", "led", "unit"}) {
        std::set<std::string> colours;
        for (const auto &[state, colour] : legend[row].items())
            colours.insert(colour.get<std::string>());
        EXPECT_EQ(colours.size(), legend[row].size()) << row << " " << legend[row].dump();
    }
    ASSERT_EQ(legend["cage"].size(), 7u) << legend.dump();

    std::map<int, int> seen;
    for (const json &cage : r["port"]) {
        const int port = number(cage, "port");
        SCOPED_TRACE("port " + std::to_string(port));
        ++seen[port];
        const int label = (m.swapped_pairs ? port ^ 1 : port) + 1;
        EXPECT_EQ(number(cage, "label"), label);
        EXPECT_EQ(cage["kind"], port >= m.first_qsfp ? "qsfp" : "sfp");
        std::string expected = m.modules.count(port) ? "present" : "empty";
        if (auto it = c.cages.find(port); it != c.cages.end())
            expected = it->second;
        const std::string state = cage["state"];
        EXPECT_EQ(state, expected);
        EXPECT_EQ(cage["pixel"], legend["cage"][state]) << "the centre is not its state's colour";
        EXPECT_EQ(cage["title"].get<std::string>().rfind("Port " + std::to_string(label) + " (", 0),
                  0u)
            << cage["title"];
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(m.ports));
    for (const auto &[port, n] : seen)
        EXPECT_EQ(n, 1) << "port " << port << " drawn " << n << " times";

    std::map<int, std::string> leds = m.leds_after_a_pass;
    for (const auto &[led, mode] : c.leds)
        leds[led] = mode;
    std::set<int> led_numbers;
    for (const json &led : r["led"]) {
        const int n = number(led, "led");
        SCOPED_TRACE("LED " + std::to_string(n));
        EXPECT_TRUE(led_numbers.insert(n).second) << "drawn twice";
        const std::string state = led["state"];
        if (auto it = leds.find(n); it != leds.end()) {
            EXPECT_EQ(state, it->second);
        }
        ASSERT_TRUE(legend["led"].contains(colour_of(state))) << state;
        EXPECT_EQ(led["pixel"], legend["led"][colour_of(state)]);
    }
    EXPECT_EQ(led_numbers, (std::set<int>{1, 2, 3, 4, 5, 6, 7, 8}));

    const auto units = [&](const char *kind, const std::map<int, std::string> &expected,
                           size_t count) {
        EXPECT_EQ(r[kind].size(), count) << kind;
        for (const json &unit : r[kind]) {
            const int n = number(unit, kind);
            SCOPED_TRACE(std::string(kind) + " " + std::to_string(n));
            const std::string state = unit["state"];
            const auto it = expected.find(n);
            EXPECT_EQ(state, it != expected.end() ? it->second : "ok");
            EXPECT_EQ(unit["pixel"], legend["unit"][state]);
        }
    };
    units("psu", c.psus, 2);
    units("tray", c.trays, 3);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrontPanel, ::testing::ValuesIn(cases),
                         [](const auto &p) { return std::string(p.param.name); });

// SFF-8472 memories of an SFP+ module whose vendor name holds every
// character XML gives a meaning and a control byte: A0h with its two check
// codes, diagnostics implemented and internally calibrated (byte 92 0x68); A2h
// with a check code over zero thresholds and readings of 25.5 °C (0x1980 in
// 1/256 °C), 0.5 mW transmitted (5000 in 0.1 µW, -3.01 dBm) and 0.4 mW
// received (4000, -3.98 dBm).
std::string hostile_module(int port)
{
    std::vector<uint8_t> a0(256, 0), a2(256, 0);
    a0[0] = 0x03;
    a0[1] = 0x04;
    a0[2] = 0x07;
    const auto put = [&](size_t at, const std::string &text) {
        for (size_t i = 0; i < 16; ++i)
            a0[at + i] = i < text.size() ? static_cast<uint8_t>(text[i]) : ' ';
    };
    put(20, "<&\"'>VENDOR\x01");
    put(40, "PN-TEST");
    put(68, "SN-ESCAPE");
    a0[92] = 0x68;
    const auto sum = [](const std::vector<uint8_t> &m, size_t from, size_t to) {
        unsigned s = 0;
        for (size_t i = from; i <= to; ++i)
            s += m[i];
        return static_cast<uint8_t>(s);
    };
    a0[63] = sum(a0, 0, 62);
    a0[95] = sum(a0, 64, 94);
    a2[96] = 0x19, a2[97] = 0x80;
    a2[102] = 0x13, a2[103] = 0x88;
    a2[104] = 0x0F, a2[105] = 0xA0;
    a2[95] = sum(a2, 0, 94);
    return R"({"modules": [{"port": )" + std::to_string(port) + R"(, "eeprom": ")" +
           hex_string(a0) + R"(", "dom": ")" + hex_string(a2) + R"("}]})";
}

const json *cage_of(const json &read, int port)
{
    for (const json &cage : read["port"])
        if (number(cage, "port") == port)
            return &cage;
    return nullptr;
}

TEST(FrontPanelTitles, TellTheModuleItsReadingsAndEveryByteSafely)
{
    vexa_test::TempDir dir;
    const std::string log = dir.file("tx.jsonl");
    const Picture p = draw(model_a, hostile_module(5), {}, "--transactions " + log);
    ASSERT_EQ(p.result.status, 0) << p.result.err;
    ASSERT_EQ(p.why, "");
    const json *cage = cage_of(p.read, 5);
    ASSERT_NE(cage, nullptr);
    EXPECT_EQ((*cage)["state"], "present");
    EXPECT_EQ((*cage)["title"], "Port 6 (SFP+ cage, library port 5): module present\n"
                                "SFP/SFP+/SFP28, <&\"'>VENDOR\\x01 PN-TEST, S/N SN-ESCAPE\n"
                                "Temperature 25.50 °C\n"
                                "TX power 0.5000 mW (-3.01 dBm)\n"
                                "RX power 0.4000 mW (-3.98 dBm)\n"
                                "RX loss no, TX disabled no");
    // The diagnostics page came off the bus: port 5 selected on the
    // multiplexer (master register 17 = port + 1), then device 0x51 on bus 4.
    bool selected = false, read = false;
    for (const std::string &line : lines_of(slurp(log))) {
        const json t = json::parse(line);
        if (t["bus"] == 2 && hex(t["address"]) == 0x32 && t["kind"] == "byte-data-write" &&
            hex(t["register"]) == 17)
            selected = t["data"] == "06";
        if (selected && t["bus"] == 4 && hex(t["address"]) == 0x51 && t["kind"] == "i2c-block-read")
            read = true;
    }
    EXPECT_TRUE(read) << "no A2h read of port 5";
}

// What the picture reads: the controls of each cage with a module, from the
// registers the hardware has them in; what it writes: the module selection
// alone.
struct BusCase {
    const ModelFacts *model;
    int cpld_bus;
    std::set<std::pair<int, int>> writable;  // (CPLD address, register): the selection
    std::set<std::pair<int, int>> read_regs; // control registers of the cages with modules
};

TEST(FrontPanelBus, ReadsTheControlsAndWritesNothingButTheSelection)
{
    const BusCase bus_cases[] = {
        // Model A: slave TX disable 8 + p/8 for SFP+ ports 0-3, 8, 17, 30, 46,
        // 47; master reset 13 and low power 11 for the QSFP ports; selection in
        // master registers 10 and 17.
        {&model_a,
         2,
         {{0x32, 10}, {0x32, 17}},
         {{0x33, 8}, {0x33, 9}, {0x33, 10}, {0x33, 11}, {0x33, 13}, {0x32, 13}, {0x32, 11}}},
        // Model B: reset slave 6/7, master 16/17; low power slave 2/3, master
        // 12/13 (ports 0, 1, 3 / 10 / 20 / 31); selection in slave 0/1 and master
        // 10/11.
        {&model_b,
         10,
         {{0x33, 0}, {0x33, 1}, {0x32, 10}, {0x32, 11}},
         {{0x33, 6},
          {0x33, 7},
          {0x32, 16},
          {0x32, 17},
          {0x33, 2},
          {0x33, 3},
          {0x32, 12},
          {0x32, 13}}},
    };
    for (const BusCase &b : bus_cases) {
        SCOPED_TRACE(b.model->model);
        vexa_test::TempDir dir;
        const std::string log = dir.file("tx.jsonl");
        const Picture p = draw(*b.model, "", {}, "--transactions " + log);
        ASSERT_EQ(p.result.status, 0) << p.result.err;
        ASSERT_EQ(p.why, "");
        std::set<std::pair<int, int>> reads;
        int module_bytes = 0;
        for (const std::string &line : lines_of(slurp(log))) {
            const json t = json::parse(line);
            const std::string kind = t["kind"];
            const bool write = kind.find("write") != std::string::npos;
            if (t["bus"] == b.cpld_bus && kind == "byte-data-read")
                reads.insert({hex(t["address"]), hex(t["register"])});
            if (write) {
                EXPECT_TRUE(t["bus"] == b.cpld_bus &&
                            b.writable.count({hex(t["address"]), hex(t["register"])}))
                    << line;
            }
            // Model A's QSFP transmitter disable: byte 86 of each module.
            module_bytes += t["bus"] == 5 && hex(t["address"]) == 0x50 &&
                            kind == "byte-data-read" && hex(t["register"]) == 86;
        }
        for (const auto &reg : b.read_regs)
            EXPECT_TRUE(reads.count(reg)) << "no read of CPLD 0x" << std::hex << reg.first
                                          << " register " << std::dec << reg.second;
        if (b.model == &model_a) {
            EXPECT_EQ(module_bytes, 3) << "QSFP ports 48, 50, 53";
        }
    }
}

// The README's picture is the demo chassis as the tool draws it now: every
// cage, LED and unit of the committed file in the state a fresh drawing of
// the same chassis gives it.
TEST(FrontPanelReadme, ThePictureIsTheDemoChassisAsDrawnNow)
{
    const std::string doc = checkers + "/../../doc/front-panel-model-a";
    const Picture fresh = draw(model_a, slurp(doc + ".json"), {"manage"});
    ASSERT_EQ(fresh.result.status, 1) << "port 51 held in reset: " << fresh.result.err;
    ASSERT_EQ(fresh.why, "");
    vexa_test::TempDir dir;
    const Result committed =
        run(python + " " + checkers + "/check_svg.py " + doc + ".svg " + dir.file("doc.png"));
    ASSERT_EQ(committed.status, 0) << committed.out << committed.err;
    const json old = json::parse(committed.out);
    for (const char *kind : {"port", "led", "psu", "tray", "fan"}) {
        SCOPED_TRACE(kind);
        const auto states = [&](const json &read) {
            std::map<int, std::string> m;
            for (const json &e : read[kind])
                m[number(e, kind)] = e["state"];
            return m;
        };
        EXPECT_EQ(states(old), states(fresh.read));
    }
}

TEST(FrontPanelCommandLine, SvgIsAPictureOfTheWholeSwitchToANamedFile)
{
    for (const char *args :
         {"--json show --svg", "--metrics show --svg", "show --svg fan", "manage --svg-file ''"}) {
        SCOPED_TRACE(args);
        const Result r = run_tool("a", args);
        EXPECT_EQ(r.status, 2) << r.err;
        // With --json the usage error is a document of its own; else nothing.
        if (std::string(args).rfind("--json", 0) == 0)
            EXPECT_NE(r.out.find("\"error\": \"show --svg writes a picture"), std::string::npos)
                << r.out;
        else
            EXPECT_EQ(r.out, "");
        EXPECT_NE(r.err.find("--svg"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("pass 1"), std::string::npos) << "no pass runs";
    }
}

TEST(FrontPanelManage, WritesThePictureAfterEveryPassWhole)
{
    vexa_test::TempDir dir;
    const std::string file = dir.file("panel.svg");
    const Result r = run_tool("a", "manage --count 2 --interval 0 --svg-file " + file,
                              scenarios + "/model-a-degraded.json");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("pass 2:"), std::string::npos) << r.out;
    // Nothing but the picture is left in the directory.
    std::vector<std::string> names;
    for (const auto &e : std::filesystem::directory_iterator(dir.path()))
        names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"panel.svg"});
    const Result checked =
        run(python + " " + checkers + "/check_svg.py " + file + " " + dir.file("panel.png"));
    ASSERT_EQ(checked.status, 0) << checked.out << checked.err;
    const json read = json::parse(checked.out);
    // As the passes left the switch: a failed supply blinks the power LED.
    for (const json &led : read["led"])
        if (number(led, "led") == 3) {
            EXPECT_EQ(led["state"], "yellow-blinking");
        }
    for (const json &tray : read["tray"])
        if (number(tray, "tray") == 1) {
            EXPECT_EQ(tray["state"], "absent");
        }
}

TEST(FrontPanelManage, APictureThatCannotBeWrittenIsAFailureOfThePass)
{
    vexa_test::TempDir dir;
    for (const std::string &target : {dir.path(), dir.file("missing/panel.svg")}) {
        SCOPED_TRACE(target);
        const Result r = run_tool("a", "manage --svg-file " + target);
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.out.find("pass 1:"), std::string::npos) << "the pass ran";
        EXPECT_NE(r.err.find("vexa-platform: warning: the picture not written: "),
                  std::string::npos)
            << r.err;
    }
}

} // namespace front_panel_cases
