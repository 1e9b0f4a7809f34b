// Arbitrary formats through the print engine over one fixed argument list,
// against the C library's own formatter.
//
// Every format is printed three ways: by vsnprintf as a whole, by hux_printf
// into a buffer stream (where the engine formats literal text, typed values
// and simple conversions itself), and by hux_printf into a stream that
// formats each part it is handed with vsnprintf. The two hux prints must
// agree on every format; a format without typed conversions must come out of
// both exactly as the C library prints it, which holds only when the engine
// cuts the format and steps through the arguments as the C library does.
//
// The argument list is valid for any conversion: the integer slots are
// pointers to strings (mapped where their low 32 bits are small numbers, so
// that a pointer taken as a width or a precision stays short), the floating
// slots doubles. Formats that write through a pointer (%n), read wide
// strings or characters, take arguments by position, or hold very long
// numbers are skipped; so are typed conversions whose arguments these slots
// cannot be (byte arrays with a length, bitmaps). Formats the C library does
// not take as they stand (see classify) are checked between the engine's
// two ways of printing only.
#include <sys/mman.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "hux/datatype_registry.h"
#include "hux/builtin_datatypes.h"
#include "hux/log.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "hux/pvs.h"

namespace
{

constexpr int slots = 72;
constexpr size_t slot_size = 32;
char *strings[slots];

// Low 32 bits of every string's address: 64 + 32 * slot.
void map_strings()
{
    const auto base = reinterpret_cast<void *>(uintptr_t{0x100100000000});
    void *area = mmap(base, 1 << 16, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
    if (area != base)
        std::abort();
    for (int i = 0; i < slots; i++) {
        strings[i] = static_cast<char *>(area) + 64 + slot_size * static_cast<size_t>(i);
        std::snprintf(strings[i], slot_size, "s%d%s", i, i % 3 == 0 ? " text" : "");
    }
}

#define S(i) strings[i]
#define EIGHT(i) S(i), S(i + 1), S(i + 2), S(i + 3), S(i + 4), S(i + 5), S(i + 6), S(i + 7)
// Four integer slots in registers, the eight floating ones, then the rest of
// the integer slots on the stack.
#define ARGUMENTS                                                                                  \
    S(0), S(1), S(2), S(3), 1.5, -0.0, 1e-300, 3.14159, 1e300, 42.0, -7.25, 0.1, EIGHT(4),         \
        EIGHT(12), EIGHT(20), EIGHT(28), EIGHT(36), EIGHT(44), EIGHT(52), EIGHT(60), S(68), S(69), \
        S(70), S(71)

std::string reference;

// The same shape as hux_printf (a pointer, the format, the arguments), so
// that both see the arguments in the same registers and stack slots.
int reference_print(void *, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    if (n >= 0) {
        reference.assign(static_cast<size_t>(n) + 1, '\0');
        std::vsnprintf(reference.data(), reference.size(), format, args);
        reference.resize(static_cast<size_t>(n));
    }
    va_end(args);
    return n;
}

// hux_vdfstrdup under the shape of hux_printf (a pointer, the format, the
// arguments; nothing returned through a hidden pointer).
void dfstrdup_print(std::string *text, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    char *copy = hux_vdfstrdup(format, args);
    va_end(args);
    *text = copy != nullptr ? copy : "";
    hux_free(copy);
}

// A stream that formats every part with vsnprintf.
std::string parts_text;
int parts_vprintf(hux_pvs *, const char *format, va_list args)
{
    char text[1 << 16];
    const int n = std::vsnprintf(text, sizeof text, format, args);
    if (n > 0)
        parts_text.append(text, static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n)
                                                                     : sizeof text - 1);
    return n;
}

// How a format is checked.
enum class check { skip, engine_only, against_c_library };

// What the C library reads after a percent sign, told apart independently of
// the engine. Formats that the fixed list cannot serve are skipped. Those
// with typed conversions, conversions the C library does not know, or an
// unfinished conversion at the end (which the C library refuses, or prints
// in a mode of its own for the rest of the format) are checked between the
// engine's two ways of printing only.
check classify(const std::string &format)
{
    if (format.find('$') != std::string::npos)
        return check::skip;
    int conversions = 0;
    bool glibc_format = true;
    for (size_t i = 0; i < format.size(); i++) {
        if (format[i] != '%')
            continue;
        if (++conversions > 12)
            return check::skip;
        size_t j = i + 1;
        if (j < format.size() && format[j] == '{') {
            glibc_format = false;
            continue;
        }
        // Flags, width, precision, one length modifier, in this order.
        auto number = [&]() {
            size_t digits = 0;
            if (j < format.size() && format[j] == '*') {
                j++;
                return true;
            }
            while (j < format.size() && format[j] >= '0' && format[j] <= '9') {
                j++;
                digits++;
            }
            return digits <= 4;
        };
        while (j < format.size() && std::strchr("-+ #0'I", format[j]) != nullptr)
            j++;
        if (!number())
            return check::skip;
        if (j < format.size() && format[j] == '.') {
            j++;
            if (!number())
                return check::skip;
        }
        std::string length;
        if (j < format.size()) {
            const std::string rest = format.substr(j, 2);
            if (rest == "hh" || rest == "ll")
                length = rest;
            else if (std::strchr("hlLqjzZt", format[j]) != nullptr)
                length = rest.substr(0, 1);
            j += length.size();
        }
        if (j >= format.size()) {
            glibc_format = false;
            break;
        }
        const char c = format[j];
        // Writes through a pointer, wide characters and strings.
        if (c == 'n' || c == 'C' || c == 'S' || (!length.empty() && (c == 'c' || c == 's')))
            return check::skip;
        if (std::strchr("diouxXeEfFgGaAcspm%bB", c) == nullptr)
            glibc_format = false;
        // A single h before anything but an integer conversion sends the C
        // library into its mode for unusual formats for the rest of the
        // format, where for example L before an integer conversion takes an
        // int and no longer a long long.
        if (length == "h" && std::strchr("diouxXbB%", c) == nullptr)
            glibc_format = false;
        i = j;
    }
    return glibc_format ? check::against_c_library : check::engine_only;
}

// Text of a buffer stream, the stream emptied.
std::string take(hux_pvs *buffer)
{
    char *joined = hux_pvs_buffer_get(buffer);
    std::string text = joined != nullptr ? joined : "";
    hux_free(joined);
    hux_pvs_buffer_reset(buffer);
    return text;
}

void discard(void *, int, const char *) {}

// Shows both texts of a mismatch and stops.
[[noreturn]] void differ(const std::string &format, const char *what_a, const std::string &a,
                         const char *what_b, const std::string &b)
{
    std::fprintf(stderr, "format: '%s'\n%s: '%s'\n%s: '%s'\n", format.c_str(), what_a, a.c_str(),
                 what_b, b.c_str());
    std::abort();
}

const hux_datatype_map colours[] = {{"red", 1}, {"green", 2}, {"blue", 3}, {nullptr, 0}};
const hux_datatype_map flags[] = {{"one", 1}, {"two", 2}, {"four", 4}, {nullptr, 0}};

} // namespace

