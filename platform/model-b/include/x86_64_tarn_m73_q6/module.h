/*
 * The model-B platform module: its log object, start-up and command-shell
 * hook. Platform name "x86-64-tarn-m73-q6-r0"; every message of the module
 * starts with "[x86_64_tarn_m73_q6] ".
 */
#ifndef X86_64_TARN_M73_Q6_MODULE_H
#define X86_64_TARN_M73_Q6_MODULE_H

#include "hux/log.h"

HUX_BEGIN_DECLS

#define X86_64_TARN_M73_Q6_PLATFORM_NAME "x86-64-tarn-m73-q6-r0"

HUX_LOG_STRUCT_DECLARE(x86_64_tarn_m73_q6);

/* Registers the module's log object; the module registers no datatypes. */
HUX_API void __x86_64_tarn_m73_q6_module_init__(void);

/* The command shell is configured out: creates nothing, returns null. */
HUX_API void *x86_64_tarn_m73_q6_ruvo_node_create(void);

HUX_END_DECLS

#endif
