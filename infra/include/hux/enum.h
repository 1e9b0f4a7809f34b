/*
 * Enumeration family generator.
 *
 * Every enumeration is written once, as an X-macro table of rows
 *     X(C_IDENTIFIER, "short_name", value, "Description text.")
 * for example
 *     #define HUX_ERROR_ENTRIES(X) \
 *         X(HUX_ERROR_NONE, "none", 0, "No error.") \
 *         X(HUX_ERROR_PARAM, "param", -1, "One of the function parameters was invalid.")
 * In a header (C or C++):
 *     HUX_ENUM_DECLARE(hux_error, HUX_ERROR_ENTRIES);
 * gives the C type `typedef enum hux_error {...} hux_error;` and declares the
 * exported family:
 *     const hux_map_si hux_error_map[];       short names and values
 *     const hux_map_si hux_error_desc_map[];  descriptions and values
 *     const char *hux_error_name(hux_error value);
 *     const char *hux_error_desc(hux_error value);
 *     int hux_error_value(const char *name, hux_error *value, int flag);
 *     int hux_error_valid(hux_error value);
 * (HUX_ENUM_DECLARE_NO_VALID leaves out _valid). In exactly one source file:
 *     HUX_ENUM_DEFINE(hux_error, HUX_ERROR_ENTRIES)
 * (or HUX_ENUM_DEFINE_NO_VALID) defines the maps and the functions.
 *
 * _name and _desc of a value that is no member return
 * "-invalid value for enum type '<enum>'". _value stores the member's value
 * and returns 0, or returns -1 leaving *value alone; flag is not used. _valid
 * is 1 for a member, 0 otherwise. Values must fit an int.
 */
#ifndef HUX_ENUM_H
#define HUX_ENUM_H

#include <stddef.h>

#include "hux/api.h"
#include "hux/linkage.h"
#include "hux/map.h"

#define HUX_ENUM_MEMBER(id, name, value, desc) id = (value),
#define HUX_ENUM_NAME_ROW(id, name, value, desc) {name, (value)},
#define HUX_ENUM_DESC_ROW(id, name, value, desc) {desc, (value)},

/* In C++ every enumeration has the underlying type int, so that any int (for
 * example a value that names no member, given to _name) is a value of the
 * type; C enumerations hold any value of their compatible integer type. */
#ifdef __cplusplus
#define HUX_ENUM_BASE : int
#else
#define HUX_ENUM_BASE
#endif

#define HUX_ENUM_DECLARE_NO_VALID(e, ENTRIES)                                                      \
    typedef enum e HUX_ENUM_BASE { ENTRIES(HUX_ENUM_MEMBER) } e;                                   \
    HUX_C_LINKAGE HUX_API const hux_map_si e##_map[];                                              \
    HUX_C_LINKAGE HUX_API const hux_map_si e##_desc_map[];                                         \
    HUX_C_LINKAGE HUX_API const char *e##_name(e value);                                           \
    HUX_C_LINKAGE HUX_API const char *e##_desc(e value);                                           \
    HUX_C_LINKAGE HUX_API int e##_value(const char *name, e *value, int flag)

#define HUX_ENUM_DECLARE(e, ENTRIES)                                                               \
    HUX_ENUM_DECLARE_NO_VALID(e, ENTRIES);                                                         \
    HUX_C_LINKAGE HUX_API int e##_valid(e value)

#define HUX_ENUM_INVALID_TEXT(e) "-invalid value for enum type '" #e "'"

#define HUX_ENUM_DEFINE_NO_VALID(e, ENTRIES)                                                       \
    HUX_C_DEFINITION HUX_API const hux_map_si e##_map[] = {ENTRIES(HUX_ENUM_NAME_ROW){NULL, 0}};   \
    HUX_C_DEFINITION HUX_API const hux_map_si e##_desc_map[] = {                                   \
        ENTRIES(HUX_ENUM_DESC_ROW){NULL, 0}};                                                      \
    HUX_API const char *e##_name(e value)                                                          \
    {                                                                                              \
        const char *name = NULL;                                                                   \
        return hux_map_si_i(&name, (int)value, e##_map, 0) ? name : HUX_ENUM_INVALID_TEXT(e);      \
    }                                                                                              \
    HUX_API const char *e##_desc(e value)                                                          \
    {                                                                                              \
        const char *desc = NULL;                                                                   \
        return hux_map_si_i(&desc, (int)value, e##_desc_map, 0) ? desc : HUX_ENUM_INVALID_TEXT(e); \
    }                                                                                              \
    HUX_API int e##_value(const char *name, e *value, int flag)                                    \
    {                                                                                              \
        int found = 0;                                                                             \
        (void)flag;                                                                                \
        if (!hux_map_si_s(&found, name, e##_map, 0))                                               \
            return -1;                                                                             \
        if (value != NULL)                                                                         \
            *value = (e)found;                                                                     \
        return 0;                                                                                  \
    }

#define HUX_ENUM_DEFINE(e, ENTRIES)                                                                \
    HUX_ENUM_DEFINE_NO_VALID(e, ENTRIES)                                                           \
    HUX_API int e##_valid(e value)                                                                 \
    {                                                                                              \
        return hux_map_si_i(NULL, (int)value, e##_map, 0);                                         \
    }

#endif