// The sanitizer's own reading of printf formats stops the process on formats
// that end inside a conversion, which the engine passes on by design.
extern "C" const char *__asan_default_options()
{
    return "check_printf=0";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    map_strings();
    hux_datatypes_init();
    // Typed conversions whose arguments the fixed list cannot be.
    for (const char *name : {"data", "idata", "hux_bitmap"})
        hux_datatype_unregister(0, name);
    hux_datatype_register_map(0, "colour", "colour", colours);
    hux_datatype_register_fmap(0, "flags", "flags", flags);
    __hux_log_hux__.logf = discard;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1000)
        return 0;
    const std::string format(reinterpret_cast<const char *>(data),
                             strnlen(reinterpret_cast<const char *>(data), size));
    const check how = classify(format);
    if (how == check::skip)
        return 0;

    static hux_pvs *buffer = hux_pvs_buffer_create();
    errno = ENOENT;
    hux_printf(buffer, format.c_str(), ARGUMENTS);
    const std::string engine = take(buffer);

    hux_pvs parts = {};
    parts.vprintf = parts_vprintf;
    parts.enabled = 1;
    parts_text.clear();
    errno = ENOENT;
    hux_printf(&parts, format.c_str(), ARGUMENTS);
    // The texts are C strings: a %c of a zero byte ends them.
    parts_text.resize(std::strlen(parts_text.c_str()));
    reference.clear();
    if (parts_text != engine)
        differ(format, "parts", parts_text, "engine", engine);

    if (how == check::against_c_library) {
        errno = ENOENT;
        const int n = reference_print(nullptr, format.c_str(), ARGUMENTS);
        reference.resize(std::strlen(reference.c_str()));
        if (n >= 0 && reference != engine)
            differ(format, "C library", reference, "engine", engine);
    }

    errno = ENOENT;
    std::string copy;
    dfstrdup_print(&copy, format.c_str(), ARGUMENTS);
    if (copy != engine)
        differ(format, "hux_vdfstrdup", copy, "engine", engine);
    return 0;
}
