// Optical modules through the real vexa-platform on the virtual chassis of
// both models: SFP+ and QSFP ports of model A, QSFP ports of model B. The
// module memories are built here from the byte layouts of SFF-8472,
// SFF-8636 and CMIS (tests/optics/modules.hpp), put in the cages by a
// scenario, and the expected values come from the standards' definitions:
// the units of the monitors (1/256 degree C, 100 uV, 2 uA, 0.1 uW), the
// external calibration formulas, the threshold layouts and the flag bits.
// Each case asserts the text, the JSON numbers, the metrics samples and
// what reached the module's bus: the page select (byte 127), the read of
// the selected page, the return to page 00h, and no page select at all on
// flat memory, on modules of no known layout and in "show".
#include "tool_run.hpp"

#include "modules.hpp"
#include "test_text.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <fstream>
#include <functional>
#include <map>

namespace modules_cases
{

using namespace tool_test;
using namespace optics_test;
using nlohmann::json;

// What a module holds: device 0x50, an SFP's A2h page, upper pages.
struct Memories {
    Image eeprom;
    std::optional<Image> dom;
    std::map<int, Image> pages;
};

// The externally calibrated SFP: raw counts that internal
// calibration reads as 25.0 degrees C, 3.3 V, 6.0 mA, 0.5 mW and 0.4 mW, with
// constants solved from SFF-8472's formulas (X = slope x X_AD + offset,
// slopes unsigned 8.8 fixed point, offsets signed; RX power = sum of
// Rx_PWR(i) x RX_AD^i in single precision) to read 20.0 degrees C,
// 3.29 V, 12.0 mA, 0.25 mW and 0.8 mW:
//   temperature 0.75 x 6400 + 320 = 5120 (1/256 degree C: 20.0)
//   bias        2 x 3000 + 0      = 6000 (2 uA: 12.0 mA)
//   TX power    0.625 x 5000 - 625 = 2500 (0.1 uW: 0.25 mW)
//   Vcc         1 x 33000 - 100   = 32900 (100 uV: 3.29 V)
//   RX power    4000^2 / 4096 + 4000 + 93.75 = 8000 (0.8 mW)
Memories external_sfp()
{
    Image a0 = sfp_lr();
    Image a2 = sfp_a2();
    a2.single(56, 0).single(60, 0).single(64, 1.0f / 4096).single(68, 1.0f).single(72, 93.75f);
    a2.word(76, 2 * 256).sword(78, 0);
    a2.word(80, 160).sword(82, -625);
    a2.word(84, 192).sword(86, 320);
    a2.word(88, 256).sword(90, -100);
    return {seal_a0(a0), seal_a2(a2), {}};
}

Memories sfp(Image (*build)(), bool with_a2)
{
    Image a0 = build();
    Image a2 = sfp_a2();
    return {seal_a0(a0), with_a2 ? std::optional<Image>(seal_a2(a2)) : std::nullopt, {}};
}

Memories qsfp_paged()
{
    Image m = qsfp_sr4();
    return {seal_qsfp(m), std::nullopt, {{3, qsfp_page03()}}};
}

Memories qsfp_flat()
{
    Image m = qsfp_lr4();
    return {seal_qsfp(m), std::nullopt, {}};
}

// QSFP+ with CMIS (0x1E), paged, with pages 01h and 02h.
Memories cmis_paged()
{
    Image m = cmis_qsfp_dd();
    m.set(0, {0x1E}).set(128, {0x1E});
    return {seal_cmis(m), std::nullopt, {{1, cmis_page01()}, {2, cmis_page02()}}};
}

Memories cmis_flat()
{
    Image m = cmis_osfp_dac();
    return {seal_cmis(m), std::nullopt, {}};
}

struct ModuleCase {
    const char *name;
    const char *model;
    int port;
    std::function<Memories()> build;
    int bus;                                              // the module's bus
    std::vector<std::string> eeprom, dom;                 // text expected in port N eeprom and dom
    std::vector<int> page_selects;                        // values written to byte 127, in order
    std::vector<std::pair<const char *, double>> numbers; // JSON pointers in port N dom
    std::vector<std::string> samples;                     // metrics lines
};

void PrintTo(const ModuleCase &c, std::ostream *os)
{
    *os << c.name;
}

// The numbers: 10 log10(0.5) = -3.01 dBm, 10 log10(0.4) = -3.98; QSFP
// lanes from bytes 34-57 (RX power, TX bias, TX power of lanes 1-4) and
// thresholds from page 03h bytes 128 (temperature), 184 (bias); CMIS module
// monitors in bytes 14-17, flags in byte 9 (bit 0 temperature high alarm),
// thresholds on page 02h with the bias multiplier of page 01h byte 160.
const ModuleCase cases[] = {
    {"SfpInternalA5",
     "a",
     5,
     [] { return sfp(sfp_sr, true); },
     4,
     {line("Identifier", "0x03 (SFP/SFP+/SFP28)"), line("Vendor", "ACME OPTICS (OUI 00:90:65)"),
      line("Wavelength", "850 nm"), line("Check codes", "CC_BASE ok, CC_EXT ok, CC_DMI ok")},
     {"Port 5 diagnostics page (device 0x51)\n00: 4b 00 fb 00", line("Calibration", "internal"),
      line("Temperature", "+25.00°C"), line("Vcc", "3.3000 V"), line("TX bias", "6.000 mA"),
      line("TX power", "0.5000 mW (-3.01 dBm)"), line("RX power", "0.4000 mW (-3.98 dBm)")},
     {},
     {{"/module/diagnostics/temperature_c", 25.0},
      {"/module/diagnostics/vcc_v", 3.3},
      {"/module/diagnostics/lanes/0/tx_bias_ma", 6.0},
      {"/module/diagnostics/lanes/0/tx_power/mw", 0.5},
      {"/module/diagnostics/lanes/0/rx_power/dbm", -3.98}},
     {"vexa_port_module_temperature_celsius{port=\"5\"} 25",
      "vexa_port_module_supply_voltage_volts{port=\"5\"} 3.3",
      "vexa_port_module_tx_bias_amperes{port=\"5\",lane=\"1\"} 0.006",
      "vexa_port_module_tx_power_watts{port=\"5\",lane=\"1\"} 0.0005",
      "vexa_port_module_rx_power_watts{port=\"5\",lane=\"1\"} 0.0004"}},
    // Thresholds through the same constants: 75 degrees C is 0.75 x 19200 +
    // 320 = 14720/256 = 57.50.
    {"SfpExternalA6",
     "a",
     6,
     external_sfp,
     4,
     {line("Wavelength", "1310 nm"), line("Lengths", "SMF 10 km, SMF 10000 m")},
     {line("Calibration", "external"), line("Temperature", "+20.00°C"), line("Vcc", "3.2900 V"),
      line("TX bias", "12.000 mA"), line("TX power", "0.2500 mW (-6.02 dBm)"),
      line("RX power", "0.8000 mW (-0.97 dBm)"),
      line("Temperature", "-2.50°C / +1.25°C / +53.75°C / +57.50°C", 4)},
     {},
     {{"/module/diagnostics/temperature_c", 20.0},
      {"/module/diagnostics/lanes/0/tx_bias_ma", 12.0},
      {"/module/diagnostics/lanes/0/tx_power/mw", 0.25},
      {"/module/diagnostics/lanes/0/rx_power/mw", 0.8},
      {"/module/thresholds/temperature_c/high_alarm", 57.5}},
     {"vexa_port_module_temperature_celsius{port=\"6\"} 20",
      "vexa_port_module_tx_bias_amperes{port=\"6\",lane=\"1\"} 0.012",
      "vexa_port_module_tx_power_watts{port=\"6\",lane=\"1\"} 0.00025",
      "vexa_port_module_rx_power_watts{port=\"6\",lane=\"1\"} 0.0008"}},
    {"SfpWithoutDiagnosticsA7",
     "a",
     7,
     [] { return sfp(sfp_dac, false); },
     4,
     {line("Compliance", "Passive cable"), line("Lengths", "copper cable 3 m")},
     {"Port 7: the module has no diagnostics page (device 0x51)\n",
      line("Diagnostics",
           "not available: the module has no digital diagnostics (A0h byte 92 bit 6)")},
     {},
     {},
     {}},
    {"QsfpPagedA49",
     "a",
     49,
     qsfp_paged,
     5,
     {line("Identifier", "0x11 (QSFP28)"), line("Memory", "paged"),
      line("Wavelength", "850.00 nm ± 10.000 nm"),
      "Page 03h (device 0x50, bytes 128-255)\n80: 4b 00"},
     {"Port 49 module monitors (device 0x50, lower memory)\n", line("Temperature", "+35.50°C"),
      line("Vcc", "3.2999 V"),
      line("Lane 2", "TX bias 7.250 mA, TX power 0.6100 mW (-2.15 dBm), RX power 0.0000 mW (no "
                     "light)"),
      line("Temperature", "-5.00°C / +0.00°C / +70.00°C / +75.00°C", 4),
      line("TX bias", "2.000 mA / 4.000 mA / 12.000 mA / 15.000 mA", 4)},
     {3, 0},
     {{"/module/diagnostics/temperature_c", 35.5},
      {"/module/diagnostics/lanes/3/rx_power/mw", 1.0},
      {"/module/thresholds/tx_bias_ma/high_alarm", 15.0},
      {"/module/thresholds/vcc_v/low_warning", 3.1}},
     {"vexa_port_module_temperature_celsius{port=\"49\"} 35.5",
      "vexa_port_module_supply_voltage_volts{port=\"49\"} 3.2999",
      "vexa_port_module_tx_bias_amperes{port=\"49\",lane=\"2\"} 0.00725",
      "vexa_port_module_rx_power_watts{port=\"49\",lane=\"2\"} 0",
      "vexa_port_module_rx_power_watts{port=\"49\",lane=\"4\"} 0.001"}},
    {"QsfpPagedB7",
     "b",
     7,
     qsfp_paged,
     12,
     {line("Identifier", "0x11 (QSFP28)"), line("Memory", "paged")},
     {line("Temperature", "+35.50°C"),
      line("RX power",
           "0.0500 mW (-13.01 dBm) / 0.1000 mW (-10.00 dBm) / 2.5000 mW (3.98 dBm) / "
           "3.0000 mW (4.77 dBm)",
           4)},
     {3, 0},
     {{"/module/thresholds/rx_power/high_alarm/mw", 3.0},
      {"/module/thresholds/rx_power/high_alarm/dbm", 4.77}},
     {"vexa_port_module_temperature_celsius{port=\"7\"} 35.5"}},
    {"QsfpFlatB8",
     "b",
     8,
     qsfp_flat,
     12,
     {line("Memory", "flat (upper page 00h only)"), line("Wavelength", "1310.00 nm ± 1.300 nm")},
     {line("Temperature", "+35.50°C"),
      line("Thresholds", "not available: flat memory: the module has no page 03h")},
     {},
     {{"/module/diagnostics/vcc_v", 3.2999}},
     {"vexa_port_module_supply_voltage_volts{port=\"8\"} 3.2999"}},
    // Page 01h: SMF 2 km (0x42), 26220 x 0.05 nm, 1300 x 0.005 nm; page 02h
    // bias words 1000-5000 in 2 uA times 2 (byte 160 bits 4-3 = 01b).
    {"CmisPagedA51",
     "a",
     51,
     cmis_paged,
     5,
     {line("Identifier", "0x1e (QSFP+ with CMIS)"), line("Standard", "CMIS (revision 5.0)"),
      line("Vendor", "ACME OPTICS (OUI 00:17:6a)"), line("Serial", "DD0001"),
      line("Lengths", "SMF 2 km"), line("Wavelength", "1311.00 nm ± 6.500 nm"),
      line("Memory", "paged")},
     {line("Temperature", "+45.00°C"), line("Vcc", "3.3000 V"),
      line("TX bias", "4.000 mA / 6.000 mA / 18.000 mA / 20.000 mA", 4),
      line("Flags", "Temperature high alarm"),
      line("Out of range", "Temperature above its high alarm (the module's flags)")},
     {1, 2, 0},
     {{"/module/diagnostics/temperature_c", 45.0},
      {"/module/thresholds/tx_bias_ma/low_alarm", 4.0},
      {"/module/thresholds/temperature_c/high_alarm", 80.0}},
     {"vexa_port_module_temperature_celsius{port=\"51\"} 45",
      "vexa_port_module_supply_voltage_volts{port=\"51\"} 3.3"}},
    {"CmisFlatB9",
     "b",
     9,
     cmis_flat,
     12,
     {line("Identifier", "0x19 (OSFP)"), line("Memory", "flat (upper page 00h only)"),
      line("Lengths", "cable assembly 2.0 m")},
     {line("Diagnostics", "not available: the module has no module monitors"),
      line("Thresholds", "not available: flat memory: the module has no page 02h")},
     {},
     {},
     {}},
    // What is not a known module: said plainly beside the bytes, no
    // numbers, and nothing selected on it.
    {"BlankOnesA10",
     "a",
     10,
     [] {
         return Memories{Image(256, 0xFF), Image(256, 0xFF), {}};
     },
     4,
     {"00: ff ff ff ff", "  The EEPROM is blank (all 256 bytes 0xff): no module data.\n"},
     {"00: ff ff ff ff", "  The EEPROM is blank (all 256 bytes 0xff): no module data.\n"},
     {},
     {},
     {}},
    {"BlankZerosB11",
     "b",
     11,
     [] {
         return Memories{Image(256, 0x00), std::nullopt, {}};
     },
     12,
     {"  The EEPROM is blank (all 256 bytes 0x00): no module data.\n"},
     {"00: 00 00 00 00", "  The EEPROM is blank (all 256 bytes 0x00): no module data.\n"},
     {},
     {},
     {}},
    {"DwdmSfpA12",
     "a",
     12,
     [] {
         Memories m = sfp(sfp_sr, true);
         m.eeprom.set(0, {0x0B});
         seal_a0(m.eeprom);
         return m;
     },
     4,
     {"00: 0b 04 07", "  Identifier 0x0b (DWDM-SFP/SFP+ (not using SFF-8472)) is no SFF-8472, "
                      "SFF-8636 or CMIS module: not decoded.\n"},
     {"  Identifier 0x0b (DWDM-SFP/SFP+ (not using SFF-8472)) is no SFF-8472, SFF-8636 or CMIS "
      "module: not decoded.\n"},
     {},
     {},
     {}},
    {"QsfpFailedCheckCodeA52",
     "a",
     52,
     [] {
         Memories m = qsfp_paged();
         m.eeprom.flip(148);
         return m;
     },
     5,
     {"  Check codes:        lower memory not covered, CC_BASE failed (",
      "the module data cannot be trusted and is not decoded.\n"},
     {"the module data cannot be trusted and is not decoded.\n"},
     {},
     {},
     {}},
    {"VendorIdentifierB12",
     "b",
     12,
     [] {
         Memories m = cmis_paged();
         m.eeprom.set(0, {0x80});
         return m;
     },
     12,
     {"  Identifier 0x80 (Vendor specific) is no SFF-8472, SFF-8636 or CMIS module: not "
      "decoded.\n"},
     {"00: 80 50 00"},
     {},
     {},
     {}},
};

// The scenario that puts every case of a model in its cage.
std::string scenario_of(const std::string &model, const vexa_test::TempDir &dir)
{
    json modules = json::array();
    for (const ModuleCase &c : cases) {
        if (c.model != model)
            continue;
        const Memories m = c.build();
        json entry{{"port", c.port}, {"eeprom", hex_string(m.eeprom.bytes)}};
        if (m.dom)
            entry["dom"] = hex_string(m.dom->bytes);
        for (const auto &[page, bytes] : m.pages)
            entry["pages"][std::to_string(page)] = hex_string(bytes.bytes);
        modules.push_back(entry);
    }
    const std::string file = dir.file("modules-" + model + ".json");
    std::ofstream(file) << json{{"modules", modules}}.dump();
    return file;
}

// The values written to byte 127 of the module's device 0x50, in order, and
// whether each page select was followed by a read of all 256 bytes before
// the next one.
struct PageTraffic {
    std::vector<int> selects;
    bool whole_reads = true;
};

PageTraffic page_traffic(const std::string &log, int bus)
{
    PageTraffic t;
    size_t read_since_select = 256;
    for (const std::string &l : lines_of(log)) {
        const json tx = json::parse(l);
        if (tx["address"] != "0x50" || tx["result"] != 0)
            continue;
        const std::string kind = tx["kind"];
        if (kind == "byte-data-write" && tx["register"] == "0x7f") {
            EXPECT_EQ(tx["bus"], bus) << l;
            if (!t.selects.empty() && t.selects.back() != 0)
                t.whole_reads = t.whole_reads && read_since_select == 256;
            t.selects.push_back(std::stoi(tx["data"].get<std::string>(), nullptr, 16));
            read_since_select = 0;
        } else if (kind.find("read") != std::string::npos && tx["bus"] == bus) {
            read_since_select += tx["length"].get<size_t>();
        }
    }
    return t;
}

class Modules : public testing::TestWithParam<ModuleCase>
{
  protected:
    static void SetUpTestSuite()
    {
        dir = new vexa_test::TempDir;
        for (const char *model : {"a", "b"}) {
            scenario[model] = scenario_of(model, *dir);
            // Every module's metrics, from one show; show never selects a page.
            const std::string log = dir->file(std::string("show-") + model + ".jsonl");
            metrics[model] = dir->file(std::string("metrics-") + model + ".prom");
            const Result r = run(on_chassis(model, "--metrics show ports", scenario[model],
                                            "--transactions " + log) +
                                 " > " + metrics[model]);
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_TRUE(page_traffic(slurp(log), -1).selects.empty()) << "show selected a page";
        }
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    static inline vexa_test::TempDir *dir = nullptr;
    static inline std::map<std::string, std::string> scenario, metrics;
};

TEST_P(Modules, TextJsonMetricsAndBus)
{
    const ModuleCase &c = GetParam();
    const std::string port = std::to_string(c.port);
    const Result eeprom = run_tool(c.model, "port " + port + " eeprom", scenario[c.model]);
    EXPECT_EQ(eeprom.status, 0) << eeprom.err;
    for (const std::string &part : c.eeprom)
        EXPECT_PRED2(holds, eeprom.out, part);

    const std::string log = dir->file(std::string(c.name) + ".jsonl");
    const Result dom = run(
        on_chassis(c.model, "port " + port + " dom", scenario[c.model], "--transactions " + log));
    EXPECT_EQ(dom.status, 0) << dom.err;
    EXPECT_EQ(dom.err, "");
    for (const std::string &part : c.dom)
        EXPECT_PRED2(holds, dom.out, part);
    const PageTraffic pages = page_traffic(slurp(log), c.bus);
    EXPECT_EQ(pages.selects, c.page_selects);
    EXPECT_TRUE(pages.whole_reads) << "a selected page was not read whole before the next select";

    const std::string doc = dir->file(std::string(c.name) + ".json");
    const Result j =
        run(on_chassis(c.model, "--json port " + port + " dom", scenario[c.model]) + " > " + doc);
    EXPECT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(schema_errors(doc), "");
    const json parsed = json::parse(slurp(doc));
    for (const auto &[pointer, value] : c.numbers)
        EXPECT_EQ(parsed.at(json::json_pointer(pointer)).get<double>(), value) << pointer;
    if (c.numbers.empty()) {
        // No numbers for what has none: no readings, thresholds or lanes.
        EXPECT_TRUE(parsed["module"]["diagnostics"]["temperature_c"].is_null());
        EXPECT_TRUE(parsed["module"]["diagnostics"]["lanes"].empty());
        EXPECT_FALSE(parsed["module"]["thresholds"]["available"].get<bool>());
    }

    const std::string prom = slurp(metrics[c.model]);
    for (const std::string &sample : c.samples)
        EXPECT_PRED2(holds, prom, sample + "\n");
    if (c.samples.empty()) {
        EXPECT_FALSE(holds(prom, "module_temperature_celsius{port=\"" + port + "\"")) << prom;
    }
}

INSTANTIATE_TEST_SUITE_P(Kinds, Modules, testing::ValuesIn(cases), case_name<ModuleCase>);

// The metrics of both models are valid exposition text, every family with
// one set of labels (port, and lane for the per-lane ones), and only for
// cages with a module.
TEST_F(Modules, MetricsAreValidAndOnlyForPresentModules)
{
    for (const char *model : {"a", "b"}) {
        EXPECT_EQ(metrics_errors(metrics[model]), "");
        for (const std::string &l : lines_of(slurp(metrics[model]))) {
            if (l.rfind("vexa_port_module_", 0) != 0)
                continue;
            const bool lane_family =
                l.find("_tx_") != std::string::npos || l.find("_rx_") != std::string::npos;
            EXPECT_EQ(l.find(",lane=\"") != std::string::npos, lane_family) << l;
        }
    }
    EXPECT_FALSE(holds(slurp(metrics["a"]), "vexa_port_module_temperature_celsius{port=\"4\"}"));
}

// show ports: one line a module, what is out of range on it, and what is
// not a module said as such.
TEST_F(Modules, ShowPortsLines)
{
    const Result a = run_tool("a", "show ports", scenario["a"]);
    EXPECT_EQ(a.status, 0) << a.err;
    for (const char *part :
         {"  port 5   SFP/SFP+/SFP28   ACME OPTICS      SFP-10G-SR       S/N SR0001\n",
          "  port 10  blank EEPROM\n",
          "  port 12  unknown module (identifier 0x0b, DWDM-SFP/SFP+ (not using SFF-8472))\n",
          "  port 51  QSFP+ with CMIS  ACME OPTICS      QDD-400G-DR4     S/N DD0001  out of "
          "range: Temperature above its high alarm\n",
          "  port 52  QSFP28  check code failed: not decoded\n"})
        EXPECT_PRED2(holds, a.out, part);
    const std::string doc = dir->file("show-a.json");
    const Result j = run(on_chassis("a", "--json show ports", scenario["a"]) + " > " + doc);
    EXPECT_EQ(j.status, 0) << j.err;
    EXPECT_EQ(schema_errors(doc), "");
    const json modules = json::parse(slurp(doc))["ports"]["modules"];
    for (const json &m : modules)
        if (m["port"] == 6) {
            EXPECT_EQ(m["module"]["diagnostics"]["vcc_v"].get<double>(), 3.29);
            EXPECT_EQ(m["diagnostics_status"], "ST_OK");
        }
}

// port --help names the control's values where CLI11 would count them.
TEST(ModulesUsage, PortHelpNamesTheControlValues)
{
    const Result r = run(program + " port --help");
    EXPECT_EQ(r.status, 0);
    EXPECT_PRED2(holds, r.out, "Usage: vexa-platform port [OPTIONS] port what [NAME [VALUE]]\n");
    EXPECT_EQ(r.out.find("(0x)"), std::string::npos) << r.out;
}

// An empty cage: "port N: no module" and status 1, on both models, for
// both commands, with a document that says so.
TEST(ModulesMissing, EmptyCageIsSaidWithStatusOne)
{
    const std::pair<const char *, int> empty[] = {{"a", 4}, {"a", 49}, {"b", 2}};
    for (const auto &[model, port] : empty)
        for (const char *what : {"eeprom", "dom"}) {
            const std::string args = "port " + std::to_string(port) + " " + what;
            SCOPED_TRACE(std::string(model) + ": " + args);
            const Result r = run_tool(model, args);
            EXPECT_EQ(r.status, 1);
            EXPECT_EQ(r.out, "");
            EXPECT_EQ(r.err,
                      "vexa-platform: error: port " + std::to_string(port) + ": no module\n");
            const Result j = run_tool(model, "--json " + args);
            EXPECT_EQ(j.status, 1);
            const json doc = json::parse(j.out);
            EXPECT_EQ(doc["status"], "ST_MISSING");
            EXPECT_TRUE(doc["module"].is_null());
        }
}

// Without the privilege to take the switch's hardware lock (CAP_IPC_OWNER
// dropped) no page is selected: the thresholds on page 03h are not
// available, and the text says why; lower memory is read as before.
TEST(ModulesUnlocked, NoPageSelectWithoutTheLock)
{
    vexa_test::TempDir dir;
    const std::string log = dir.file("tx.jsonl");
    const Result r =
        run(chassis_sim + " --model a --transactions " + log +
            " -- setpriv --bounding-set=-ipc_owner " + program + " --model a port 48 dom");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_PRED2(holds, r.err, "not taking the switch's hardware lock");
    EXPECT_PRED2(holds, r.out,
                 line("Thresholds", "not available: page 03h was not read (the switch's hardware "
                                    "lock is not held, and a page select must not interleave "
                                    "with another program's reads)"));
    EXPECT_PRED2(holds, r.out, line("Temperature", "+38.00°C"));
    EXPECT_TRUE(page_traffic(slurp(log), 5).selects.empty());
}

// A dump records the upper pages it could read, and a chassis built from it
// has them: the thresholds of page 03h come back.
TEST(ModulesDump, UpperPagesAreRecordedAndReplayed)
{
    vexa_test::TempDir dir;
    const std::string dump = dir.file("dump.json");
    const Result d = run_tool("a", "dump " + dump);
    ASSERT_EQ(d.status, 0) << d.err;
    const json doc = json::parse(slurp(dump));
    const json *qsfp = nullptr;
    for (const json &m : doc["raw"]["modules"])
        if (m["port"] == 48)
            qsfp = &m;
    ASSERT_NE(qsfp, nullptr);
    ASSERT_TRUE(qsfp->contains("pages")) << qsfp->dump();
    EXPECT_EQ((*qsfp)["pages"]["3"].get<std::string>().size(), 128u * 3 - 1);
    const Result r =
        run(chassis_sim + " --from-dump " + dump + " -- " + program + " --model a port 48 dom");
    ASSERT_EQ(r.status, 0) << r.err;
    // Page 03h of the chassis's module: temperature 75, -5, 70, 0 degrees C.
    EXPECT_PRED2(holds, r.out, line("Temperature", "-5.00°C / +0.00°C / +70.00°C / +75.00°C", 4));
}

} // namespace modules_cases
