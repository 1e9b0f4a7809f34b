// port N control as an operator uses it, on both models: what a cage has is
// the board's (model A: SFP+ ports 0 to 47 with TX disable, RX loss and TX
// fault in the slave CPLD at 0x33; QSFP ports 48 to 53 with reset, low
// power and module select in the master CPLD at 0x32, registers 13, 11 and
// 10, and the transmitter-disable byte 86 of the module's device 0x50, one
// bit for each of its four lanes; model B: QSFP ports only, reset and low
// power, ports 0 to 15 in the slave CPLD, registers 6 and 7, 2 and 3, ports
// 16 to 31 in the master CPLD, registers 16 and 17, 12 and 13). What the
// port does not have, reading what can only be set, setting what can only
// be read, a reset pulse of 0 and a lane the cage does not have are usage
// errors (status 2) that reach no bus.
#include "tool_run.hpp"

#include <gtest/gtest.h>

namespace port_control_cases
{

using namespace tool_test;

struct ControlCase {
    const char *model;
    std::string args;
    int status;
    std::string out;                 // standard output
    std::string err;                 // the start of standard error
    std::vector<std::string> writes; // bus, address, register (decimal), data
};

TEST(PortControl, WhatACageHasAndWhatReachesTheBus)
{
    // Model A, slave register 8 reads 0x00, master register 13 0x3f (every
    // QSFP module running), master register 11 0x00, byte 86 0x00. Model
    // B: slave register 6 0xff (modules running), master register 12 0x00.
    const std::string usage = "\nRun 'vexa-platform --help' for more information.\n";
    const ControlCase cases[] = {
        // Pulses and reads of model A's QSFP port 48 (bit 0 of master 13).
        {"a",
         "port 48 control reset-pulse 1",
         0,
         "port 48: reset-pulse set to 1\n",
         "",
         {"2 0x32 0x0d 3e", "2 0x32 0x0d 3f"}},
        {"a",
         "port 48 control reset-pulse 0",
         2,
         "",
         "vexa-platform: reset-pulse value '0': only 1, a pulse (the module into reset and out "
         "again)" +
             usage,
         {}},
        {"a",
         "port 48 control reset-pulse",
         2,
         "",
         "vexa-platform: port 48 (QSFP): reset-pulse can only be set; the controls it reads: "
         "reset, tx-disable, lp-mode" +
             usage,
         {}},
        {"a",
         "port 48 control tx-disable-lane",
         2,
         "",
         "vexa-platform: port 48 (QSFP): tx-disable-lane can only be set",
         {}},
        // Lanes 1 to 4 of byte 86: lane 4 is bit 3 (0x0401); lane 5 names none.
        {"a",
         "port 48 control tx-disable-lane 1025",
         0,
         "port 48: tx-disable-lane set to 1025\n",
         "",
         {"2 0x32 0x0a 3f", "2 0x32 0x11 00", "2 0x32 0x0a fe", "2 0x32 0x0a 3f", "2 0x32 0x11 00",
          "2 0x32 0x0a fe", "5 0x50 0x56 08"}},
        {"a",
         "port 48 control tx-disable-lane 1281",
         2,
         "",
         "vexa-platform: tx-disable-lane value '1281': lane 5, but port 48 (QSFP) has lanes 1 to "
         "4 (0 for all of them)",
         {}},
        {"a",
         "port 48 control rx-los",
         2,
         "",
         "vexa-platform: port 48 (QSFP) has no rx-los control; its controls: reset-pulse, reset, "
         "tx-disable, tx-disable-lane, lp-mode",
         {}},
        {"a",
         "port 53 control lp-mode 1",
         0,
         "port 53: lp-mode set to 1\n",
         "",
         {"2 0x32 0x0b 20"}},
        // Model A's SFP+ ports: TX disable in bit port % 8 of slave 8 + port / 8.
        {"a",
         "port 9 control tx-disable on",
         0,
         "port 9: tx-disable set to 1\n",
         "",
         {"2 0x33 0x09 02"}},
        {"a",
         "port 0 control rx-los 1",
         2,
         "",
         "vexa-platform: port 0 (SFP+): rx-los can only be read; the controls it sets: tx-disable",
         {}},
        {"a",
         "port 47 control tx-fault 0",
         2,
         "",
         "vexa-platform: port 47 (SFP+): tx-fault can only be read",
         {}},
        {"a",
         "port 16 control lp-mode 1",
         2,
         "",
         "vexa-platform: port 16 (SFP+) has no lp-mode control; its controls: rx-los, tx-fault, "
         "tx-disable",
         {}},
        {"a",
         "port 16 control reset-pulse 1",
         2,
         "",
         "vexa-platform: port 16 (SFP+) has no reset-pulse control",
         {}},
        {"a",
         "port 16 control tx-disable-lane 257",
         2,
         "",
         "vexa-platform: port 16 (SFP+) has no tx-disable-lane control",
         {}},
        {"a", "port 0 control tx-disable", 0, "Port 0 controls\n  tx-disable:       0\n", "", {}},
        // Model B: reset in the group's reset register, bit port % 8.
        {"b",
         "port 3 control reset-pulse 1",
         0,
         "port 3: reset-pulse set to 1\n",
         "",
         {"10 0x33 0x06 f7", "10 0x33 0x06 ff"}},
        {"b",
         "port 20 control lp-mode 1",
         0,
         "port 20: lp-mode set to 1\n",
         "",
         {"10 0x32 0x0c 10"}},
        {"b", "port 3 control reset-pulse 0", 2, "", "vexa-platform: reset-pulse value '0'", {}},
        {"b",
         "port 3 control reset-pulse",
         2,
         "",
         "vexa-platform: port 3 (QSFP): reset-pulse can only be set; the controls it reads: "
         "reset, lp-mode",
         {}},
        {"b",
         "port 3 control tx-disable 1",
         2,
         "",
         "vexa-platform: port 3 (QSFP) has no tx-disable control; its controls: reset-pulse, "
         "reset, lp-mode",
         {}},
        {"b",
         "port 31 control tx-disable-lane 257",
         2,
         "",
         "vexa-platform: port 31 (QSFP) has no tx-disable-lane control",
         {}},
        {"b",
         "port 0 control rx-los",
         2,
         "",
         "vexa-platform: port 0 (QSFP) has no rx-los control",
         {}},
        {"b", "port 17 control reset", 0, "Port 17 controls\n  reset:            0\n", "", {}},
    };
    for (const ControlCase &c : cases) {
        SCOPED_TRACE(std::string(c.model) + ": " + c.args);
        vexa_test::TempDir dir;
        const std::string log = dir.file("tx.jsonl");
        const Result r = run(on_chassis(c.model, c.args, "", "--transactions " + log));
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err.substr(0, c.err.size()), c.err) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(r.err, "");
        }
        EXPECT_EQ(writes_in(slurp(log)), c.writes);
        // A refused request reaches no bus at all.
        if (c.status == 2) {
            EXPECT_EQ(slurp(log), "");
        }
    }
}

} // namespace port_control_cases
