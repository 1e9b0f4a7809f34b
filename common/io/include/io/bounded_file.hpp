// Reading a whole input file of bounded size for the programs: what is
// not a file that can be read whole, or is longer than the caller can use,
// is refused with a message before or while reading, and never more than the
// bound plus one byte is read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vexa::io
{

enum class file_kind {
    regular,   // only a regular file
    any_stream // also a pipe, a FIFO or a character device (read to its end)
};

// Reads the file at path into bytes. Returns an empty text on success, else
// why the file was refused ("is a directory", "is 4096 bytes, more than
// 2048", ...), for a message that names the file.
std::string read_bounded_file(const std::string &path, size_t limit, file_kind kind,
                              std::vector<uint8_t> &bytes);

} // namespace vexa::io
