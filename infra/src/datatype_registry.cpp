// Datatype registry: a list of record copies in registration order.

#include "hux/datatype_registry.h"

#include <cstddef>
#include <cstring>

#include "hux/memory.h"

static_assert(offsetof(hux_datatype, prev) == 0);
static_assert(offsetof(hux_datatype, next) == 8);
static_assert(offsetof(hux_datatype, conversion) == 16);
static_assert(offsetof(hux_datatype, name) == 24);
static_assert(offsetof(hux_datatype, desc) == 32);
static_assert(offsetof(hux_datatype, from_string) == 40);
static_assert(offsetof(hux_datatype, to_string) == 48);
static_assert(offsetof(hux_datatype, cookie) == 56);
static_assert(sizeof(hux_datatype_context) == 16);

namespace
{

// Registered at module initialisation, before concurrent use; not locked.
constinit hux_datatype *first_record = nullptr;
constinit hux_datatype *last_record = nullptr;

bool is_empty_name(const char *name)
{
    return name == nullptr || name[0] == '\0';
}

bool record_matches(const hux_datatype *dt, char conversion, const char *name)
{
    if (conversion != 0 && conversion != dt->conversion)
        return false;
    if (is_empty_name(name))
        return true;
    // The first characters first: most names differ there already.
    return dt->name != nullptr && dt->name[0] == name[0] && std::strcmp(dt->name, name) == 0;
}

hux_datatype *find_record(char conversion, const char *name)
{
    if (conversion == 0 && is_empty_name(name))
        return nullptr;
    for (hux_datatype *dt = first_record; dt != nullptr; dt = dt->next)
        if (record_matches(dt, conversion, name))
            return dt;
    return nullptr;
}

void unlink_record(hux_datatype *dt)
{
    if (dt->prev != nullptr)
        dt->prev->next = dt->next;
    else
        first_record = dt->next;
    if (dt->next != nullptr)
        dt->next->prev = dt->prev;
    else
        last_record = dt->prev;
    hux_free(dt);
}

} // namespace

extern "C" {

HUX_API hux_datatype *hux_datatype_find(char conversion, const char *name)
{
    return find_record(conversion, name);
}

HUX_API int hux_datatype_register(char conversion, const char *name, const char *desc,
                                  hux_datatype_from_string_f from_string,
                                  hux_datatype_to_string_f to_string, void *cookie)
{
    hux_datatype record = {nullptr, nullptr,     conversion, name,
                           desc,    from_string, to_string,  cookie};
    return hux_datatype_register_struct(&record);
}

HUX_API int hux_datatype_register_struct(const hux_datatype *record)
{
    if (record == nullptr || (record->conversion == 0 && is_empty_name(record->name)) ||
        (record->from_string == nullptr && record->to_string == nullptr))
        return -1;
    if (hux_datatype *old = find_record(record->conversion, record->name))
        unlink_record(old);
    auto *copy = static_cast<hux_datatype *>(hux_memdup(record, sizeof(*record)));
    copy->next = nullptr;
    copy->prev = last_record;
    if (last_record != nullptr)
        last_record->next = copy;
    else
        first_record = copy;
    last_record = copy;
    return 0;
}

HUX_API int hux_datatype_unregister(char conversion, const char *name)
{
    if (hux_datatype *dt = find_record(conversion, name))
        unlink_record(dt);
    return 0;
}

} // extern "C"
