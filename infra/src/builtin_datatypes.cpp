// The built-in datatypes: parsers and formatters behind %{name} and the
// argument parser, registered in a fixed order by hux_datatypes_init.

#include "hux/builtin_datatypes.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <arpa/inet.h>

#include "datatype_choices.h"
#include "hux/bitmap.h"
#include "hux/error.h"
#include "hux/log.h"
#include "hux/memory.h"
#include "hux/printf.h"
#include "hux/strings.h"
#include "number_scan.h"

namespace
{

using hux::detail::scan_field;
using hux::detail::scan_numbers;

constexpr int ip4conn_text_min = 32; // the caller's address buffer holds at least this

// Fields of the numbers the parsers read: a byte of an address, a port, a
// 32-bit integer written in decimal, and one written in hexadecimal (any 32
// bits, or a negative number that fits).
constexpr scan_field byte_field{0, 255};
constexpr scan_field port_field{0, 65535};
constexpr scan_field int32_field{INT32_MIN, INT32_MAX};
constexpr scan_field hex32_field{INT32_MIN, UINT32_MAX};

uint32_t address_of(const scan_field *bytes)
{
    return (static_cast<uint32_t>(bytes[0].value) << 24) |
           (static_cast<uint32_t>(bytes[1].value) << 16) |
           (static_cast<uint32_t>(bytes[2].value) << 8) | static_cast<uint32_t>(bytes[3].value);
}

// --- parsers ---------------------------------------------------------------

int string_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto **slot = va_arg(*args, const char **);
    if (slot != nullptr) {
        *slot = text;
    }
    return 0;
}

int int_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto *result = va_arg(*args, int32_t *);
    return hux_datatype_fs_int(text, result);
}

int rint_fs(hux_datatype_context *ctx, const char *text, va_list *args)
{
    auto *result = va_arg(*args, int32_t *);
    const int32_t min = va_arg(*args, int32_t);
    const int32_t max = va_arg(*args, int32_t);
    const char *argument = va_arg(*args, const char *);
    int32_t value = 0;
    if (hux_datatype_fs_int(text, &value) < 0) {
        hux_pvs_printf(ctx->pvs, "%s is not an integer.\n", text);
        return -1;
    }
    if (result != nullptr) {
        *result = value;
    }
    if (value < min || value > max) {
        hux_pvs_printf(ctx->pvs, "value %d [for argument %s] must be between %d and %d.\n", value,
                       argument != nullptr ? argument : "", min, max);
        return -1;
    }
    return 0;
}

int map_fs(hux_datatype_context *ctx, const char *text, va_list *args)
{
    auto **slot = va_arg(*args, const hux_datatype_map **);
    const auto *table = va_arg(*args, const hux_datatype_map *);
    const char *desc = va_arg(*args, const char *);
    const hux_datatype_map *entry = hux_datatype_map_find_value(table, text);
    if (entry != nullptr) {
        if (slot != nullptr) {
            *slot = entry;
        }
        return 0;
    }
    int count = 0;
    while (table != nullptr && table[count].name != nullptr) {
        count++;
    }
    hux::detail::print_refusal(ctx->pvs, text, desc, count,
                               [table](int i) { return table[i].name; });
    return -1;
}

int choice_fs(hux_datatype_context *ctx, const char *text, va_list *args)
{
    auto *result = va_arg(*args, int32_t *);
    const char *desc = va_arg(*args, const char *);
    const int count = va_arg(*args, int);
    // Every choice is taken from the list, so that the caller's list stays in
    // step whatever the outcome.
    std::vector<const char *> choices;
    int found = -1;
    for (int i = 0; i < count; i++) {
        const char *choice = va_arg(*args, const char *);
        choices.push_back(choice != nullptr ? choice : "");
        if (found < 0 && strcmp(choices.back(), text) == 0) {
            found = i;
        }
    }
    if (result != nullptr) {
        *result = found;
    }
    if (found >= 0) {
        return 0;
    }
    hux::detail::print_refusal(ctx->pvs, text, desc, static_cast<int>(choices.size()),
                               [&choices](int i) { return choices[static_cast<size_t>(i)]; });
    return -1;
}

