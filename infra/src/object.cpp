// Object header: creation and destruction through the kind's destructor.

#include "hux/object.h"

#include <cstddef>

#include "hux/memory.h"

// Gives objects of different kinds a common 32-byte header, filled on creation, through which
// hux_object_destroy later finds the destructor to run.
static_assert(offsetof(hux_object, id) == 0);
static_assert(offsetof(hux_object, subtype) == 8);
static_assert(offsetof(hux_object, cookie) == 16);
static_assert(offsetof(hux_object, destructor) == 24);
static_assert(sizeof(hux_object) == 32);

extern "C" {

HUX_API void *hux_object_create(size_t size, const char *id, int32_t subtype, void *cookie,
                                hux_object_destructor_f destructor)
{
    // A request for 8 bytes becomes 32, so the header writes stay inside the block.
    if (size < sizeof(hux_object))
        size = sizeof(hux_object);
    auto *object = static_cast<hux_object *>(hux_zmalloc(size));
    object->id = id;
    object->subtype = subtype;
    object->cookie = cookie;
    object->destructor = destructor;
    return object;
}

HUX_API void hux_object_destroy(void *object)
{
    auto *header = static_cast<hux_object *>(object);
    // The block is not freed here; that is left to the destructor.
    if (header != nullptr && header->destructor != nullptr)
        header->destructor(object);
}

} // extern "C"
