/*
 * Object header shared by the runtime's objects (output streams first).
 *
 * An object kind is identified by the address of its id string, never by the
 * text; subtype and cookie are the kind's own. The destructor, when present,
 * releases the whole object.
 */
#ifndef HUX_OBJECT_H
#define HUX_OBJECT_H

#include <stddef.h>
#include <stdint.h>

#include "hux/api.h"

HUX_BEGIN_DECLS

typedef void (*hux_object_destructor_f)(void *object);

typedef struct hux_object {
    const char *id;
    int32_t subtype;
    void *cookie;
    hux_object_destructor_f destructor;
} hux_object;

/* Zero-filled block of size bytes (at least the header) with the header set. */
HUX_API void *hux_object_create(size_t size, const char *id, int32_t subtype, void *cookie,
                                hux_object_destructor_f destructor);
/* Calls the object's destructor when the object and its destructor exist. */
HUX_API void hux_object_destroy(void *object);

HUX_END_DECLS

#endif