int bool_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto *result = va_arg(*args, int32_t *);
    static constexpr const char *falses[] = {"0", "false", "False", "FALSE"};
    static constexpr const char *trues[] = {"1", "true", "True", "TRUE"};
    for (const char *word : falses) {
        if (strcmp(text, word) == 0) {
            if (result != nullptr) {
                *result = 0;
            }
            return 0;
        }
    }
    for (const char *word : trues) {
        if (strcmp(text, word) == 0) {
            if (result != nullptr) {
                *result = 1;
            }
            return 0;
        }
    }
    return -1;
}

int ipv4a_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto *result = va_arg(*args, uint32_t *);
    scan_field bytes[4] = {byte_field, byte_field, byte_field, byte_field};
    if (scan_numbers(text, "%d.%d.%d.%d", bytes, 4) != 4) {
        return -1;
    }
    if (result != nullptr) {
        *result = address_of(bytes);
    }
    return 0;
}

int ipv6a_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto *address = va_arg(*args, uint8_t *);
    uint8_t parsed[16] = {};
    if (inet_pton(AF_INET6, text, parsed) != 1) {
        return -1;
    }
    if (address != nullptr) {
        memcpy(address, parsed, sizeof parsed);
    }
    return 0;
}

int data_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto **slot = va_arg(*args, uint8_t **);
    auto *length = va_arg(*args, int32_t *);
    int n = 0;
    uint8_t *bytes = hux_bytes_from_string(text, &n);
    if (slot != nullptr) {
        *slot = bytes;
    } else {
        hux_free(bytes);
    }
    if (length != nullptr) {
        *length = n;
    }
    return 0;
}

// Bytes into the caller's buffer, whose capacity comes in through length.
// More bytes than the capacity: refused, nothing written to the buffer.
int idata_fs(hux_datatype_context *ctx, const char *text, va_list *args)
{
    auto *buffer = va_arg(*args, uint8_t *);
    auto *length = va_arg(*args, int32_t *);
    int n = 0;
    uint8_t *bytes = hux_bytes_from_string(text, &n);
    const int32_t capacity = length != nullptr ? *length : 0;
    if (n > capacity) {
        hux_pvs_printf(ctx->pvs, "too much data.\n");
        hux_free(bytes);
        return -1;
    }
    if (n > 0 && buffer != nullptr && bytes != nullptr) {
        memcpy(buffer, bytes, static_cast<size_t>(n));
    }
    if (length != nullptr) {
        *length = n;
    }
    hux_free(bytes);
    return 0;
}

int ip4conn_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto *address = va_arg(*args, char *);
    auto *port = va_arg(*args, int32_t *);
    // Address bytes and the port; a port alone is on 127.0.0.1.
    scan_field fields[5] = {byte_field, byte_field, byte_field, byte_field, port_field};
    if (text[0] == ':') {
        if (scan_numbers(text, ":%d", &fields[4], 1) != 1) {
            return -1;
        }
        fields[0].value = 127;
        fields[3].value = 1;
    } else if (scan_numbers(text, "%d.%d.%d.%d:%d", fields, 5) != 5) {
        return -1;
    }
    if (address != nullptr) {
        snprintf(address, ip4conn_text_min, "%d.%d.%d.%d", static_cast<int>(fields[0].value),
                 static_cast<int>(fields[1].value), static_cast<int>(fields[2].value),
                 static_cast<int>(fields[3].value));
    }
    if (port != nullptr) {
        *port = static_cast<int32_t>(fields[4].value);
    }
    return 0;
}

int hux_log_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto **slot = va_arg(*args, hux_log **);
    hux_log *log = hux_log_find(text);
    if (slot != nullptr) {
        *slot = log;
    }
    return log != nullptr ? 0 : -1;
}

int mac_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto *mac = va_arg(*args, uint8_t *);
    scan_field octets[6] = {byte_field, byte_field, byte_field, byte_field, byte_field, byte_field};
    if (scan_numbers(text, "%x:%x:%x:%x:%x:%x", octets, 6) != 6) {
        return -1;
    }
    if (mac != nullptr) {
        for (int i = 0; i < 6; i++) {
            mac[i] = static_cast<uint8_t>(octets[i].value);
        }
    }
    return 0;
}

int vlan_fs(hux_datatype_context *, const char *text, va_list *args)
{
    auto *result = va_arg(*args, int32_t *);
    int32_t value = 0;
    if (hux_datatype_fs_int(text, &value) < 0 || value < 0 || value > 4095) {
        return -1;
    }
    if (result != nullptr) {
        *result = value;
    }
    return 0;
}

