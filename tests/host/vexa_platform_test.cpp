// vexa-platform as a user runs it: the real program loads the real driver
// library with dlopen and reads the virtual chassis of model A or B through
// it (chassis-sim), healthy and with faults. Expected values are the
// hardware's as described for each model (CPLD revisions 0x12, 0x21, 0x03
// read 2.1.3; a chassis fan's percentage is rpm x 100 / 19000, a supply
// fan's rpm x 100 / 18000; thresholds 45, 55 and 60 degrees).
#include "tool_run.hpp"

#include "sim/chassis.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

namespace vexa_platform_cases
{

using namespace tool_test;

bool has(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

// The line of the text that starts (after blanks and the object's number)
// with `name:`.
std::string line_of(const std::string &text, const std::string &name)
{
    for (const std::string &l : lines_of(text)) {
        size_t start = l.find_first_not_of(' ');
        if (start != std::string::npos && std::isdigit(static_cast<unsigned char>(l[start]))) {
            const size_t after = l.find_first_not_of("0123456789", start);
            if (after != std::string::npos && l.compare(after, 2, "  ") == 0)
                start = after + 2;
        }
        if (start != std::string::npos && l.compare(start, name.size() + 1, name + ":") == 0)
            return l;
    }
    return "(no line " + name + ")";
}

// The number of lines of a titled block, up to the blank line after it.
size_t block_lines(const std::string &text, const std::string &title)
{
    const std::vector<std::string> lines = lines_of(text);
    auto it = std::find(lines.begin(), lines.end(), title);
    size_t n = 0;
    if (it != lines.end())
        for (++it; it != lines.end() && !it->empty(); ++it)
            ++n;
    return n;
}

TEST(VexaPlatformShow, HealthyModelAAsText)
{
    const Result r = run_tool("a", "show");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out.rfind("x86-64-tarn-m71-q5-r0\n", 0), 0u) << r.out;
    EXPECT_TRUE(has(r.out, "\nCPLD versions: 2.1.3\n")) << r.out;
    EXPECT_TRUE(has(r.out, "  Platform Name: x86-64-tarn-m71-q5-r0\n")) << r.out;
    // The larger of the two core temperatures, 43 and 41 degrees.
    // The thresholds by their names, lowest first; no alarm below them.
    EXPECT_TRUE(has(line_of(r.out, "CPU Core"),
                    "+43.0°C  (warning +45.0°C, critical +55.0°C, shutdown +60.0°C)"))
        << r.out;
    EXPECT_FALSE(has(r.out, "ALARM")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "Switch (External)"), "+36.0°C"));
    EXPECT_TRUE(has(line_of(r.out, "QSFP Cages"), "+31.0°C"));
    const std::string fan = line_of(r.out, "Fan Tray 1, Left Fan");
    EXPECT_TRUE(has(fan, "10000 RPM  (52%, target 10000 RPM)  FT-M71F2B")) << fan;
    EXPECT_TRUE(has(fan, "  FRU type 1")) << fan;
    EXPECT_TRUE(has(line_of(r.out, "PSU-1 Fan"), "7200 RPM  (40%)")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "PSU-2"), "ok  PS-650AC-F  S/N PS26140002  FRU kind A"))
        << r.out;
    EXPECT_TRUE(has(line_of(r.out, "Health"), "green           (SOLID_GREEN)")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "Locator"), "off")) << r.out;
    EXPECT_TRUE(has(r.out, "Optical ports (54 ports, 12 modules)\n"
                           "  present:  0-3, 8, 17, 30, 46-48, 50, 53\n"
                           "  RX loss:  none\n"))
        << r.out;
    EXPECT_TRUE(has(r.out, "  port 48  QSFP28           TARN OPTICS      QSFP-100G-SR4    S/N "
                           "TS100048\n"))
        << r.out;
    // One object a line: 6 sensors, 8 fans, 2 supplies, 8 LEDs.
    EXPECT_EQ(block_lines(r.out, "Thermal sensors"), 6u);
    EXPECT_EQ(block_lines(r.out, "Fans"), 8u);
    EXPECT_EQ(block_lines(r.out, "Power supplies"), 2u);
    EXPECT_EQ(block_lines(r.out, "LEDs"), 8u);
}

