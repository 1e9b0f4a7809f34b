/*
 * The model-A platform module: its log object, start-up and command-shell
 * hook. Platform name "x86-64-tarn-m71-q5-r0"; every message of the module
 * starts with "[x86_64_tarn_m71_q5] ".
 */
#ifndef X86_64_TARN_M71_Q5_MODULE_H
#define X86_64_TARN_M71_Q5_MODULE_H

#include "hux/log.h"

HUX_BEGIN_DECLS

#define X86_64_TARN_M71_Q5_PLATFORM_NAME "x86-64-tarn-m71-q5-r0"

HUX_LOG_STRUCT_DECLARE(x86_64_tarn_m71_q5);

/* Registers the module's log object; the module registers no datatypes. */
HUX_API void __x86_64_tarn_m71_q5_module_init__(void);

/* The command shell is configured out: creates nothing, returns null. */
HUX_API void *x86_64_tarn_m71_q5_ruvo_node_create(void);

HUX_END_DECLS

#endif
