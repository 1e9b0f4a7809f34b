// File access: sysfs attributes, device nodes and UNIX-domain sockets that
// stand in for files. Each call formats its path, opens, makes one transfer
// and closes.
#include "vexa/file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "hux/memory.h"
#include "hux/printf.h"
#include "vexa/status.h"
#include "vexa/internal/file_number.hpp"
#include "vexa/internal/hux_ptr.hpp"
#include "vexa/internal/unique_fd.hpp"
#include "vexalib_log.hpp"

namespace
{

using vexa::internal::hux_string;
using vexa::internal::unique_fd;

// Formatted paths: 4096 bytes with a limit of 4095, so at most 4094
// characters survive.
constexpr int path_buffer_size = 4096;
constexpr int path_format_limit = path_buffer_size - 1;
static_assert(path_format_limit - 1 == VEXA_FILE_PATH_MAX);

// Bytes read by vexa_file_read_int.
constexpr int int_read_size = 32;

// The leading decimal integer of a text as atoi reads it (leading white
// space, an optional sign, digits; no digits give 0, and `digits` says
// whether there were any), except that a number that does not fit an int is
// refused instead of being undefined.
bool leading_int(const char *text, int &value, bool &digits)
{
    const char *p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r'))
        ++p;
    const bool negative = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;
    digits = *p >= '0' && *p <= '9';
    long long magnitude = 0;
    const long long limit = negative ? -static_cast<long long>(INT_MIN) : INT_MAX;
    for (; *p >= '0' && *p <= '9'; ++p) {
        magnitude = magnitude * 10 + (*p - '0');
        if (magnitude > limit)
            return false;
    }
    value = static_cast<int>(negative ? -magnitude : magnitude);
    return true;
}

// The formatted path and, when asked for, a heap copy of it for messages.
class formatted_path
{
  public:
    formatted_path(const char *fmt, va_list args, bool keep_name)
    {
        // vsnprintf terminates what it writes; the buffer is not cleared
        // first (4 KiB for a path of a dozen characters, on every call).
        buffer_[0] = '\0';
        va_list copy;
        va_copy(copy, args);
        std::vsnprintf(buffer_, path_format_limit, fmt, copy);
        va_end(copy);
        if (keep_name)
            name_.reset(hux_strdup(buffer_));
    }
    formatted_path(const formatted_path &) = delete;
    formatted_path &operator=(const formatted_path &) = delete;

    const char *path() const { return buffer_; }
    const char *name() const { return name_ != nullptr ? name_.get() : buffer_; }

  private:
    char buffer_[path_buffer_size];
    hux_string name_;
};

// Connects a UNIX-domain stream socket to the path.
int ds_connect__(const char *path)
{
    unique_fd fd(::socket(AF_UNIX, SOCK_STREAM, 0));
    if (!fd.valid()) {
        VEXALIB_ERROR("socket: %{errno}", errno);
        return ST_MISSING;
    }
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::strncpy(addr.sun_path, path, sizeof(addr.sun_path) - 1);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr *>(&addr), sizeof(addr)) < 0) {
        // errno stays the connect's for the caller's message.
        const int saved = errno;
        fd.reset();
        errno = saved;
        return ST_MISSING;
    }
    return fd.release();
}

// Opens a formatted path: a socket is connected to, anything else opened
// with the flags. A descriptor, or ST_MISSING with errno from the failed call.
int vopen__(const char *path, int flags)
{
    struct stat st;
    if (::stat(path, &st) < 0)
        return ST_MISSING;
    if (S_ISSOCK(st.st_mode))
        return ds_connect__(path);
    int fd = ::open(path, flags);
    return fd >= 0 ? fd : ST_MISSING;
}

int vread(void *dst, int capacity, int *len, const formatted_path &p)
{
    unique_fd fd(vopen__(p.path(), O_RDONLY));
    if (fd.get() < 0)
        return ST_MISSING;
    ssize_t n = ::read(fd.get(), dst, capacity > 0 ? static_cast<size_t>(capacity) : 0);
    if (len != nullptr)
        *len = static_cast<int>(n);
    if (n > 0)
        return ST_OK;
    VEXALIB_ERROR("Failed to read input file '%s'", p.name());
    return ST_INTERNAL;
}

int vwrite(const void *src, int len, const formatted_path &p)
{
    unique_fd fd(vopen__(p.path(), O_WRONLY));
    if (fd.get() < 0)
        return ST_MISSING;
    ssize_t n = ::write(fd.get(), src, len > 0 ? static_cast<size_t>(len) : 0);
    if (n == len)
        return ST_OK;
    VEXALIB_ERROR("Failed to write output file '%s'", p.name());
    return ST_INTERNAL;
}

