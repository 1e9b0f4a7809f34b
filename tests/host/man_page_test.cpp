// The man page and --help agree: every option and command that the
// program's help (and each command's) names is in vexa-platform(1), and every
// option the man page names is one the program takes.
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <regex>
#include <set>

namespace man_page_cases
{

using namespace tool_test;

std::set<std::string> options_in(const std::string &text)
{
    std::set<std::string> found;
    const std::regex option("--[a-z][a-z-]*[a-z]");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), option);
         it != std::sregex_iterator(); ++it)
        found.insert(it->str());
    return found;
}

// The man page's text with roff's escaped hyphens as hyphens.
std::string man_text()
{
    std::string text = slurp(MAN_PAGE);
    for (size_t at; (at = text.find("\\-")) != std::string::npos;)
        text.replace(at, 2, "-");
    return text;
}

// The names listed under "Subcommands:" in a help text.
std::vector<std::string> subcommands(const std::string &help)
{
    std::vector<std::string> names;
    bool in = false;
    for (const std::string &line : lines_of(help)) {
        if (line == "Subcommands:") {
            in = true;
            continue;
        }
        if (in && (line.empty() || line[0] != ' '))
            in = false;
        if (in) {
            const size_t start = line.find_first_not_of(' ');
            names.push_back(line.substr(start, line.find(' ', start) - start));
        }
    }
    return names;
}

TEST(ManPage, AgreesWithTheHelp)
{
    const std::string man = man_text();
    std::set<std::string> help_options;
    // Every command's help, found through the helps themselves.
    std::vector<std::string> commands{""};
    for (size_t i = 0; i < commands.size(); ++i) {
        const Result r = run(program + " " + commands[i] + " --help");
        ASSERT_EQ(r.status, 0) << commands[i] << r.err;
        for (const std::string &o : options_in(r.out)) {
            help_options.insert(o);
            EXPECT_NE(man.find(o), std::string::npos) << o << " of '" << commands[i] << "'";
        }
        for (const std::string &sub : subcommands(r.out)) {
            const std::string command = commands[i].empty() ? sub : commands[i] + " " + sub;
            commands.push_back(command);
            EXPECT_NE(man.find("fB" + command), std::string::npos) << "command " << command;
        }
    }
    // show, check, manage, fan, fan set, led, led set, port, cpld, cpld dump,
    // onie, onie decode, dump, init.
    EXPECT_EQ(commands.size(), 15u);
    // (--from-dump is chassis-sim's, in the examples.)
    for (const std::string &o : options_in(man))
        EXPECT_TRUE(o == "--from-dump" || help_options.count(o))
            << o << " is in the man page, not in --help";
}

} // namespace man_page_cases
