/*
 * Turns a request into the path to give dlopen, with a note of how it was chosen and where it was
 * looked for. choose_library tries the request's model, then its explicit path, then the machine
 * configuration; any_library steps in only when the last gives no choice and the request allows
 * it. Failures come back as text in the lookup's error with choice left empty. No library is
 * opened here: a choice whose file was not found beside the program is still a choice, and its
 * load may fail later.
 */
#include "library_lookup.hpp"

#include "io/bounded_file.hpp"

#include <unistd.h>

#include <array>
#include <cctype>
#include <cstdlib>
#include <utility>

#ifndef VEXA_RELATIVE_LIBDIR
// With this default both candidates in locate are the same path, which its duplicate check then
// lists once.
#define VEXA_RELATIVE_LIBDIR "../lib"
#endif

namespace vexa::host
{

namespace
{

std::string lower(std::string text)
{
    // tolower is undefined for negative values other than EOF, hence the cast through unsigned
    // char.
    for (char &c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// By name, in any case ("A" is model a).
const ModelRow *model_named(const std::string &name)
{
    // Only the given name is lowered, so a row's name must itself be in lower case to be found.
    for (const ModelRow *row : models())
        if (lower(name) == row->name)
            return row;
    return nullptr;
}

// "a or b", "a, b or c".
std::string model_names()
{
    std::string text;
    const auto rows = models();
    for (std::size_t i = 0; i < rows.size(); ++i)
        text += (i == 0 ? "" : i + 1 == rows.size() ? " or " : ", ") + std::string(rows[i]->name);
    return text;
}

// machine.conf is a handful of short lines.
constexpr size_t machine_conf_limit = 64 * 1024;

std::string program_directory()
{
    std::array<char, 4096> self{};
    // readlink adds no terminator; the string is built from the returned count instead.
    const ssize_t n = readlink("/proc/self/exe", self.data(), self.size() - 1);
    if (n <= 0)
        return ".";
    std::string exe(self.data(), static_cast<size_t>(n));
    return exe.substr(0, exe.rfind('/'));
}

// "x86_64-tarn_m71_q5-r0" and "x86-64-tarn-m71-q5-r0" name the same
// platform; the library's file name drops the revision. Empty when the text
// is not a platform name (only letters, digits, '-' and '_'), so that
// nothing read from the file can lead the library path elsewhere.
std::string library_file(const std::string &platform)
{
    if (platform.empty() || platform.size() > 64)
        return {};
    std::string name;
    for (char c : platform) {
        if (c == '_')
            c = '-';
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-')
            return {};
        name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    // Only a final "-r" followed by nothing but digits is a revision: "x86-64-tarn-m71-q5-r0" is
    // cut at index 18 to "x86-64-tarn-m71-q5", while a name ending in "-rack" stays whole. The
    // text is already in lower case, so "-R0" is dropped too.
    if (auto rev = name.rfind("-r");
        rev != std::string::npos && rev + 2 < name.size() &&
        name.find_first_not_of("0123456789", rev + 2) == std::string::npos)
        name.resize(rev);
    return "libvexa-" + name + ".so";
}

// The file found beside the program, else the bare name for the dynamic
// linker; `tried` lists the places.
std::string locate(const std::string &file, std::string &tried)
{
    const std::string dir = program_directory();
    for (const std::string &candidate :
         {dir + "/../lib/" + file, dir + "/" + VEXA_RELATIVE_LIBDIR + "/" + file}) {
        // A readable file ends the search, so on success tried holds only the places that failed
        // before it.
        if (::access(candidate.c_str(), R_OK) == 0)
            return candidate;
        if (tried.find(candidate) == std::string::npos)
            tried += (tried.empty() ? "" : ", ") + candidate;
    }
    tried += ", then " + file + " on the dynamic linker's path";
    // any_library recognises a failed search by this result being equal to the name passed in.
    return file;
}

std::string onie_platform(const std::string &text)
{
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // For a last line without a newline this is one past the size, which ends the loop.
        start = end + 1;
        const std::string key = "onie_platform=";
        // The key must stand at the very start of the line; an indented or commented-out entry is
        // passed over.
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        // Trailing blanks and the carriage return go first, or a closing quote would not be the
        // last character below.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        // The size check keeps a lone quote from counting as both the opening and the closing one.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The first matching line decides, even when its value is empty; the caller then reports
        // it like a missing line.
        return value;
    }
    return {};
}

} // namespace

const ModelRow *model_of_platform(const std::string &platform)
{
    // Unlike model_named, this comparison is exact, including case and revision.
    for (const ModelRow *row : models())
        if (platform == row->platform)
            return row;
    return nullptr;
}

std::string model_platform(const std::string &model)
{
    const ModelRow *row = model_named(model);
    return row != nullptr ? row->platform : std::string();
}

std::vector<std::string> known_models()
{
    std::vector<std::string> names;
    for (const ModelRow *row : models())
        names.emplace_back(row->name);
    return names;
}

namespace
{

// The machine configuration to read, and how it was chosen.
std::pair<std::string, std::string> machine_conf_of(const LibraryRequest &request)
{
    if (!request.machine_conf.empty())
        return {request.machine_conf, request.machine_conf};
    // A variable that is set but empty counts as unset. The second member of the pair is the
    // wording for messages, so that it shows where the file name came from.
    if (const char *named = std::getenv(machine_conf_variable); named != nullptr && *named != '\0')
        return {named, std::string(machine_conf_variable) + "=" + named};
    return {default_machine_conf, default_machine_conf};
}

// The first model whose library is found beside the program, then the
// others; each model's library on the dynamic linker's path when none is.
LibraryLookup any_library(const std::string &why)
{
    LibraryLookup lookup;
    std::vector<LibraryChoice> found, elsewhere;
    for (const ModelRow *row : models()) {
        std::string tried;
        const std::string path = locate(row->library, tried);
        LibraryChoice c{path,
                        "none named (" + why + "): the library of model " + row->name +
                            ", whose decoder every model's library has alike",
                        path == row->library ? tried : ""};
        (path == row->library ? elsewhere : found).push_back(c);
    }
    // Both lists keep the order of models(), so libraries found beside the program come first and
    // the rest follow as alternatives. Every row lands in one of the two, so the result is empty
    // only when there are no models.
    found.insert(found.end(), elsewhere.begin(), elsewhere.end());
    if (found.empty()) {
        lookup.error = why;
        return lookup;
    }
    lookup.choice = found.front();
    lookup.alternatives.assign(found.begin() + 1, found.end());
    return lookup;
}

LibraryLookup from_machine_conf(const LibraryRequest &request)
{
    LibraryLookup lookup;
    std::string tried;
    const auto [file, named] = machine_conf_of(request);
    std::vector<uint8_t> bytes;
    // An empty refusal means the file was read into bytes.
    const std::string refusal =
        io::read_bounded_file(file, machine_conf_limit, io::file_kind::regular, bytes);
    const std::string none = "no --model or --library given, and ";
    if (!refusal.empty()) {
        lookup.error = none + named + ": " + refusal;
        return lookup;
    }
    const std::string platform = onie_platform(std::string(bytes.begin(), bytes.end()));
    if (platform.empty()) {
        lookup.error = none + named + " has no onie_platform line";
        return lookup;
    }
    const std::string library = library_file(platform);
    if (library.empty()) {
        lookup.error = "onie_platform '" + platform + "' in " + named + " is not a platform name";
        return lookup;
    }
    // The name is built from the platform text alone, so a platform that has no row in models()
    // can still be served.
    const std::string path = locate(library, tried);
    lookup.choice = LibraryChoice{path, "onie_platform=" + platform + " in " + named, tried};
    return lookup;
}

} // namespace

LibraryLookup choose_library(const LibraryRequest &request)
{
    LibraryLookup lookup;
    std::string tried;
    if (!request.model.empty()) {
        const ModelRow *row = model_named(request.model);
        // An unknown model ends the lookup here, even if the request also carries a library path.
        if (row == nullptr) {
            lookup.error = "unknown model '" + request.model + "' (" + model_names() + ")";
            return lookup;
        }
        const std::string path = locate(row->library, tried);
        lookup.choice = LibraryChoice{path, "--model " + request.model, tried};
        return lookup;
    }
    if (!request.library.empty()) {
        // The path is taken as given, with no check that it exists, so there are no tried places
        // to report.
        lookup.choice = LibraryChoice{request.library, "--library " + request.library, ""};
        return lookup;
    }
    lookup = from_machine_conf(request);
    // The reason the machine configuration failed is passed on, to appear in each fallback
    // choice's explanation.
    if (!lookup.choice && request.any_library)
        return any_library(lookup.error);
    return lookup;
}

} // namespace vexa::host