// --- formatters ------------------------------------------------------------

int bool_ts(hux_datatype_context *, va_list *args, char **slot)
{
    *slot = hux_strdup(va_arg(*args, int32_t) != 0 ? "True" : "False");
    return 0;
}

int ipv4a_ts(hux_datatype_context *, va_list *args, char **slot)
{
    const uint32_t a = va_arg(*args, uint32_t);
    *slot = hux_fstrdup("%d.%d.%d.%d", static_cast<int>((a >> 24) & 0xff),
                        static_cast<int>((a >> 16) & 0xff), static_cast<int>((a >> 8) & 0xff),
                        static_cast<int>(a & 0xff));
    return 0;
}

int ipv6a_ts(hux_datatype_context *, va_list *args, char **slot)
{
    const auto *address = va_arg(*args, const uint8_t *);
    char text[64] = {};
    if (address == nullptr || inet_ntop(AF_INET6, address, text, sizeof text) == nullptr) {
        return -1;
    }
    *slot = hux_strdup(text);
    return 0;
}

int data_ts(hux_datatype_context *, va_list *args, char **slot)
{
    const auto *data = va_arg(*args, const uint8_t *);
    const int32_t length = va_arg(*args, int32_t);
    *slot = hux_bytes_to_string(data, length, 16);
    return 0;
}

int ip4conn_ts(hux_datatype_context *, va_list *args, char **slot)
{
    const char *address = va_arg(*args, const char *);
    const int32_t port = va_arg(*args, int32_t);
    if (address == nullptr) {
        address = "";
    }
    // Room for the address, ':' and a port up to 65535; anything longer is cut.
    const size_t size = strlen(address) + 7;
    auto *text = static_cast<char *>(hux_zmalloc(size));
    snprintf(text, size, "%s:%u", address, static_cast<unsigned>(port));
    *slot = text;
    return 0;
}

int hux_error_ts(hux_datatype_context *, va_list *args, char **slot)
{
    // Any int is a hux_error value (its underlying type is int); one that
    // names no member prints the enumeration's invalid-value text.
    const int32_t code = va_arg(*args, int32_t);
    *slot = hux_fstrdup("%d::%s: %s", static_cast<int>(code),
                        hux_error_name(static_cast<hux_error>(code)),
                        hux_error_desc(static_cast<hux_error>(code)));
    return 0;
}

int hux_bitmap_ts(hux_datatype_context *, va_list *args, char **slot)
{
    const auto *bitmap = va_arg(*args, const hux_bitmap *);
    if (bitmap == nullptr) {
        *slot = hux_strdup("NULL");
        return 0;
    }
    std::string text;
    char number[16];
    for (int bit = 0; bit <= bitmap->maxbit; bit++) {
        if (hux_bitmap_get(bitmap, bit)) {
            snprintf(number, sizeof number, "%d ", bit);
            text += number;
        }
    }
    *slot = hux_strdup(text.empty() ? "None" : text.c_str());
    return 0;
}

int mac_ts(hux_datatype_context *, va_list *args, char **slot)
{
    const auto *mac = va_arg(*args, const uint8_t *);
    if (mac == nullptr) {
        *slot = hux_strdup("NULL");
        return 0;
    }
    auto *text = static_cast<char *>(hux_zmalloc(18));
    snprintf(text, 18, "%.2x:%.2x:%.2x:%.2x:%.2x:%.2x", mac[0], mac[1], mac[2], mac[3], mac[4],
             mac[5]);
    *slot = text;
    return 0;
}

int vlan_ts(hux_datatype_context *, va_list *args, char **slot)
{
    auto *text = static_cast<char *>(hux_zmalloc(6));
    snprintf(text, 6, "%d", static_cast<int>(va_arg(*args, int32_t)));
    *slot = text;
    return 0;
}

int errno_ts(hux_datatype_context *, va_list *args, char **slot)
{
    char buf[256]; // the GNU strerror_r writes here or returns a text of its own
    *slot = hux_strdup(strerror_r(va_arg(*args, int32_t), buf, sizeof buf));
    return 0;
}

int signal_ts(hux_datatype_context *, va_list *args, char **slot)
{
    *slot = hux_fstrdup("%d", static_cast<int>(va_arg(*args, int32_t)));
    return 0;
}

