// Which platform driver library to load: the one a switch model names
// (--model), the one given by path (--library), or the one of the platform
// that ONIE recorded in /etc/machine.conf (its onie_platform line), in that
// order. A platform "x86-64-tarn-m71-q5-r0" (or ONIE's spelling
// "x86_64-tarn_m71_q5-r0") is served by libvexa-x86-64-tarn-m71-q5.so,
// looked for beside the program (../lib, then the installed library
// directory relative to the program) and then on the dynamic linker's path.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vexa::host
{

struct LibraryRequest {
    std::string model;        // "a", "b" or empty
    std::string library;      // a path, or empty
    std::string machine_conf; // where ONIE's machine.conf is read
};

struct LibraryChoice {
    std::string path;  // what dlopen is given
    std::string how;   // "--model a", "--library PATH", "onie_platform=... in FILE"
    std::string tried; // the places looked at, when the library was looked for
};

// The library to load, or (in error) why none can be named, with what was
// tried.
struct LibraryLookup {
    std::optional<LibraryChoice> choice;
    std::string error;
};
LibraryLookup choose_library(const LibraryRequest &request);

// The platform name of a switch model ("a" -> "x86-64-tarn-m71-q5-r0"); empty
// for an unknown model.
std::string model_platform(const std::string &model);
// The models known by name, for help texts and errors.
std::vector<std::string> known_models();

} // namespace vexa::host
