#include "library_lookup.hpp"

#include "io/bounded_file.hpp"

#include <unistd.h>

#include <array>
#include <cctype>

#ifndef VEXA_RELATIVE_LIBDIR
#define VEXA_RELATIVE_LIBDIR "../lib"
#endif

namespace vexa::host
{

namespace
{

const ModelRow *model_named(const std::string &name)
{
    for (const ModelRow *row : models())
        if (name == row->name)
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
        if (::access(candidate.c_str(), R_OK) == 0)
            return candidate;
        if (tried.find(candidate) == std::string::npos)
            tried += (tried.empty() ? "" : ", ") + candidate;
    }
    tried += ", then " + file + " on the dynamic linker's path";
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
        start = end + 1;
        const std::string key = "onie_platform=";
        if (line.rfind(key, 0) != 0)
            continue;
        std::string value = line.substr(key.size());
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        return value;
    }
    return {};
}

} // namespace

const ModelRow *model_of_platform(const std::string &platform)
{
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

LibraryLookup choose_library(const LibraryRequest &request)
{
    LibraryLookup lookup;
    std::string tried;
    if (!request.model.empty()) {
        const ModelRow *row = model_named(request.model);
        if (row == nullptr) {
            lookup.error = "unknown model '" + request.model + "' (" + model_names() + ")";
            return lookup;
        }
        const std::string path = locate(row->library, tried);
        lookup.choice = LibraryChoice{path, "--model " + request.model, tried};
        return lookup;
    }
    if (!request.library.empty()) {
        lookup.choice = LibraryChoice{request.library, "--library " + request.library, ""};
        return lookup;
    }
    std::vector<uint8_t> bytes;
    const std::string refusal = io::read_bounded_file(request.machine_conf, machine_conf_limit,
                                                      io::file_kind::regular, bytes);
    const std::string none = "no --model or --library given, and ";
    if (!refusal.empty()) {
        lookup.error = none + request.machine_conf + ": " + refusal;
        return lookup;
    }
    const std::string platform = onie_platform(std::string(bytes.begin(), bytes.end()));
    if (platform.empty()) {
        lookup.error = none + request.machine_conf + " has no onie_platform line";
        return lookup;
    }
    const std::string file = library_file(platform);
    if (file.empty()) {
        lookup.error = "onie_platform '" + platform + "' in " + request.machine_conf +
                       " is not a platform name";
        return lookup;
    }
    const std::string path = locate(file, tried);
    lookup.choice =
        LibraryChoice{path, "onie_platform=" + platform + " in " + request.machine_conf, tried};
    return lookup;
}

} // namespace vexa::host