TEST(VexaPlatformShow, HealthyModelBAsText)
{
    const Result r = run_tool("b", "show");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_EQ(r.out.rfind("x86-64-tarn-m73-q6-r0\n", 0), 0u) << r.out;
    EXPECT_TRUE(has(r.out, "\nCPLD versions: 2.1.3\n")) << r.out;
    // The sensor chip's registers in whole degrees: 0x23 holds 42.
    EXPECT_TRUE(has(line_of(r.out, "CPU1"), "+42.0°C")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "NIC"), "+33.0°C")) << r.out;
    // Master register 0x07 reads 0x25: the System LED's field 0x20 is solid
    // green, and model B's master LED is lit while its bit is set.
    EXPECT_TRUE(has(line_of(r.out, "System"), "green           (SOLID_GREEN)")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "Master"), "green           (SOLID_GREEN)")) << r.out;
    // The presence bitmap numbers the cages in swapped pairs; the program
    // shows them by the per-port numbers, where the modules are.
    EXPECT_TRUE(has(r.out, "Optical ports (32 ports, 6 modules)\n"
                           "  present:  0-1, 3, 10, 20, 31\n"))
        << r.out;
    EXPECT_FALSE(has(r.out, "RX loss")) << "model B has no RX-loss bitmap";
}

TEST(VexaPlatformShow, FaultsOfModelAAreStatesNotFailures)
{
    // A fan tray out, a supply failed, hot board sensors, a sensor file
    // missing, a fan at 900 RPM, an empty cage and a new module.
    const Result r = run_tool("a", "show", scenarios + "/model-a-degraded.json");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(has(line_of(r.out, "Fan Tray 2, Left Fan"), "absent")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "Fan Tray 2, Right Fan"), "absent")) << r.out;
    // At or below 1000 RPM a chassis fan has failed; its record carries no speed.
    EXPECT_TRUE(has(line_of(r.out, "Fan Tray 3, Left Fan"), "FAILED  (target 10000 RPM)")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "PSU-2"), "FAILED  (power not good)")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "PSU-2 Fan"), "FAILED")) << r.out;
    // Each reading at or above a threshold marked with the highest one it
    // crossed (45, 55 and 60 degrees).
    const std::string thresholds = "  (warning +45.0°C, critical +55.0°C, shutdown +60.0°C)";
    EXPECT_TRUE(
        has(line_of(r.out, "Switch (External)"), "+61.0°C" + thresholds + "  ALARM (shutdown)"))
        << r.out;
    EXPECT_TRUE(has(line_of(r.out, "QSFP Cages"), "+52.0°C" + thresholds + "  ALARM (warning)"))
        << r.out;
    if (switch_file_available()) {
        EXPECT_TRUE(
            has(line_of(r.out, "Switch (Internal)"), "+58.0°C" + thresholds + "  ALARM (critical)"))
            << r.out;
    }
    EXPECT_TRUE(has(line_of(r.out, "SFP Cages"), "absent")) << r.out;
    EXPECT_TRUE(has(r.out, "  present:  0-3, 5, 8, 17, 30, 46-47, 50, 53\n")) << r.out;
}

TEST(VexaPlatformShow, FaultsOfModelB)
{
    const Result r = run_tool("b", "show", checkers + "/scenarios/model-b-faults.json");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    // The sensor chip does not answer: sensors 1 to 3 are failed.
    for (const char *cpu : {"CPU0", "CPU1", "CPU2"})
        EXPECT_TRUE(has(line_of(r.out, cpu), "FAILED")) << cpu << r.out;
    // 61 degrees is at or above the shutdown threshold, 60.
    EXPECT_TRUE(has(line_of(r.out, "NIC"), "+61.0°C  (warning +45.0°C, critical +55.0°C, "
                                           "shutdown +60.0°C)  ALARM (shutdown)"))
        << r.out;
    EXPECT_TRUE(has(line_of(r.out, "PSU-1"), "absent")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "PSU-1 Fan"), "absent")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "Fan Tray 3, Left Fan"), "FAILED")) << r.out;
    EXPECT_TRUE(has(r.out, "  present:  0-1, 7, 10, 20, 31\n")) << r.out;
}

// A read that the library reports as failed is named on standard error and
// ends the program with status 1; everything else is still shown.
TEST(VexaPlatformShow, AFailedReadIsStatusOneWithTheReadNamed)
{
    const Result r =
        run_tool("a", "show thermal fan", checkers + "/scenarios/model-a-missing-coretemp.json");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_TRUE(has(line_of(r.out, "CPU Core"), "ERROR  ST_MISSING: not there")) << r.out;
    EXPECT_TRUE(has(line_of(r.out, "QSFP Cages"), "+31.0°C")) << r.out;
    EXPECT_TRUE(has(r.out, "\nFans\n")) << r.out;
    EXPECT_EQ(
        r.err,
        "vexa-platform: error: thermal sensor 0x02000001 (CPU Core): ST_MISSING: not there\n");
}

