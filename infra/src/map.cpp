// Searches over name/value maps.

#include "hux/map.h"

#include <cstddef>
#include <cstring>

static_assert(offsetof(hux_map_si, name) == 0);
static_assert(offsetof(hux_map_si, value) == 8);
static_assert(sizeof(hux_map_si) == 16);

namespace
{

// The walk covers at least the first count entries, then goes on while
// entries still have a name.
bool in_walk(const hux_map_si *map, unsigned i, unsigned count)
{
    return i < count || map[i].name != nullptr;
}

} // namespace

extern "C" {

HUX_API int hux_map_si_s(int *value, const char *name, const hux_map_si *map, unsigned count)
{
    if (name == nullptr || name[0] == '\0' || map == nullptr)
        return 0;
    for (unsigned i = 0; in_walk(map, i, count); i++) {
        if (map[i].name != nullptr && std::strcmp(map[i].name, name) == 0) {
            if (value != nullptr)
                *value = map[i].value;
            return 1;
        }
    }
    return 0;
}

HUX_API int hux_map_si_i(const char **name, int value, const hux_map_si *map, unsigned count)
{
    if (map == nullptr)
        return 0;
    for (unsigned i = 0; in_walk(map, i, count); i++) {
        if (map[i].name != nullptr && map[i].value == value) {
            if (name != nullptr)
                *name = map[i].name;
            return 1;
        }
    }
    return 0;
}

} // extern "C"