// vexa_file_vread_int, telling whether the text had digits (below).
int vread_number(int *value, bool &digits, const char *fmt, va_list args);

} // namespace

extern "C" {

HUX_API int vexa_file_vopen(int flags, int log, const char *fmt, va_list args)
{
    formatted_path p(fmt, args, true);
    int fd = vopen__(p.path(), flags);
    if (fd < 0 && log)
        VEXALIB_ERROR("failed to open file %s (0x%x): %{errno}", p.name(), flags, errno);
    return fd;
}

HUX_API int vexa_file_open(int flags, int log, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int rv = vexa_file_vopen(flags, log, fmt, args);
    va_end(args);
    return rv;
}

HUX_API int vexa_file_vread(void *dst, int capacity, int *len, const char *fmt, va_list args)
{
    formatted_path p(fmt, args, true);
    return vread(dst, capacity, len, p);
}

HUX_API int vexa_file_read(void *dst, int capacity, int *len, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int rv = vexa_file_vread(dst, capacity, len, fmt, args);
    va_end(args);
    return rv;
}

HUX_API int vexa_file_vread_int(int *value, const char *fmt, va_list args)
{
    bool digits = false;
    return vread_number(value, digits, fmt, args);
}

HUX_API int vexa_file_read_int(int *value, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int rv = vexa_file_vread_int(value, fmt, args);
    va_end(args);
    return rv;
}

HUX_API int vexa_file_vwrite(const void *src, int len, const char *fmt, va_list args)
{
    formatted_path p(fmt, args, true);
    return vwrite(src, len, p);
}

HUX_API int vexa_file_write(const void *src, int len, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int rv = vexa_file_vwrite(src, len, fmt, args);
    va_end(args);
    return rv;
}

HUX_API int vexa_file_vwrite_str(const char *str, const char *fmt, va_list args)
{
    int len = static_cast<int>(std::strlen(str)) + 1;
    return vexa_file_vwrite(str, len, fmt, args);
}

HUX_API int vexa_file_write_str(const char *str, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int rv = vexa_file_vwrite_str(str, fmt, args);
    va_end(args);
    return rv;
}

HUX_API int vexa_file_vwrite_int(int value, const char *fmt, va_list args)
{
    hux_string text(hux_fstrdup("%d", value));
    return vexa_file_vwrite_str(text.get(), fmt, args);
}

HUX_API int vexa_file_write_int(int value, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int rv = vexa_file_vwrite_int(value, fmt, args);
    va_end(args);
    return rv;
}

HUX_API int vexa_file_read_int_max(int *value, const char *const *paths)
{
    bool all_numbers = true;
    return vexa::internal::file_read_number_max(paths, value, &all_numbers);
}

} // extern "C"

namespace
{

int vread_number(int *value, bool &digits, const char *fmt, va_list args)
{
    char buf[int_read_size + 1] = {};
    int len = 0;
    int rv = vexa_file_vread(buf, int_read_size, &len, fmt, args);
    if (rv < 0)
        return rv;
    int parsed = 0;
    if (!leading_int(buf, parsed, digits))
        return ST_INTERNAL;
    if (value != nullptr)
        *value = parsed;
    return ST_OK;
}

int read_number(int *value, bool &digits, const char *fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    int rv = vread_number(value, digits, fmt, args);
    va_end(args);
    return rv;
}

} // namespace

namespace vexa::internal
{

int file_read_number(const char *path, int *value, bool *has_number)
{
    bool digits = false;
    // The path is a file name, not a format: a '%' in it stays a '%'.
    const int rv = read_number(value, digits, "%s", path);
    if (has_number != nullptr)
        *has_number = rv == ST_OK && digits;
    return rv;
}

int file_read_number_max(const char *const *paths, int *value, bool *all_numbers)
{
    if (value == nullptr || paths == nullptr || paths[0] == nullptr)
        return ST_BAD_PARAM;
    *value = 0;
    int max = 0;
    bool numbers = true;
    for (const char *const *entry = paths; *entry != nullptr; ++entry) {
        int v = 0;
        bool has_number = false;
        int rv = file_read_number(*entry, &v, &has_number);
        if (rv < 0)
            return rv;
        numbers = numbers && has_number;
        if (v > max)
            max = v;
    }
    *value = max;
    if (all_numbers != nullptr)
        *all_numbers = numbers;
    return ST_OK;
}

} // namespace vexa::internal