TEST(VexaPlatformShow, OneOrSeveralKinds)
{
    const Result r = run_tool("a", "show led psu");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("x86-64-tarn-m71-q5-r0\n", 0), 0u) << r.out;
    const size_t leds = r.out.find("\nLEDs\n"), psus = r.out.find("\nPower supplies\n");
    EXPECT_TRUE(leds != std::string::npos && psus != std::string::npos && leds < psus) << r.out;
    EXPECT_FALSE(has(r.out, "Thermal")) << r.out;
    const Result one = run_tool("a", "show eeprom");
    ASSERT_EQ(one.status, 0) << one.err;
    // The platform and its library come first, whatever is asked for.
    EXPECT_EQ(one.out.rfind("x86-64-tarn-m71-q5-r0\nLibrary: ", 0), 0u) << one.out;
    EXPECT_TRUE(has(one.out, "\n\nSystem EEPROM\n  Product Name: TARN-M71-Q5\n")) << one.out;
}

TEST(VexaPlatformShow, ColourOnlyWhenAskedOrOnATerminal)
{
    const std::string green_ok = "\033[32mok\033[0m";
    EXPECT_TRUE(has(run_tool("a", "--color always show psu").out, green_ok));
    EXPECT_FALSE(has(run_tool("a", "--color never show psu").out, "\033["));
    // Standard output is a pipe here.
    EXPECT_FALSE(has(run_tool("a", "show psu").out, "\033["));
    const Result bad = run_tool("a", "--color sometimes show psu");
    EXPECT_EQ(bad.status, 2);
}

// What the text shows of hardware texts cannot steer a terminal: an
// EEPROM's bytes that are no printable text show as \xNN.
TEST(VexaPlatformShow, HardwareTextsCannotSteerTheTerminal)
{
    const Result r = run_tool("a", "show fan");
    ASSERT_EQ(r.status, 0) << r.err;
    // The fixed-layout FRU serial holds the raw date code bytes 0x0e 0x05 0x14.
    EXPECT_TRUE(has(line_of(r.out, "Fan Tray 1, Left Fan"), "\\x0e\\x05\\x14")) << r.out;
    for (char c : r.out)
        EXPECT_TRUE(c == '\n' || static_cast<unsigned char>(c) >= 0x20) << int(c);
}

// ---- setting: what reaches the bus is what the hardware takes

