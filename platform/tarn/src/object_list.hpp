// The top-level object list of the system interface, as every model hands
// it to the core.
#pragma once

#include <algorithm>
#include <cstddef>
#include <span>

#include "vexa/records.h"
#include "vexa/status.h"

namespace platform
{

// Clears `capacity` entries of the caller's table, then writes as many
// identifiers of the list as fit: a table smaller than the list gets its
// first identifiers and nothing is written past the capacity. A missing
// table or a capacity of 0 or less is left alone. ST_OK.
inline int object_list_get(oid *table, int capacity, std::span<const oid> list)
{
    if (table == nullptr || capacity <= 0)
        return ST_OK;
    std::fill_n(table, capacity, oid{0});
    std::copy_n(list.begin(), std::min(static_cast<std::size_t>(capacity), list.size()), table);
    return ST_OK;
}

} // namespace platform
