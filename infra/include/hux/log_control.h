/*
 * Run-time control of module log objects: showing a log's settings, switching
 * flags and options by name or number, redirecting a log's output. The _all
 * forms apply the single-log form to every registered log, in registry order,
 * and return 0.
 *
 * Flag names: "all" (every common and custom flag), a name of the log's custom
 * map, or a hux_log_flag name. Option names: the hux_log_option names.
 */
#ifndef HUX_LOG_CONTROL_H
#define HUX_LOG_CONTROL_H

#include "hux/api.h"
#include "hux/log.h"
#include "hux/pvs.h"

HUX_BEGIN_DECLS

/* Name, destination, enabled and disabled options, enabled and disabled flags. */
HUX_API void hux_log_show(hux_log *log, hux_pvs *pvs);

/* The log's stream when it writes through hux_pvs_logf; null otherwise. */
HUX_API hux_pvs *hux_log_pvs_get(hux_log *log);
/* Output through hux_pvs_logf to pvs; returns the previous cookie. */
HUX_API void *hux_log_pvs_set(hux_log *log, hux_pvs *pvs);
HUX_API int hux_log_pvs_set_all(hux_pvs *pvs);

HUX_API void hux_logf_get(hux_log *log, hux_log_f *logf, void **cookie);
HUX_API int hux_logf_set(hux_log *log, const char *destination, hux_log_f logf, void *cookie);
HUX_API int hux_logf_set_all(const char *destination, hux_log_f logf, void *cookie);

/* -1 unknown name; 1 when any resolved bit is set; 0 otherwise. */
HUX_API int hux_log_flag_get(hux_log *log, const char *name);
/* 0 unknown name (or null log); 1 when the resolved bits were set or cleared. */
HUX_API int hux_log_flag_set(hux_log *log, const char *name, int value);
HUX_API int hux_log_flag_set_all(const char *name, int value);

HUX_API int hux_log_fid_get(hux_log *log, int flag);
HUX_API int hux_log_fid_set(hux_log *log, int flag, int value);
HUX_API int hux_log_fid_set_all(int flag, int value);
HUX_API int hux_log_custom_fid_get(hux_log *log, int flag);
HUX_API int hux_log_custom_fid_set(hux_log *log, int flag, int value);
HUX_API int hux_log_custom_fid_set_all(int flag, int value);

HUX_API int hux_log_option_get(hux_log *log, int option);
HUX_API int hux_log_option_set(hux_log *log, int option, int value);
HUX_API int hux_log_option_set_all(int option, int value);
/* -1 when name is no option. */
HUX_API int hux_log_option_name_get(hux_log *log, const char *name);
HUX_API int hux_log_option_name_set(hux_log *log, const char *name, int value);
HUX_API int hux_log_option_name_set_all(const char *name, int value);

HUX_END_DECLS

#endif