TEST(VexaPlatformSet, WhatReachesTheBus)
{
    const struct {
        std::string args, out;
        std::vector<std::string> writes; // bus, address, register, data
    } cases[] = {
        // Register 0x07 reads 0x63: the locator's field (0x18) becomes 0x10, 0x73 written.
        {"led set 5 SOLID_BLUE", "LED 5 (Locator): set to blue (SOLID_BLUE)\n", {"2 0x32 0x07 73"}},
        {"led set 2 yellow-blinking",
         "LED 2 (Health): set to yellow-blinking\n",
         {"2 0x32 0x07 67"}},
        // Supply fans take a duty: 17999 RPM is 90 % (0x5a), 0 RPM 40 % (0x28),
        // 100 % of 18000 RPM is 100 % (0x64); words with PEC to 0x59 and 0x58.
        // What the supply took is read back: the duty and the speed it stands for.
        {"fan set 7 17999rpm",
         "fan 7 (PSU-1 Fan): 17999 RPM asked, duty 90% (about 16200 RPM) applied\n",
         {"6 0x59 0x3b 5a 00"}},
        {"fan set 8 0%",
         "fan 8 (PSU-2 Fan): 0 RPM (0% of 18000 RPM) asked, duty 40% (about 7200 RPM) applied\n",
         {"6 0x58 0x3b 28 00"}},
        {"fan set 7 100%",
         "fan 7 (PSU-1 Fan): 18000 RPM (100% of 18000 RPM) asked, duty 100% (about 18000 RPM) "
         "applied\n",
         {"6 0x59 0x3b 64 00"}},
        // Lane 2 of QSFP port 50 disabled (0x0201): bit 1 of byte 86 of the
        // module's memory, after selecting the module (bit 2 of master 0x0a).
        {"port 50 control tx-disable-lane 513",
         "port 50: tx-disable-lane set to 513\n",
         {"2 0x32 0x0a 3f", "2 0x32 0x11 00", "2 0x32 0x0a fb", "2 0x32 0x0a 3f", "2 0x32 0x11 00",
          "2 0x32 0x0a fb", "5 0x50 0x56 02"}},
        // Low-power mode of port 48: bit 0 of master register 0x0b.
        {"port 48 control lp-mode on", "port 48: lp-mode set to 1\n", {"2 0x32 0x0b 01"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        vexa_test::TempDir dir;
        const std::string log = dir.file("tx.jsonl");
        const Result r =
            run(on_chassis("a", c.args, checkers + "/scenarios/model-a-locator-and-target.json",
                           "--transactions " + log));
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(writes_in(slurp(log)), c.writes);
    }
    // A set that the library reports failed: status 1 and the reason.
    const Result r =
        run_tool("a", "fan set 1 5000rpm", checkers + "/scenarios/model-a-locator-and-target.json");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "vexa-platform: error: fan 1 (Fan Tray 1, Left Fan): setting 5000 RPM failed: "
                     "ST_MISSING: not there\n");
}

TEST(VexaPlatformSet, ModelBAndPortsOfBothModels)
{
    vexa_test::TempDir dir;
    const std::string log = dir.file("tx.jsonl");
    // Model B's power LED (2) is the field 0x06 of register 0x07, which reads 0x25.
    const Result led =
        run(on_chassis("b", "led set 2 BLINKING_YELLOW", "", "--transactions " + log));
    ASSERT_EQ(led.status, 0) << led.err;
    EXPECT_EQ(writes_in(slurp(log)), std::vector<std::string>{"10 0x32 0x07 27"});
    // Port 3's module EEPROM on model B: bus 12, slave register 0 selects it.
    const Result eeprom = run_tool("b", "port 3 eeprom");
    ASSERT_EQ(eeprom.status, 0) << eeprom.err;
    EXPECT_TRUE(has(eeprom.out, "  Identifier:         0x11 (QSFP28)\n  Standard:           "
                                "SFF-8636 (SFF-8636 Rev 2.5, 2.6 and 2.7)\n"))
        << eeprom.out;
    EXPECT_TRUE(has(eeprom.out, "  Check codes:        lower memory not covered, CC_BASE ok, "
                                "CC_EXT ok, page 03h not covered\n"))
        << eeprom.out;
    // An empty cage; a QSFP module's monitors are in its lower memory, which
    // model B's library reads as well.
    const Result empty = run_tool("b", "port 2 eeprom");
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(empty.err, "vexa-platform: error: port 2: no module\n");
    const Result dom = run_tool("b", "port 3 dom");
    EXPECT_EQ(dom.status, 0) << dom.err;
    EXPECT_TRUE(has(dom.out, "  Temperature:        +38.00°C\n  Vcc:                3.3000 V\n"))
        << dom.out;
    // Model A's SFP+ module: identity and diagnostics (SFF-8472).
    const Result sfp = run_tool("a", "port 0 dom");
    ASSERT_EQ(sfp.status, 0) << sfp.err;
    EXPECT_TRUE(has(sfp.out, "  Vcc:                3.3000 V\n")) << sfp.out;
    const Result controls = run_tool("a", "port 48 control");
    ASSERT_EQ(controls.status, 0) << controls.err;
    EXPECT_TRUE(has(controls.out, "  reset-pulse:      set only\n  reset:            0\n"
                                  "  rx-los:           not on this port\n"))
        << controls.out;
    // A control an SFP+ cage does not have is refused before the library is
    // asked.
    const Result unsupported = run_tool("a", "port 16 control reset 1");
    EXPECT_EQ(unsupported.status, 2);
    EXPECT_EQ(unsupported.err.rfind("vexa-platform: port 16 (SFP+) has no reset control; its "
                                    "controls: rx-los, tx-fault, tx-disable\n",
                                    0),
              0u)
        << unsupported.err;
}

// init runs the start-up as the core does: on model B the optical modules
// are taken out of reset (master 0x10, 0x11 and slave 0x06, 0x07 written
// 0xff) and out of low-power mode (master 0x0c, 0x0d, slave 0x02, 0x03
// written 0), then the System, Master, Power and Fan LEDs are set green.
TEST(VexaPlatformInit, RunsTheStartUpOfEveryInterface)
{
    vexa_test::TempDir dir;
    const std::string log = dir.file("tx.jsonl");
    const Result r = run(on_chassis("b", "init", "", "--transactions " + log));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(lines_of(r.out).size(), 6u) << r.out;
    EXPECT_TRUE(has(r.out, "vexa_sysi_init:      ST_OK\n")) << r.out;
    const std::vector<std::string> writes = writes_in(slurp(log));
    ASSERT_EQ(writes.size(), 12u);
    EXPECT_EQ(std::vector<std::string>(writes.begin(), writes.begin() + 8),
              (std::vector<std::string>{"10 0x32 0x10 ff", "10 0x32 0x11 ff", "10 0x33 0x06 ff",
                                        "10 0x33 0x07 ff", "10 0x32 0x0c 00", "10 0x32 0x0d 00",
                                        "10 0x33 0x02 00", "10 0x33 0x03 00"}));
    // show runs no start-up: it writes nothing but the module selection.
    const std::string show_log = dir.file("show.jsonl");
    ASSERT_EQ(run(on_chassis("b", "show", "", "--transactions " + show_log)).status, 0);
    for (const std::string &w : writes_in(slurp(show_log)))
        EXPECT_TRUE(w.rfind("10 0x32 0x0a ", 0) == 0 || w.rfind("10 0x32 0x0b ", 0) == 0 ||
                    w.rfind("10 0x33 0x00 ", 0) == 0 || w.rfind("10 0x33 0x01 ", 0) == 0)
            << w;
}

// ---- cpld dump: the library's own dump of every register its tables name

TEST(VexaPlatformCpld, DumpsTheNamedRegistersOfEachModel)
{
    const struct {
        const char *model;
        size_t system, master, slave;
    } cases[] = {{"a", 7, 17, 26}, {"b", 7, 20, 11}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.model);
        const Result r = run_tool(c.model, "cpld dump");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(block_lines(r.out, "System CPLD"), c.system) << r.out;
        EXPECT_EQ(block_lines(r.out, "Master CPLD"), c.master) << r.out;
        EXPECT_EQ(block_lines(r.out, "Slave CPLD"), c.slave) << r.out;
        EXPECT_TRUE(has(r.out, "                    BOARD_REVISION [0x01] = 0x21 00100001\n"))
            << r.out;
    }
}

