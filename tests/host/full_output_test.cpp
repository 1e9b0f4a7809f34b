// Output that cannot be written is a failure: every command of
// vexa-platform with its standard output on /dev/full (a disk that is full)
// or closed says so on standard error and ends with status 1, whatever
// wrote the output (a document, metrics, text, the help). What the command
// does to the hardware is done all the same: an LED set with nowhere to
// report it is set.
#include "tool_run.hpp"

#include <gtest/gtest.h>

namespace full_output_cases
{

using namespace tool_test;

// The Wacky Widget image of the kernelkit/infix documentation (doc/vpd.md).
const std::string wacky_widget_hex =
    "546c76496e666f0001002d251330322f31332f323032342031313a32393a35"
    "32210c5761636b792057696467657423022331fe04dd698897";

std::string bytes_of_hex(const std::string &hex)
{
    std::string out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(FullOutput, EveryCommandSaysItAndEndsWithStatusOne)
{
    vexa_test::TempDir dir;
    const std::string image = dir.put("wacky.bin", bytes_of_hex(wacky_widget_hex));
    const struct {
        std::string args;
        std::string redirect = "> /dev/full";
        std::string last_line = "vexa-platform: error: standard output: No space left on device\n";
    } cases[] = {
        {"show"},
        {"--json show"},
        {"--metrics show"},
        {"show thermal"},
        {"dump -"},
        {"--json dump " + dir.file("state.json")},
        {"dump " + dir.file("state2.json")},
        {"manage"},
        {"--json manage --count 2 --interval 0"},
        {"--metrics manage"},
        // A loop that would run until interrupted ends at its first pass.
        {"manage --count 0 --interval 0"},
        {"port 0 eeprom"},
        {"port 0 dom"},
        {"--json port 48 control"},
        {"led set 5 blue"},
        {"fan set 1 10000rpm"},
        {"cpld dump"},
        {"init"},
        {"onie decode " + image},
        {"--json onie decode " + image},
        {"--help"},
        {"--version"},
        {"show", ">&-", "vexa-platform: error: standard output: Bad file descriptor\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args + " " + c.redirect);
        const std::string log = dir.file("tx.jsonl");
        const Result r = run("timeout 60 " + on_chassis("a", c.args, "", "--transactions " + log) +
                             " " + c.redirect);
        EXPECT_EQ(r.status, 1) << r.err;
        ASSERT_GE(r.err.size(), c.last_line.size()) << r.err;
        EXPECT_EQ(r.err.substr(r.err.size() - c.last_line.size()), c.last_line) << r.err;
        // Once: the output's failure is said at the end.
        EXPECT_EQ(r.err.find("vexa-platform: error: standard output:"),
                  r.err.rfind("vexa-platform: "))
            << r.err;
        if (c.args == "led set 5 blue") {
            // Master register 0x07 reads 0x62 on the healthy chassis: the
            // locator's field (0x18) becomes 0x10.
            EXPECT_EQ(writes_in(slurp(log)), std::vector<std::string>{"2 0x32 0x07 72"});
        }
        if (c.args.find("manage") != std::string::npos) {
            // One pass: its fans set once (the chassis fans' targets and the
            // supply fans' duties).
            size_t duties = 0;
            for (const std::string &w : writes_in(slurp(log)))
                duties += w.rfind("6 0x59 0x3b ", 0) == 0;
            EXPECT_EQ(duties, c.args.find("--count 2") != std::string::npos ? 2u : 1u);
        }
    }
}

} // namespace full_output_cases
