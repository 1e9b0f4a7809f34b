// Owner of memory allocated by the runtime (hux_malloc, hux_strdup,
// hux_fstrdup, ...): given back with hux_free when it goes out of scope.
#pragma once

#include <memory>

#include "hux/memory.h"

namespace vexa::internal
{

struct hux_deleter {
    void operator()(void *block) const { hux_free(block); }
};

template <typename T> using hux_ptr = std::unique_ptr<T, hux_deleter>;

// A text the runtime allocated.
using hux_string = hux_ptr<char>;

} // namespace vexa::internal
