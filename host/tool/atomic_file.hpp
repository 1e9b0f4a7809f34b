// A file that readers see whole or not at all: the text is written to a
// temporary file in the same directory, synced, and renamed over the
// target, so that a collector reading the target (node_exporter's textfile
// collector, a web server showing a picture) never sees half of it. The
// directory is synced too, so that the new name survives a power cut.
#pragma once

#include <string>

namespace vexa::tool
{

// Replaces `path` with `text`. Returns an empty string, or what failed
// ("/var/lib/x/y.prom: No space left on device"); the temporary file is
// removed on every failure and the old file left as it was. The new file
// has mode 0644 (less the umask).
std::string write_file_atomically(const std::string &path, const std::string &text);

} // namespace vexa::tool
