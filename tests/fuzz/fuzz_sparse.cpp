// Arbitrary text through the argument parser, once for every datatype that
// parses. The numbers a datatype reads are checked against the C library's
// strtoll, which reports a number too large for 64 bits: a datatype takes a
// text exactly when the scan patterns of its definition ("%d.%d.%d.%d",
// "%x:%x:...", "0x%x" then "%d" then "%x") find every number and each fits
// its field, and stores those numbers. What a datatype accepts reads back as
// itself through its formatter; refusals store nothing they should not.
#include <arpa/inet.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hux/datatype_registry.h"
#include "hux/builtin_datatypes.h"
#include "hux/log.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "hux/pvs.h"
#include "hux/sparse.h"

namespace
{

// Turns each input into one C string and runs it through four checkers, for integers, addresses,
// byte data and named choices. A checker presets its result variables to marker values such as 77,
// calls hux_sparse, and compares the return value and the stored result with what the reference
// functions work out from the same text. Text that was accepted is often formatted with printed()
// and compared or parsed again. A failed comparison aborts the process, which the fuzzer reports
// as a crash. This table and fuzz_log must be registered by LLVMFuzzerInitialize before the first
// input; the null name ends the table.
const hux_datatype_map colours[] = {{"red", 1}, {"green", 2}, {"blue", 3}, {nullptr, 0}};
hux_log fuzz_log = {"fuzz_log", 0, 0, nullptr, 0, nullptr, nullptr, nullptr, 1, "{none}"};

// The message buffer for one hux_sparse call. It is created once and emptied on every call, so
// text from an earlier refusal does not pile up over a long run.
hux_pvs *out()
{
    static hux_pvs *buffer = hux_pvs_buffer_create();
    hux_pvs_buffer_reset(buffer);
    return buffer;
}

// Formats through a buffer of its own, apart from the one out() hands to the parser. The joined
// string belongs to the caller, so it is copied and then freed with hux_free; a null result
// becomes an empty string.
std::string printed(const char *format, ...)
{
    static hux_pvs *buffer = hux_pvs_buffer_create();
    va_list args;
    va_start(args, format);
    hux_vprintf(buffer, format, args);
    va_end(args);
    char *joined = hux_pvs_buffer_get(buffer);
    std::string text = joined != nullptr ? joined : "";
    hux_free(joined);
    hux_pvs_buffer_reset(buffer);
    return text;
}

// Aborts rather than using assert, so the checks also hold in a build with NDEBUG.
void require(bool condition)
{
    if (!condition)
        std::abort();
}

// The numbers of a scan pattern made of %d, %x and literal characters, read
// with strtoll: false when a number is missing, a literal does not match, or
// a number does not fit 64 bits.
bool reference_scan(const char *text, const char *pattern, long long *values, int count)
{
    const char *p = text;
    int n = 0;
    for (const char *f = pattern; *f != '\0'; f++) {
        if (f[0] == '%' && (f[1] == 'd' || f[1] == 'x')) {
            char *end = nullptr;
            errno = 0;
            const long long v = std::strtoll(p, &end, f[1] == 'x' ? 16 : 10);
            if (end == p || errno == ERANGE || n >= count)
                return false;
            // A lone 0 before an x that no digit follows: scanf's %x reads
            // the 0x as the prefix, where strtoll stops after the 0.
            const char *digits = p;
            // Repeats what strtoll skips, white space and one sign, to find the first digit it
            // read.
            while (*digits == ' ' || (*digits >= '\t' && *digits <= '\r'))
                digits++;
            if (*digits == '+' || *digits == '-')
                digits++;
            // With "0x:1", strtoll reads the 0 and stops at the x. Stepping over the x leaves the
            // colon to match the pattern's next literal.
            if (f[1] == 'x' && digits + 1 == end && *digits == '0' && (*end == 'x' || *end == 'X'))
                end++;
            values[n++] = v;
            p = end;
            f++;
        } else if (*p++ != *f) {
            // At the end of the text the terminator differs from every pattern character, so the
            // scan stops here and never reads past it.
            return false;
        }
    }
    return n == count;
}

bool all_in(const long long *values, int count, long long min, long long max)
{
    for (int i = 0; i < count; i++)
        if (values[i] < min || values[i] > max)
            return false;
    return true;
}

// The integer of "int" and "vlan": the first pattern that finds a number
// decides; a hexadecimal number may use all 32 bits.
bool reference_int(const char *text, int32_t *value)
{
    // Three attempts in order: hexadecimal after "0x", decimal, then bare hexadecimal. "0x1f"
    // gives 31, "12ab" gives 12 and "ff" gives 255. Once an attempt finds a number its range check
    // is final, and a refusal leaves *value alone.
    long long v = 0;
    long long min = INT32_MIN, max = UINT32_MAX;
    char *end = nullptr;
    const char *hex = text[0] == '0' && text[1] == 'x' ? text + 2 : nullptr;
    // "0xg" has no digit after the prefix, so it falls through to the decimal attempt, which reads
    // the 0.
    if (hex != nullptr) {
        errno = 0;
        v = std::strtoll(hex, &end, 16);
        if (end != hex) {
            // 0xffffffff is within range and is stored as -1, while the same number in decimal,
            // 4294967295, is refused below.
            if (errno == ERANGE || v < min || v > max)
                return false;
            *value = static_cast<int32_t>(static_cast<uint32_t>(v));
            return true;
        }
    }
    errno = 0;
    v = std::strtoll(text, &end, 10);
    if (end != text) {
        if (errno == ERANGE || v < INT32_MIN || v > INT32_MAX)
            return false;
        *value = static_cast<int32_t>(v);
        return true;
    }
    errno = 0;
    v = std::strtoll(text, &end, 16);
    if (end == text || errno == ERANGE || v < min || v > max)
        return false;
    *value = static_cast<int32_t>(static_cast<uint32_t>(v));
    return true;
}

void check_int(char **args, const char *text)
{
    int32_t expected = 77;
    const bool takes = reference_int(text, &expected);
    int32_t v = 77;
    const int rv = hux_sparse(args, out(), "i", &v);
    require(takes ? rv == 0 && v == expected : rv == -1 && v == 77);
    int32_t r = 77;
    const int rrv = hux_sparse(args, out(), "r", &r, -100, 100, "speed");
    // Checked one way only: an accepted number must lie within -100 to 100 and equal the plain
    // integer, but a refusal is not compared with the range.
    require(rrv == 0 ? takes && r >= -100 && r <= 100 && r == v : rrv == -1);
    int32_t vlan = 77;
    const int vrv = hux_sparse(args, out(), "{vlan}", &vlan);
    const bool vlan_takes = takes && expected >= 0 && expected <= 4095;
    require(vlan_takes ? vrv == 0 && vlan == expected : vrv == -1 && vlan == 77);
    if (vlan_takes)
        require(printed("%{vlan}", vlan) == printed("%d", vlan));
}

void check_addresses(char **args, const char *text)
{
    long long n[5] = {};
    uint32_t a = 77;
    const bool v4 = reference_scan(text, "%d.%d.%d.%d", n, 4) && all_in(n, 4, 0, 255);
    const int rv = hux_sparse(args, out(), "{ipv4a}", &a);
    require(v4 ? rv == 0 &&
                     a == (static_cast<uint32_t>(n[0]) << 24 | static_cast<uint32_t>(n[1]) << 16 |
                           static_cast<uint32_t>(n[2]) << 8 | static_cast<uint32_t>(n[3]))
               : rv == -1 && a == 77);
    if (v4) {
        uint32_t again = 0;
        std::string shown = printed("%{ipv4a}", a);
        char *back[] = {shown.data(), nullptr};
        require(hux_sparse(back, out(), "{ipv4a}", &again) == 0 && again == a);
    }

    uint8_t v6[16] = {};
    // There is no reference for which IPv6 texts are accepted. An accepted address must only
    // format to text that inet_pton reads back to the same 16 bytes.
    if (hux_sparse(args, out(), "{ipv6a}", v6) == 0) {
        uint8_t again[16] = {};
        std::string shown = printed("%{ipv6a}", v6);
        require(inet_pton(AF_INET6, shown.c_str(), again) == 1 && std::memcmp(v6, again, 16) == 0);
    }

    char address[32];
    // Filled with nonzero bytes, so that the comparison below succeeds only if the parser wrote
    // its own terminator.
    std::memset(address, 'z', sizeof address);
    int32_t port = -1;
    bool conn = false;
    if (text[0] == ':') {
        conn = reference_scan(text, ":%d", &n[4], 1) && all_in(&n[4], 1, 0, 65535);
        n[0] = 127, n[1] = 0, n[2] = 0, n[3] = 1;
    } else {
        conn = reference_scan(text, "%d.%d.%d.%d:%d", n, 5) && all_in(n, 4, 0, 255) &&
               all_in(&n[4], 1, 0, 65535);
    }
    const int crv = hux_sparse(args, out(), "{ip4conn}", address, &port);
    require(conn ? crv == 0 : crv == -1 && port == -1);
    if (conn) {
        char expected[32];
        std::snprintf(expected, sizeof expected, "%lld.%lld.%lld.%lld", n[0], n[1], n[2], n[3]);
        require(std::strcmp(address, expected) == 0 && port == n[4]);
        std::string shown = printed("%{ip4conn}", address, port);
        char *back[] = {shown.data(), nullptr};
        char again[32] = {};
        int32_t again_port = -1;
        require(hux_sparse(back, out(), "{ip4conn}", again, &again_port) == 0 &&
                std::strcmp(again, address) == 0 && again_port == port);
    }

    long long octets[6] = {};
    const bool mac_ok =
        reference_scan(text, "%x:%x:%x:%x:%x:%x", octets, 6) && all_in(octets, 6, 0, 255);
    uint8_t mac[6] = {7, 7, 7, 7, 7, 7};
    const int mrv = hux_sparse(args, out(), "{mac}", mac);
    require(mac_ok ? mrv == 0 : mrv == -1 && mac[0] == 7);
    if (mac_ok) {
        for (int i = 0; i < 6; i++)
            require(mac[i] == octets[i]);
        std::string shown = printed("%{mac}", mac);
        char *back[] = {shown.data(), nullptr};
        uint8_t again[6] = {};
        require(hux_sparse(back, out(), "{mac}", again) == 0 && std::memcmp(mac, again, 6) == 0);
    }
}

void check_data(char **args)
{
    uint8_t *bytes = nullptr;
    int32_t length = -1;
    // Every text is accepted here, and the bytes handed back are the caller's to free.
    require(hux_sparse(args, out(), "{data}", &bytes, &length) == 0);
    hux_free(bytes);
    uint8_t buffer[8];
    std::memset(buffer, 0xEE, sizeof buffer);
    // Goes in as the room available and comes back as the length. Only half of the buffer is
    // offered; the other four bytes keep 0xEE to show a write beyond it, even when the text is
    // refused.
    int32_t capacity = 4;
    if (hux_sparse(args, out(), "{idata}", buffer, &capacity) == 0)
        require(capacity >= 0 && capacity <= 4);
    for (int i = 4; i < 8; i++)
        require(buffer[i] == 0xEE); // nothing past the capacity
}

void check_choices(char **args, const char *text)
{
    int32_t b = 77;
    const int rv = hux_sparse(args, out(), "b", &b);
    require(rv == 0 ? b == 0 || b == 1 : b == 77);
    const hux_datatype_map *entry = nullptr;
    if (hux_sparse(args, out(), "m", &entry, colours, "colour") == 0)
        require(entry != nullptr && std::strcmp(entry->name, text) == 0);
    int32_t index = 77;
    const int crv = hux_sparse(args, out(), "c", &index, "letter", 3, "a", "b", "c");
    // Unlike the other datatypes, a refused choice sets the index to -1 instead of leaving it at
    // 77.
    require(crv == 0 ? index >= 0 && index < 3 : index == -1);
    int32_t colour = 77;
    if (hux_sparse(args, out(), "{colour}", &colour) == 0)
        require(printed("%{colour}", colour) == text);
    hux_log *log = nullptr;
    if (hux_sparse(args, out(), "{hux_log}", &log) == 0)
        require(log == &fuzz_log);
    const char *string = nullptr;
    // Compares pointers, not characters: the string must be the argument itself, even when the
    // call as a whole is refused.
    require(hux_sparse(args, out(), "s{%on}", &string) <= 0 && string == text);
    // Datatypes that only format refuse to parse.
    int32_t e = 77;
    // The result -2 tells a datatype that cannot parse from one that refused the text, which gives
    // -1.
    require(hux_sparse(args, out(), "{errno}", &e) == -2 && e == 77);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    hux_datatypes_init();
    hux_datatype_register_map(0, "colour", "colour", colours);
    hux_log_register(&fuzz_log);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 4096)
        return 0;
    // The input has no terminator, and the parser takes C strings, so the text ends at the first
    // zero byte or at size.
    std::string text(reinterpret_cast<const char *>(data),
                     strnlen(reinterpret_cast<const char *>(data), size));
    char *args[] = {text.data(), text.data(), nullptr};
    check_int(args, text.c_str());
    check_addresses(args, text.c_str());
    check_data(args);
    check_choices(args, text.c_str());
    return 0;
}
