// Map and flag-map datatypes: datatypes made from a table of names and values.

#include <cstdio>
#include <cstring>
#include <string>

#include "datatype_choices.h"
#include "hux/builtin_datatypes.h"
#include "hux/memory.h"

namespace
{

const hux_datatype_map *table_of(const hux_datatype_context *ctx)
{
    return ctx != nullptr && ctx->dt != nullptr
               ? static_cast<const hux_datatype_map *>(ctx->dt->cookie)
               : nullptr;
}

int table_size(const hux_datatype_map *table)
{
    int n = 0;
    while (table != nullptr && table[n].name != nullptr) {
        n++;
    }
    return n;
}

int map_from_string(hux_datatype_context *ctx, const char *text, va_list *args)
{
    auto *result = va_arg(*args, int32_t *);
    const hux_datatype_map *table = table_of(ctx);
    const hux_datatype_map *entry = hux_datatype_map_find_value(table, text);
    if (entry != nullptr) {
        if (result != nullptr) {
            *result = entry->value;
        }
        return 0;
    }
    hux::detail::print_refusal(ctx->pvs, text != nullptr ? text : "(null)", ctx->dt->desc,
                               table_size(table), [table](int i) { return table[i].name; });
    return -1;
}

int map_to_string(hux_datatype_context *ctx, va_list *args, char **slot)
{
    const int32_t value = va_arg(*args, int32_t);
    const hux_datatype_map *entry = hux_datatype_map_find_name(table_of(ctx), value);
    *slot = hux_strdup(entry != nullptr ? entry->name : "[Unknown]");
    return 0;
}

// "0x%.8x", and for a non-zero value " [ a,b ]" with the names sharing a bit
// with it. The text is built to its own length, so a table without entries
// ("0x00000005 [ ]") cannot overrun it.
int fmap_to_string(hux_datatype_context *ctx, va_list *args, char **slot)
{
    const int32_t value = va_arg(*args, int32_t);
    const hux_datatype_map *table = table_of(ctx);
    char hex[16];
    snprintf(hex, sizeof hex, "0x%.8x", static_cast<unsigned>(value));
    std::string text = hex;
    if (value != 0) {
        text += " [ ";
        for (int i = 0; table != nullptr && table[i].name != nullptr; i++) {
            if ((table[i].value & value) != 0) {
                text += table[i].name;
                text += ",";
            }
        }
        text.pop_back();
        text += " ]";
    }
    *slot = hux_strdup(text.c_str());
    return 0;
}

} // namespace

extern "C" {

HUX_API const hux_datatype_map *hux_datatype_map_find_value(const hux_datatype_map *table,
                                                            const char *name)
{
    if (table == nullptr || name == nullptr) {
        return nullptr;
    }
    for (; table->name != nullptr; table++) {
        if (strcmp(table->name, name) == 0) {
            return table;
        }
    }
    return nullptr;
}

// When several names share a value, the first one in the table is returned, so a later alias can
// be parsed but prints under the first name.
HUX_API const hux_datatype_map *hux_datatype_map_find_name(const hux_datatype_map *table,
                                                           int32_t value)
{
    for (; table != nullptr && table->name != nullptr; table++) {
        if (table->value == value) {
            return table;
        }
    }
    return nullptr;
}

HUX_API int hux_datatype_register_map(char conversion, const char *name, const char *desc,
                                      const hux_datatype_map *table)
{
    return hux_datatype_register(conversion, name, desc, map_from_string, map_to_string,
                                 const_cast<hux_datatype_map *>(table));
}

HUX_API int hux_datatype_register_fmap(char conversion, const char *name, const char *desc,
                                       const hux_datatype_map *table)
{
    return hux_datatype_register(conversion, name, desc, nullptr, fmap_to_string,
                                 const_cast<hux_datatype_map *>(table));
}

} // extern "C"