// ---- finding the library

class LibraryChoice : public ::testing::Test
{
  protected:
    // The program's platform, as its JSON document names it, on a chassis of
    // the model.
    Result platform(const std::string &options, const std::string &model)
    {
        return run(chassis_sim + " --model " + model + " -- " + program + " " + options +
                   " --json show psu");
    }
    vexa_test::TempDir dir;
};

TEST_F(LibraryChoice, ByModelLibraryOrTheOniePlatformOfMachineConf)
{
    const struct {
        std::string options;
        std::string platform, model;
    } cases[] = {
        {"--model a", "x86-64-tarn-m71-q5-r0", "a"},
        {"--model B", "x86-64-tarn-m73-q6-r0", "b"},
        {"--library " + std::string(build::model_b_library), "x86-64-tarn-m73-q6-r0", "b"},
        // ONIE's own spelling, and the platform name itself; quoted too.
        {"--machine-conf " + dir.put("onie.conf", "onie_version=2021.11\n"
                                                  "onie_platform=x86_64-tarn_m73_q6-r0\n"),
         "x86-64-tarn-m73-q6-r0", "b"},
        {"--machine-conf " + dir.put("name.conf", "onie_platform=x86-64-tarn-m71-q5-r0\n"),
         "x86-64-tarn-m71-q5-r0", "a"},
        {"--machine-conf " + dir.put("quoted.conf", "onie_platform=\"x86_64-tarn_m71_q5-r0\"\n"),
         "x86-64-tarn-m71-q5-r0", "a"},
        // Nothing named: the chassis's machine configuration, as a switch's.
        {"", "x86-64-tarn-m71-q5-r0", "a"},
        {"", "x86-64-tarn-m73-q6-r0", "b"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.options + " on " + c.model);
        const Result r = platform(c.options, c.model);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(has(r.out, "\"name\": \"" + c.platform + "\"")) << r.out << r.err;
    }
}

