// C++ language support for the code inside a driver library.
//
// The libraries are built without exceptions and RTTI and carry no C++
// runtime of their own: allocation goes through the runtime's wrappers, which
// end the process on failure, and the few failures the standard containers
// would report by throwing end the process through hux_die as well. With
// these definitions the linker takes nothing from the C++ runtime's exception
// machinery, so a driver library has no load-time constructor and depends on
// nothing but the C library and libi2c. They come from a static archive, which
// the driver libraries link with --exclude-libs: the process that loads a
// library keeps its own allocation functions.
#include "hux/memory.h"

#include <cstddef>
#include <new>

void *operator new(std::size_t size)
{
    return hux_malloc(size != 0 ? size : 1);
}
void *operator new[](std::size_t size)
{
    return hux_malloc(size != 0 ? size : 1);
}
void operator delete(void *block) noexcept
{
    hux_free(block);
}
void operator delete[](void *block) noexcept
{
    hux_free(block);
}
void operator delete(void *block, std::size_t) noexcept
{
    hux_free(block);
}
void operator delete[](void *block, std::size_t) noexcept
{
    hux_free(block);
}

// Hooks of libstdc++ through which containers report failures when built
// without exceptions.
namespace std
{
[[noreturn]] void __throw_bad_alloc()
{
    HUX_DIE("memory allocation failed");
}
[[noreturn]] void __throw_bad_array_new_length()
{
    HUX_DIE("bad array length");
}
[[noreturn]] void __throw_length_error(const char *what)
{
    HUX_DIE("length error: %s", what);
}
[[noreturn]] void __throw_out_of_range(const char *what)
{
    HUX_DIE("out of range: %s", what);
}
[[noreturn]] void __throw_logic_error(const char *what)
{
    HUX_DIE("logic error: %s", what);
}
[[noreturn]] void __throw_bad_function_call()
{
    HUX_DIE("empty function called");
}
} // namespace std
