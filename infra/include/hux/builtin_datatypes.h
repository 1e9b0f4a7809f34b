/*
 * Built-in datatypes of the runtime and map datatypes.
 *
 * hux_datatypes_init registers, in this order: string (s), int (i), rint (r),
 * map (m), choice (c), bool (b), ipv4a, ipv6a, data, idata, ip4conn, hux_log,
 * hux_error, hux_bitmap, mac, vlan, errno, signal, 8bits. Until it has run,
 * every %{name} conversion prints the print engine's unknown-type text.
 *
 * A map datatype parses a name of its table into an int32 and prints an int32
 * as its name ("[Unknown]" for a value without one). A flag-map datatype only
 * prints: "0x%.8x" of the value followed, for a non-zero value, by
 * " [ name,name ]" with every entry sharing a bit with it.
 *
 * The registry itself, and the record every datatype is, are in
 * hux/datatype_registry.h.
 */
#ifndef HUX_BUILTIN_DATATYPES_H
#define HUX_BUILTIN_DATATYPES_H

#include <stdint.h>

#include "hux/api.h"
#include "hux/datatype_registry.h"
#include "hux/map.h"

HUX_BEGIN_DECLS

/* Entry of a map datatype's table, ended by an entry with a null name; the
 * enumeration tables (hux_map_si) serve directly. */
typedef hux_map_si hux_datatype_map;

HUX_API int hux_datatype_register_map(char conversion, const char *name, const char *desc,
                                      const hux_datatype_map *table);
HUX_API int hux_datatype_register_fmap(char conversion, const char *name, const char *desc,
                                       const hux_datatype_map *table);
/* First entry named name, or null. */
HUX_API const hux_datatype_map *hux_datatype_map_find_value(const hux_datatype_map *table,
                                                            const char *name);
/* First entry with value, or null. */
HUX_API const hux_datatype_map *hux_datatype_map_find_name(const hux_datatype_map *table,
                                                           int32_t value);

/* Integer text: "0x<hex>", then signed decimal, then bare hex; trailing text
 * is ignored. 0 on success, -1 on failure; result may be null. */
HUX_API int hux_datatype_fs_int(const char *text, int32_t *result);

/* Registers the built-in datatypes; returns 0. */
HUX_API int hux_datatypes_init(void);
/* Unregisters every registered datatype, first record first. */
HUX_API void hux_datatypes_denit(void);

HUX_END_DECLS

#endif