// VEXA_MACHINE_CONF names the machine configuration after --machine-conf and
// before /etc/machine.conf; a chassis gives its command its own. (On the
// bare chassis, which names none, the platform's CPLD bus is missing, and
// the message names the platform the library is of.)
TEST_F(LibraryChoice, TheMachineConfigurationTheEnvironmentNames)
{
    const std::string a = dir.put("a.conf", "onie_platform=x86_64-tarn_m71_q5-r0\n");
    const std::string b = dir.put("b.conf", "onie_platform=x86_64-tarn_m73_q6-r0\n");
    const std::string bare = chassis_sim + " --model bare -- env ";
    const std::string of_b = "is this an x86-64-tarn-m73-q6-r0 switch (model B)";
    const std::string of_a = "is this an x86-64-tarn-m71-q5-r0 switch (model A)";
    Result r = run(bare + "VEXA_MACHINE_CONF=" + b + " " + program + " show");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, of_b)) << r.err;
    r = run(bare + "VEXA_MACHINE_CONF=" + b + " " + program + " --machine-conf " + a + " show");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(has(r.err, of_a)) << r.err;
    r = run(bare + "VEXA_MACHINE_CONF=" + dir.file("missing.conf") + " " + program + " show");
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vexa-platform: error: no driver library: no --model or --library given, and "
                     "VEXA_MACHINE_CONF=" +
                         dir.file("missing.conf") + ": No such file or directory\n");
    // What cannot be a machine configuration is refused as --machine-conf's is.
    for (const std::string &bad : {dir.path(), std::string("/dev/zero")}) {
        r = run(bare + "VEXA_MACHINE_CONF=" + bad + " timeout 20 " + program + " show");
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "vexa-platform: error: no driver library: no --model or --library given, and "
                  "VEXA_MACHINE_CONF=" +
                      bad + ": " +
                      (bad == dir.path() ? "is a directory" : "is not a regular file") + "\n");
    }
    // The chassis's own, whatever the user's environment says.
    r = run("VEXA_MACHINE_CONF=" + b + " " + chassis_sim + " --model a -- " + program +
            " --json show psu");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"name\": \"x86-64-tarn-m71-q5-r0\"")) << r.out;
    r = run("VEXA_SIM_TRANSPORT=umockdev VEXA_MACHINE_CONF=" + a + " " + chassis_sim +
            " --model b -- " + program + " --json show psu");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(has(r.out, "\"name\": \"x86-64-tarn-m73-q6-r0\"")) << r.out;
}

TEST_F(LibraryChoice, WhatCannotNameALibraryIsReportedWithWhatWasTried)
{
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string none =
        "vexa-platform: error: no driver library: no --model or --library given, and ";
    const struct {
        std::string conf;
        std::string message;
    } cases[] = {
        {dir.file("missing.conf"), none + dir.file("missing.conf") + ": No such file or directory"},
        {dir.path(), none + dir.path() + ": is a directory"},
        {fifo, none + fifo + ": is not a regular file"},
        {dir.put("empty.conf", ""), none + dir.file("empty.conf") + " has no onie_platform line"},
        {dir.put("path.conf", "onie_platform=../../tmp/evil\n"),
         "vexa-platform: error: no driver library: onie_platform '../../tmp/evil' in " +
             dir.file("path.conf") + " is not a platform name"},
        {dir.put("other.conf", "onie_platform=x86_64-acme_z9-r0\n"),
         "vexa-platform: error: cannot load libvexa-x86-64-acme-z9.so "
         "(onie_platform=x86_64-acme_z9-r0 "
         "in " +
             dir.file("other.conf") + "; looked for "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.conf);
        const Result r = run("timeout 20 " + program + " --machine-conf " + c.conf + " show");
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.rfind(c.message, 0), 0u) << r.err;
        EXPECT_EQ(r.out, "");
    }
    const Result r = run(program + " --library /nonexistent/libvexa.so show");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(
        has(r.err, "cannot load /nonexistent/libvexa.so (--library /nonexistent/libvexa.so)"))
        << r.err;
}

// ---- usage errors: status 2, one line and a pointer to --help, and
// nothing set on the hardware

