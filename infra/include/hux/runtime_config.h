/*
 * The runtime's own configuration table: the settings the runtime was built
 * with, as name and source-text pairs (hux_config_settings), with
 * hux_config_lookup and hux_config_show. The macros every module makes its
 * table with are in hux/config_table.h.
 */
#ifndef HUX_RUNTIME_CONFIG_H
#define HUX_RUNTIME_CONFIG_H

#include "hux/api.h"
#include "hux/config_table.h"

HUX_BEGIN_DECLS

HUX_CONFIG_DECLARE(hux);

HUX_END_DECLS

#endif
