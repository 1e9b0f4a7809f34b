// Running vexa-platform and chassis-sim as a user runs them: the real
// programs, on the virtual chassis of a model (chassis-sim), with their
// standard output, standard error and exit status kept apart; and the real
// checkers of their JSON documents (JSON Schema) and metrics (the Prometheus
// client's parser).
#pragma once

#include "build_paths.hpp"
#include "vexa_test/temp_dir.hpp"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <cstdint>
#include <vector>

namespace tool_test
{

inline const std::string program = build::vexa_platform;
inline const std::string chassis_sim = build::chassis_sim;
inline const std::string python = PYTHON3;
inline const std::string schema = SCHEMA_FILE;
inline const std::string scenarios = SCENARIO_DIR;
inline const std::string checkers = CHECKER_DIR;

struct Result {
    int status = -1;
    std::string out, err;
};

inline std::string quote(const std::string &s)
{
    std::string q = "'";
    for (char c : s)
        q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}

inline std::string slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Runs a shell command line; standard error goes to a file of its own.
inline Result run(const std::string &command)
{
    vexa_test::TempDir dir;
    const std::string err = dir.file("stderr");
    Result r;
    FILE *p = popen((command + " 2>" + quote(err)).c_str(), "r");
    if (p == nullptr)
        return r;
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.out.append(buf.data(), n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.err = slurp(err);
    return r;
}

// vexa-platform ARGS on a chassis of `model` ("a" or "b"), with the
// scenario file when given; the program loads that model's library.
inline std::string on_chassis(const std::string &model, const std::string &args,
                              const std::string &scenario = "", const std::string &extra = "")
{
    return chassis_sim + " --model " + model + (scenario.empty() ? "" : " --scenario " + scenario) +
           " " + extra + " -- " + program + " --model " + model + " " + args;
}

inline Result run_tool(const std::string &model, const std::string &args,
                       const std::string &scenario = "")
{
    return run(on_chassis(model, args, scenario));
}

// Empty when every file is a document of the schema, else the checker's
// words (a line per document that is not, starting with its path). One
// checker run for all of them: most of a run is starting the checker.
inline std::string schema_errors(const std::vector<std::string> &files)
{
    std::string command = python + " " + checkers + "/validate_json.py " + schema;
    for (const std::string &file : files)
        command += " " + file;
    const Result r = run(command);
    return r.status == 0 ? "" : r.out + r.err + "(status " + std::to_string(r.status) + ")";
}

inline std::string schema_errors(const std::string &file)
{
    return schema_errors(std::vector<std::string>{file});
}

// Empty when the file holds valid metrics, else the parser's words.
inline std::string metrics_errors(const std::string &file)
{
    const Result r = run(python + " " + checkers + "/check_metrics.py " + file);
    return r.status == 0 ? "" : r.out + r.err + "(status " + std::to_string(r.status) + ")";
}

// Empty when promtool (Debian's prometheus) finds the metrics file clean:
// the format, and the naming rules of its lint; else what it says.
inline std::string promtool_errors(const std::string &file)
{
    const Result r = run("promtool check metrics < " + quote(file));
    return r.status == 0 && r.out.empty() && r.err.empty()
               ? ""
               : r.out + r.err + "(status " + std::to_string(r.status) + ")";
}

inline std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string l; std::getline(ss, l);)
        lines.push_back(l);
    return lines;
}

// The writes of a transactions file, as "bus address register data"
// ("2 0x32 0x07 73").
inline std::vector<std::string> writes_in(const std::string &log)
{
    std::vector<std::string> writes;
    const std::regex write(
        "\"bus\":([0-9]+),\"address\":\"(0x[0-9a-f]+)\",\"kind\":\"[a-z-]*write\","
        "\"register\":\"(0x[0-9a-f]+)\",\"data\":\"([0-9a-f ]*)\"");
    for (const std::string &line : lines_of(log)) {
        std::smatch m;
        if (std::regex_search(line, m, write))
            writes.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str() + " " + m[4].str());
    }
    return writes;
}

// Bytes as a scenario's module memories take them ("0304...").
inline std::string hex_string(const std::vector<uint8_t> &bytes)
{
    std::string out;
    char cell[4];
    for (uint8_t b : bytes) {
        std::snprintf(cell, sizeof cell, "%02x", b);
        out += cell;
    }
    return out;
}

// The FAN_COMMAND_1 words (register 0x3b) written to a supply's PMBus
// address, as logged ("3c 00").
inline std::vector<std::string> duty_writes(const std::string &log, int bus, int address)
{
    std::vector<std::string> duties;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "%d 0x%02x 0x3b ", bus, address);
    for (const std::string &w : writes_in(log))
        if (w.rfind(prefix, 0) == 0)
            duties.push_back(w.substr(std::string(prefix).size()));
    return duties;
}

// The switch-ASIC temperature file needs the chassis's private mount
// namespace (root); without it sensor 3 (A) and 4 (B) read absent.
inline bool switch_file_available()
{
    return geteuid() == 0;
}

} // namespace tool_test