TEST(VexaPlatformUsage, MistakesAreStatusTwoAndTouchNothing)
{
    const struct {
        std::string model, args, message;
    } cases[] = {
        {"a", "--model c show", "--model: c not in {a,b}"},
        {"a", "--model a --library x.so show", "--model excludes --library"},
        {"a", "frobnicate", "The following argument was not expected: frobnicate"},
        {"a", "show gauges", "kind 'gauges': show takes thermal, fan, psu, led, ports and eeprom"},
        {"a", "--json --metrics show", "--json excludes --metrics"},
        {"a", "--metrics fan set 1 5000", "--metrics is for show and manage, not fan set"},
        {"a", "fan", "A subcommand is required"},
        {"a", "fan set 0 5000rpm", "fan 0: this platform's fans are 1-8"},
        {"a", "fan set 9 5000rpm", "fan 9: this platform's fans are 1-8"},
        {"a", "fan set 99999999999999999999 50%",
         "fan '99999999999999999999': this platform's fans are 1-8"},
        {"a", "fan set 1 19001rpm",
         "speed '19001rpm': fan 1 (Fan Tray 1, Left Fan) runs up to 19000 RPM (the library's "
         "maximum)"},
        {"a", "fan set 7 18001rpm",
         "speed '18001rpm': fan 7 (PSU-1 Fan) runs up to 18000 RPM (the library's maximum)"},
        {"a", "fan set 1 4294967297rpm",
         "speed '4294967297rpm': fan 1 (Fan Tray 1, Left Fan) runs up to 19000 RPM"},
        {"a", "fan set 1 101%", "speed '101%': 0% to 100%"},
        {"a", "fan set 1 99999999999999999999%", "speed '99999999999999999999%': 0% to 100%"},
        // Without its unit, or not a whole number with one.
        {"a", "fan set 1 5000",
         "speed '5000' has no unit: 5000% (of the fan's maximum speed) or 5000rpm"},
        {"a", "fan set 1 -1", "speed '-1': a whole number with its unit, such as 50% or 9000rpm"},
        {"a", "fan set 1 -1rpm", "speed '-1rpm': '-1' is not a whole number"},
        {"a", "fan set 1 2.5%", "speed '2.5%': '2.5' is not a whole number (0% to 100%)"},
        {"a", "fan set 1 fast", "speed 'fast': a whole number with its unit"},
        {"a", "fan set 1 %", "speed '%': no number before the unit (0% to 100%)"},
        {"a", "fan set 1 ''", "speed '': a whole number with its unit"},
        // At or below the failure speed (1000 RPM) without --force.
        {"a", "fan set 2 0rpm", "speed '0rpm': fan 2 (Fan Tray 1, Right Fan) counts as failed"},
        {"b", "fan set 6 5%",
         "speed '5%' is 950 RPM (5% of 19000 RPM): fan 6 (Fan Tray 3, Right Fan) counts as "
         "failed at or below 1000 RPM"},
        {"b", "led set 9 off", "LED 9: this platform's LEDs are 1-8"},
        {"a", "led set 1 yellow",
         "LED 1 (Master) has no mode 'yellow'; its states: SOLID_GREEN, OFF; its modes: off, "
         "green"},
        {"b", "led set 4 SOLID_AMBER", "LED 4 (Master) has no mode 'SOLID_AMBER'"},
        {"a", "led set 5 plaid", "LED 5 (Locator) has no mode 'plaid'"},
        {"a", "port 54 eeprom", "port '54': this platform has ports 0 to 53"},
        {"b", "port 32 control", "port '32': this platform has ports 0 to 31"},
        {"a", "port -1 eeprom", "port '-1': this platform has ports 0 to 53"},
        {"a", "port 1 flash", "what: flash not in {eeprom,dom,control}"},
        {"a", "port 1 eeprom extra", "port eeprom takes no further arguments"},
        {"a", "port 48 control warp 1", "no port control 'warp'"},
        {"a", "port 48 control lp-mode 2", "lp-mode value '2': a whole number from 0 to 1"},
        {"a", "port 48 control tx-disable-lane 65536",
         "tx-disable-lane value '65536': a whole number from 0 to 65535"},
        {"a", "manage --count -1", "--count '-1': a whole number from 0 to 1000000000"},
        {"a", "manage --interval 1e9", "--interval '1e9': 0 to 86400 seconds"},
        {"a", "manage --interval soon", "--interval 'soon': a number of seconds"},
        {"a", "onie decode", "file is required"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        vexa_test::TempDir dir;
        const std::string log = dir.file("transactions");
        const std::string args =
            c.args.rfind("--model", 0) == 0 ? c.args : "--model " + c.model + " " + c.args;
        const Result r = run(chassis_sim + " --model " + c.model + " --transactions " + log +
                             " -- " + program + " " + args);
        EXPECT_EQ(r.status, 2) << r.out << r.err;
        EXPECT_EQ(r.err.rfind("vexa-platform: " + c.message, 0), 0u) << r.err;
        EXPECT_TRUE(has(r.err, "\nRun 'vexa-platform --help' for more information.\n")) << r.err;
        EXPECT_EQ(r.out, "");
        for (const std::string &line : lines_of(slurp(log)))
            EXPECT_FALSE(has(line, "write")) << "a refused request wrote: " << line;
    }
}

TEST(VexaPlatformUsage, HelpAndVersion)
{
    const Result help = run(program + " --help");
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(has(help.out, "Exit status: 0 ok, 1 the platform library reported a failure"))
        << help.out;
    const Result sub = run(program + " manage --help");
    EXPECT_EQ(sub.status, 0);
    EXPECT_TRUE(has(sub.out, "--explain")) << sub.out;
    const Result version = run(program + " --version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string(PROJECT_VERSION) + "\n");
}

// ---- onie decode

// A TlvInfo image published with its decoded values ("Wacky Widget", the
// encoder example of the kernelkit/infix documentation, doc/vpd.md).
const std::vector<unsigned char> wacky_widget = {
    0x54, 0x6c, 0x76, 0x49, 0x6e, 0x66, 0x6f, 0x00, 0x01, 0x00, 0x2d, 0x25, 0x13, 0x30,
    0x32, 0x2f, 0x31, 0x33, 0x2f, 0x32, 0x30, 0x32, 0x34, 0x20, 0x31, 0x31, 0x3a, 0x32,
    0x39, 0x3a, 0x35, 0x32, 0x21, 0x0c, 0x57, 0x61, 0x63, 0x6b, 0x79, 0x20, 0x57, 0x69,
    0x64, 0x67, 0x65, 0x74, 0x23, 0x02, 0x23, 0x31, 0xfe, 0x04, 0xdd, 0x69, 0x88, 0x97};

class VexaPlatformOnie : public ::testing::Test
{
  protected:
    std::string write(const std::string &name, const std::vector<unsigned char> &bytes)
    {
        return dir.put(name, std::string(bytes.begin(), bytes.end()));
    }
    vexa_test::TempDir dir;
};

TEST_F(VexaPlatformOnie, ShowsAPublishedImageAsTextAndJson)
{
    std::string image = write("wacky.bin", wacky_widget);
    Result text = run(program + " --model a onie decode " + image);
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("Product Name: Wacky Widget\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Serial Number: #1\n"), std::string::npos);
    EXPECT_NE(text.out.find("Manufacture Date: 02/13/2024 11:29:52\n"), std::string::npos);
    // The host started the runtime, so typed conversions print values.
    EXPECT_EQ(text.out.find("{error:"), std::string::npos) << text.out;

    Result json = run(program + " --model a --json onie decode " + image);
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_NE(json.out.find("\"product_name\": \"Wacky Widget\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"crc\": \"0xdd698897\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("\"manufacture_date\": \"02/13/2024 11:29:52\""), std::string::npos);
    EXPECT_EQ(schema_errors(write("wacky.json", {json.out.begin(), json.out.end()})), "");
}

// Every model's library decodes alike: with none named, one found serves,
// and no switch needs to answer.
TEST_F(VexaPlatformOnie, DecodesWithAnyLibraryWhereNoSwitchAnswers)
{
    const std::string image = write("wacky.bin", wacky_widget);
    for (const std::string &command :
         {"env VEXA_MACHINE_CONF=" + dir.file("none.conf") + " " + program + " onie decode " +
              image,
          chassis_sim + " --model bare -- " + program + " --model b onie decode " + image}) {
        SCOPED_TRACE(command);
        const Result r = run(command);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("Product Name: Wacky Widget\n"), std::string::npos) << r.out;
        EXPECT_EQ(r.err, "");
    }
}

