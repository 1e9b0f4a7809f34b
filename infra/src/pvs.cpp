// Output streams: the common operations, the built-in standard streams and
// streams on opened files.

#include "hux/pvs.h"

#include <cstddef>
#include <cstdio>
#include <unistd.h>

#include "hux/linkage.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "pvs_internal.h"

// Pins the layout, with 8-byte pointers, so that a moved or resized field stops the build. The
// object header must come first: file_destroy and hux_pvs_fopen cast between the object's address
// and the stream's.
static_assert(offsetof(hux_pvs, object) == 0);
static_assert(offsetof(hux_pvs, description) == 32);
static_assert(offsetof(hux_pvs, vprintf) == 40);
static_assert(offsetof(hux_pvs, enabled) == 48);
static_assert(offsetof(hux_pvs, counter) == 52);
static_assert(offsetof(hux_pvs, isatty) == 56);
static_assert(sizeof(hux_pvs) == 64);

extern "C" {
// Shared by the built-in streams and those from hux_pvs_fopen; the subtype tells them apart.
constinit const char hux_pvs_file_id[] = "hux_pvs_file";
}

namespace
{

// The standard FILE of a built-in stream is bound at its first print; two
// threads may make that first print together, hence the atomic accesses.
int file_vprintf(hux_pvs *pvs, const char *format, va_list args)
{
    auto *file = static_cast<FILE *>(__atomic_load_n(&pvs->object.cookie, __ATOMIC_ACQUIRE));
    if (file == nullptr) {
        if (pvs->object.subtype == HUX_PVS_SUBTYPE_STDOUT)
            file = stdout;
        else if (pvs->object.subtype == HUX_PVS_SUBTYPE_STDERR)
            file = stderr;
        // The {none} stream ends here on each print: it has no cookie and matches neither subtype,
        // so nothing is written and the count is 0.
        if (file == nullptr)
            return 0;
        // Threads racing to this point store the same FILE, so it does not matter which store
        // comes last.
        __atomic_store_n(&pvs->object.cookie, file, __ATOMIC_RELEASE);
    }
    int count = std::vfprintf(file, format, args);
    // Flushed after each print, so output does not linger in the FILE's buffer.
    std::fflush(file);
    return count;
}

int stdout_isatty(hux_pvs *)
{
    return isatty(1) == 1 ? 1 : 0;
}
int stderr_isatty(hux_pvs *)
{
    return isatty(2) == 1 ? 1 : 0;
}

// Only a stream on an opened file is torn down; the built-in streams stay.
void file_destroy(void *object)
{
    auto *pvs = static_cast<hux_pvs *>(object);
    // The built-in records are static and their descriptions are literals, so neither may reach
    // hux_free.
    if (pvs->object.subtype != HUX_PVS_SUBTYPE_FILE)
        return;
    // The record goes last, since the cookie and the description are read from it.
    if (pvs->object.cookie != nullptr)
        std::fclose(static_cast<FILE *>(pvs->object.cookie));
    hux_free(const_cast<char *>(pvs->description));
    hux_free(pvs);
}

// Initialized at compile time, so it is usable from other static initializers. The cookie starts
// null and file_vprintf fills it in.
constinit hux_pvs stdout_storage = {{hux_pvs_file_id, HUX_PVS_SUBTYPE_STDOUT, nullptr, nullptr},
                                    "{stdout}",
                                    file_vprintf,
                                    1,
                                    0,
                                    stdout_isatty};
constinit hux_pvs none_storage = {{hux_pvs_file_id, HUX_PVS_SUBTYPE_NONE, nullptr, nullptr},
                                  "{none}",
                                  file_vprintf,
                                  1,
                                  0,
                                  nullptr};

} // namespace

extern "C" {

constinit hux_pvs hux_pvs_stderr_storage = {
    {hux_pvs_file_id, HUX_PVS_SUBTYPE_STDERR, nullptr, nullptr},
    "{stderr}",
    file_vprintf,
    1,
    0,
    stderr_isatty};

HUX_C_DEFINITION HUX_API hux_pvs *const hux_pvs_stdout = &stdout_storage;
HUX_C_DEFINITION HUX_API hux_pvs *const hux_pvs_stderr = &hux_pvs_stderr_storage;
HUX_C_DEFINITION HUX_API hux_pvs *const hux_pvs_none = &none_storage;

HUX_API int hux_pvs_vprintf(hux_pvs *pvs, const char *format, va_list args)
{
    if (pvs == nullptr)
        return 0;
    // Counts calls, not successful prints: a disabled stream or a null format still adds one.
    // Relaxed order is enough because the counter guards no other data.
    __atomic_fetch_add(&pvs->counter, 1, __ATOMIC_RELAXED);
    if (!pvs->enabled || pvs->vprintf == nullptr || format == nullptr)
        return 0;
    return pvs->vprintf(pvs, format, args);
}

HUX_API int hux_pvs_avprintf(hux_pvs *pvs, const char *format, va_list args)
{
    return hux_pvs_vprintf(pvs, format, args);
}

HUX_API int hux_pvs_printf(hux_pvs *pvs, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    int count = hux_pvs_vprintf(pvs, format, args);
    va_end(args);
    return count;
}

HUX_API int hux_pvs_enable(hux_pvs *pvs, int enable)
{
    if (pvs == nullptr)
        return -1;
    pvs->enabled = enable;
    return 0;
}

HUX_API void hux_pvs_destroy(hux_pvs *pvs)
{
    if (pvs != nullptr)
        hux_object_destroy(pvs);
}

// Returns 1 or 0 from the stream's own check, and -1 when there is no stream or it has no check,
// as with {none} and opened files.
HUX_API int hux_pvs_isatty(hux_pvs *pvs)
{
    if (pvs == nullptr || pvs->isatty == nullptr)
        return -1;
    return pvs->isatty(pvs);
}

// The text belongs to the stream; for an opened file it is freed along with it.
HUX_API const char *hux_pvs_desc_get(hux_pvs *pvs)
{
    return pvs == nullptr ? "NULL" : pvs->description;
}

HUX_API hux_pvs *hux_pvs_fopen(const char *path, const char *mode)
{
    if (path == nullptr || mode == nullptr)
        return nullptr;
    // Opened before the stream object is created, so a failed open leaves nothing to release.
    FILE *file = std::fopen(path, mode);
    if (file == nullptr)
        return nullptr;
    auto *pvs = static_cast<hux_pvs *>(hux_object_create(sizeof(hux_pvs), hux_pvs_file_id,
                                                         HUX_PVS_SUBTYPE_FILE, file, file_destroy));
    // A heap copy that file_destroy frees. hux_fstrdup keeps at most 126 characters, so after
    // "file:" up to 121 characters of the path remain.
    pvs->description = hux_fstrdup("file:%s", path);
    pvs->vprintf = file_vprintf;
    pvs->enabled = 1;
    pvs->counter = 0;
    pvs->isatty = nullptr;
    return pvs;
}

} // extern "C"
