/*
 * Result codes of the runtime (hux_error) and their enumeration family.
 */
#ifndef HUX_ERROR_H
#define HUX_ERROR_H

#include "hux/api.h"
#include "hux/enum.h"

/* One row table yields both the enum declared here and, wherever HUX_ENUM_DEFINE expands it, the
   name and description maps, so a new code needs only a new row. Success is 0 and the failures are
   negative. */
HUX_BEGIN_DECLS

#define HUX_ERROR_ENTRIES(X)                                                                       \
    X(HUX_ERROR_NONE, "none", 0, "No error.")                                                      \
    X(HUX_ERROR_PARAM, "param", -1, "One of the function parameters was invalid.")                 \
    X(HUX_ERROR_NOT_FOUND, "not_found", -2, "The requested object was not found.")                 \
    X(HUX_ERROR_INTERNAL, "internal", -3, "An unexpected internal error occurred.")

HUX_ENUM_DECLARE(hux_error, HUX_ERROR_ENTRIES);

HUX_END_DECLS

#endif
