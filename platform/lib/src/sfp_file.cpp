// File-based optical-module signals: presence, EEPROM image and reset.
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

#include "vexa/internal/unique_fd.hpp"
#include "vexa/sfp_file.h"
#include "vexa/status.h"
#include "vexalib_log.hpp"

using vexa::internal::unique_fd;

namespace
{

constexpr size_t presence_buffer_size = 64;

// Writes the whole text once and closes; true when all of it went out.
bool write_text(unique_fd fd, const char *text)
{
    // fd is held by value, so the descriptor is closed once the call is over, on success and
    // failure alike.
    const size_t len = std::strlen(text);
    ssize_t n = ::write(fd.get(), text, len);
    // The sign is tested first because -1 cast to size_t would become a huge count. A short write
    // counts as failure and is not resumed.
    return n >= 0 && static_cast<size_t>(n) == len;
}

void sleep_ms(int ms)
{
    if (ms <= 0)
        return;
    // For example, 1500 ms becomes 1 s and 500000000 ns.
    timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    // nanosleep stores the unslept time back in ts, so after a signal the loop sleeps only the
    // remainder.
    while (::nanosleep(&ts, &ts) < 0 && errno == EINTR) {
    }
}

} // namespace

extern "C" {

HUX_API int vexalib_sfp_is_present_file(const char *path, const char *present, const char *absent)
{
    // Zero-filled, and the read leaves the last byte alone, so at most 63 bytes arrive and strcmp
    // always finds a terminator.
    char buf[presence_buffer_size] = {};
    ssize_t n;
    {
        unique_fd fd(::open(path, O_RDONLY));
        if (!fd.valid())
            return ST_MISSING;
        n = ::read(fd.get(), buf, sizeof(buf) - 1);
    }
    // An empty file fails here too, since read then returns 0.
    if (n <= 0) {
        VEXALIB_INTERNAL("Failed to read SFP presence file '%s'", path);
        return ST_INTERNAL;
    }
    // The whole content must match, line end included: "1\n" does not equal "1". A null text is
    // skipped.
    if (present != nullptr && std::strcmp(buf, present) == 0)
        return 1;
    if (absent != nullptr && std::strcmp(buf, absent) == 0)
        return 0;
    return ST_INTERNAL;
}

HUX_API int vexalib_sfp_eeprom_read_file(const char *path, uint8_t *dst)
{
    ssize_t n;
    {
        unique_fd fd(::open(path, O_RDONLY));
        if (!fd.valid())
            return ST_MISSING;
        n = ::read(fd.get(), dst, VEXA_SFP_EEPROM_SIZE);
    }
    // A short read is an error as well, and dst may already be partly overwritten.
    if (n != VEXA_SFP_EEPROM_SIZE) {
        VEXALIB_INTERNAL("Failed to read EEPROM file '%s'", path);
        return ST_INTERNAL;
    }
    return ST_OK;
}

HUX_API int vexalib_sfp_reset_file(const char *path, const char *assert_text, int delay_ms,
                                   const char *release_text)
{
    unique_fd fd(::open(path, O_WRONLY));
    if (!fd.valid())
        return ST_MISSING;
    if (!write_text(std::move(fd), assert_text)) {
        VEXALIB_INTERNAL("Failed to write to SFP reset file '%s'", path);
        return ST_INTERNAL;
    }
    // Without a release text the job ends after the first write, with no delay.
    if (release_text == nullptr)
        return ST_OK;

    sleep_ms(delay_ms);

    // Reopening makes the second write start at offset 0 again. Failure here is ST_INTERNAL, not
    // ST_MISSING, because the file did open before.
    fd.reset(::open(path, O_WRONLY));
    if (!fd.valid()) {
        VEXALIB_INTERNAL("Failed to open SFP reset file '%s'", path);
        return ST_INTERNAL;
    }
    if (!write_text(std::move(fd), release_text)) {
        VEXALIB_INTERNAL("Failed to write to SFP reset file '%s'", path);
        return ST_INTERNAL;
    }
    return ST_OK;
}

} // extern "C"