int bits8_ts(hux_datatype_context *, va_list *args, char **slot)
{
    const auto value = static_cast<uint32_t>(va_arg(*args, int32_t));
    auto *text = static_cast<char *>(hux_zmalloc(9));
    for (int i = 0; i < 8; i++) {
        text[i] = ((value >> (7 - i)) & 1u) != 0 ? '1' : '0';
    }
    *slot = text;
    return 0;
}

// Marks the end of the registry while it is emptied.
constexpr const char *denit_marker = "{hux_datatypes_denit}";

int denit_marker_ts(hux_datatype_context *, va_list *, char **)
{
    return -1;
}

// --- the built-in list -----------------------------------------------------

struct builtin {
    char conversion;
    const char *name;
    const char *desc;
    hux_datatype_from_string_f from_string;
    hux_datatype_to_string_f to_string;
};

// clang-format off
constexpr builtin builtins[] = {
    {'s', "string",     "string",                  string_fs,  nullptr},
    {'i', "int",        "integer",                 int_fs,     nullptr},
    {'r', "rint",       nullptr,                   rint_fs,    nullptr},
    {'m', "map",        nullptr,                   map_fs,     nullptr},
    {'c', "choice",     nullptr,                   choice_fs,  nullptr},
    {'b', "bool",       "boolean",                 bool_fs,    bool_ts},
    {0,   "ipv4a",      "IPv4 Address",            ipv4a_fs,   ipv4a_ts},
    {0,   "ipv6a",      "IPv6 Address",            ipv6a_fs,   ipv6a_ts},
    {0,   "data",       "data string",             data_fs,    data_ts},
    {0,   "idata",      "data string",             idata_fs,   data_ts},
    {0,   "ip4conn",    "IPv4 Connection",         ip4conn_fs, ip4conn_ts},
    {0,   "hux_log",    "Log Module",              hux_log_fs, nullptr},
    {0,   "hux_error",  "HUX Error",               nullptr,      hux_error_ts},
    {0,   "hux_bitmap", "HUX Bitmap",              nullptr,      hux_bitmap_ts},
    {0,   "mac",        "MAC address",             mac_fs,     mac_ts},
    {0,   "vlan",       "VLAN Id",                 vlan_fs,    vlan_ts},
    {0,   "errno",      "System error number.",    nullptr,      errno_ts},
    {0,   "signal",     "System signal number.",   nullptr,      signal_ts},
    {0,   "8bits",      "Bits in an 8 bit value.", nullptr,      bits8_ts},
};
// clang-format on

} // namespace

extern "C" {

HUX_API int hux_datatype_fs_int(const char *text, int32_t *result)
{
    if (text == nullptr || text[0] == '\0') {
        return -1;
    }
    // The first pattern that converts a number decides; a number too large
    // for 32 bits is refused, not wrapped.
    static constexpr struct {
        const char *pattern;
        scan_field field;
    } patterns[] = {{"0x%x", hex32_field}, {"%d", int32_field}, {"%x", hex32_field}};
    for (const auto &p : patterns) {
        scan_field number = p.field;
        const int converted = scan_numbers(text, p.pattern, &number, 1);
        if (converted == hux::detail::scan_out_of_range) {
            return -1;
        }
        if (converted == 1) {
            if (result != nullptr) {
                *result = static_cast<int32_t>(static_cast<uint32_t>(number.value));
            }
            return 0;
        }
    }
    return -1;
}

HUX_API int hux_datatypes_init(void)
{
    for (const builtin &b : builtins) {
        hux_datatype_register(b.conversion, b.name, b.desc, b.from_string, b.to_string, nullptr);
    }
    return 0;
}

HUX_API void hux_datatypes_denit(void)
{
    // The registry has no accessor for its head: register a marker at the
    // end, walk back to the first record and unregister from there on, the
    // marker last.
    hux_datatype_register(0, denit_marker, nullptr, nullptr, denit_marker_ts, nullptr);
    hux_datatype *dt = hux_datatype_find(0, denit_marker);
    while (dt != nullptr && dt->prev != nullptr) {
        dt = dt->prev;
    }
    while (dt != nullptr) {
        hux_datatype *next = dt->next;
        hux_datatype_unregister(dt->conversion, dt->name);
        dt = next;
    }
}

} // extern "C"