TEST_F(VexaPlatformOnie, RefusesCutImagesAndBadArguments)
{
    std::vector<unsigned char> cut(wacky_widget.begin(), wacky_widget.begin() + 20);
    Result r = run(program + " --model a onie decode " + write("cut.bin", cut));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("is not a valid TlvInfo image (ST_FAILED: the operation failed)"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(r.out, "");
}

// What cannot be a TlvInfo image is refused with the reason, without being
// read whole and without waiting on it: a directory, a FIFO without a
// writer, a character device that never ends, a file larger than the largest
// image (a sparse gigabyte), and files shorter than the header.
TEST_F(VexaPlatformOnie, RefusesWhatCannotBeAnImage)
{
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.file("huge.bin");
    ASSERT_EQ(truncate(write("huge.bin", {}).c_str(), off_t{1} << 30), 0);
    std::vector<unsigned char> one_too_many(2049, 0);
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {dir.path(), dir.path() + ": is a directory\n"},
        {fifo, fifo + ": is not a regular file\n"},
        {"/dev/zero", "/dev/zero: is not a regular file\n"},
        {huge, huge + ": is 1073741824 bytes, more than 2048\n"},
        {write("big.bin", one_too_many), dir.file("big.bin") + ": is 2049 bytes, more than 2048\n"},
        {write("empty.bin", {}),
         dir.file("empty.bin") + ": is 0 bytes, shorter than a TlvInfo header\n"},
        {write("ten.bin", {wacky_widget.begin(), wacky_widget.begin() + 10}),
         dir.file("ten.bin") + ": is 10 bytes, shorter than a TlvInfo header\n"},
        {dir.file("missing.bin"), dir.file("missing.bin") + ": No such file or directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Result r = run("timeout 20 " + program + " --model a onie decode " + c.file);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.err, "vexa-platform: error: " + c.message);
    }
}

} // namespace vexa_platform_cases
