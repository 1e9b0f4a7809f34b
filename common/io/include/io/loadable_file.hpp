// A shared object named by path, checked before it is loaded: dlopen of a
// FIFO waits for a writer, of a device reads what it gives, so what is not a
// regular file (through its symbolic links) is refused with a reason first.
#pragma once

#include <string>

namespace vexa::io
{

// Empty when `path` names a regular file, or is a bare name that the
// dynamic linker looks for on its path, or names nothing (dlopen says so
// itself); else why it cannot be loaded ("is a FIFO, not a regular file").
std::string not_loadable(const std::string &path);

} // namespace vexa::io
