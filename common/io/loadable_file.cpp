/*
 * Finds the type of the file behind a path and words a reason when it exists but is not a regular
 * file.
 */
#include "io/loadable_file.hpp"

#include <sys/stat.h>

namespace vexa::io
{

std::string not_loadable(const std::string &path)
{
    struct stat st {
    };
    // The order matters: st is read only after stat has succeeded.
    if (path.find('/') == std::string::npos || ::stat(path.c_str(), &st) != 0 ||
        S_ISREG(st.st_mode))
        return {};
    const char *kind = S_ISDIR(st.st_mode)    ? "a directory"
                       : S_ISFIFO(st.st_mode) ? "a FIFO"
                       : S_ISCHR(st.st_mode)  ? "a character device"
                       : S_ISBLK(st.st_mode)  ? "a block device"
                       : S_ISSOCK(st.st_mode) ? "a socket"
                                              : "something else";
    return std::string("is ") + kind + ", not a regular file";
}

} // namespace vexa::io
