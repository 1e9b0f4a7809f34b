/*
 * Configuration tables of the modules: the macros that declare and define a
 * module's table of build settings, and its lookup and show functions.
 *
 * Every module carries <module>_config_settings, an array of {name, value}
 * texts of its build settings ended by an entry with a null name, and the two
 * functions <module>_config_lookup(name) and <module>_config_show(pvs). A
 * module writes, in its header:
 *     HUX_CONFIG_DECLARE(vexalib);
 * and in one source file:
 *     HUX_CONFIG_TABLE_BEGIN(vexalib)
 *         HUX_CONFIG_ENTRY(VEXALIB_CONFIG_INCLUDE_LOGGING)
 *         HUX_CONFIG_ENTRY_TEXT("SOME_NAME", "some value")
 *     HUX_CONFIG_TABLE_END(vexalib)
 * HUX_CONFIG_ENTRY(setting) records the macro's name and the source text it
 * expands to (a string setting keeps its quotes, a symbol stays a symbol).
 * The runtime's own table, made with these macros, is hux/runtime_config.h.
 */
#ifndef HUX_CONFIG_TABLE_H
#define HUX_CONFIG_TABLE_H

#include <string.h>

#include "hux/api.h"
#include "hux/linkage.h"
#include "hux/printf.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

typedef struct hux_config_setting {
    const char *name;
    const char *value;
} hux_config_setting;

/* Value text of the entry named exactly name; null when there is none. */
static inline const char *hux_config_table_lookup(const hux_config_setting *table, const char *name)
{
    if (table == NULL || name == NULL)
        return NULL;
    for (; table->name != NULL; table++)
        if (strcmp(table->name, name) == 0)
            return table->value;
    return NULL;
}

/* Prints "name = value" lines in table order; returns the number of entries. */
static inline int hux_config_table_show(const hux_config_setting *table, hux_pvs *pvs)
{
    int count = 0;
    if (table == NULL)
        return 0;
    for (; table->name != NULL; table++, count++)
        hux_printf(pvs, "%s = %s\n", table->name, table->value);
    return count;
}

#define HUX_CONFIG_STRINGIFY(x) #x
#define HUX_CONFIG_EXPANDED_TEXT(x) HUX_CONFIG_STRINGIFY(x)

#define HUX_CONFIG_DECLARE(module)                                                                 \
    HUX_C_LINKAGE HUX_API const hux_config_setting module##_config_settings[];                     \
    HUX_C_LINKAGE HUX_API const char *module##_config_lookup(const char *name);                    \
    HUX_C_LINKAGE HUX_API int module##_config_show(hux_pvs *pvs)

#define HUX_CONFIG_ENTRY(setting) {#setting, HUX_CONFIG_EXPANDED_TEXT(setting)},
#define HUX_CONFIG_ENTRY_TEXT(name, value) {name, value},

/* clang-format off */
#define HUX_CONFIG_TABLE_BEGIN(module)                                                             \
    HUX_CONFIG_DECLARE(module);                                                                    \
    HUX_C_DEFINITION HUX_API const hux_config_setting module##_config_settings[] = {
#define HUX_CONFIG_TABLE_END(module)                                                               \
    {NULL, NULL}};                                                                                 \
    HUX_CONFIG_FUNCTIONS_DEFINE(module)
/* clang-format on */

/* The lookup and show functions over <module>_config_settings. */
#define HUX_CONFIG_FUNCTIONS_DEFINE(module)                                                        \
    HUX_API const char *module##_config_lookup(const char *name)                                   \
    {                                                                                              \
        return hux_config_table_lookup(module##_config_settings, name);                            \
    }                                                                                              \
    HUX_API int module##_config_show(hux_pvs *pvs)                                                 \
    {                                                                                              \
        return hux_config_table_show(module##_config_settings, pvs);                               \
    }

HUX_END_DECLS

#endif
