#include "cli/cli.hpp"

#include <iostream>

namespace vexa::cli
{

SplitArguments split_at_separator(int argc, char **argv)
{
    SplitArguments split;
    int i = 1;
    for (; i < argc; ++i) {
        if (std::string(argv[i]) == "--") {
            split.separator = true;
            ++i;
            break;
        }
        split.own.emplace_back(argv[i]);
    }
    for (; i < argc; ++i)
        split.rest.emplace_back(argv[i]);
    return split;
}

void cli_conventions(CLI::App &app)
{
    app.get_formatter()->column_width(34);
    app.option_defaults()->always_capture_default(false);
    // An option given twice takes its last value, as the programs' options
    // always have; options that collect (repeatable ones, actions) say so.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

int cli_parse(CLI::App &app, const std::vector<std::string> &own)
{
    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(own.rbegin(), own.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::CallForHelp &e) {
        std::cout << app.help();
        return exit_ok;
    } catch (const CLI::CallForAllHelp &e) {
        std::cout << app.help("", CLI::AppFormatMode::All);
        return exit_ok;
    } catch (const CLI::CallForVersion &e) {
        std::cout << e.what() << "\n";
        return exit_ok;
    } catch (const CLI::ParseError &e) {
        return usage_error(app.get_name(), e.what());
    }
    return -1;
}

} // namespace vexa::cli
