// Identity and start-up of the model-B platform module.
#include "x86_64_tarn_m73_q6/config.h"
#include "x86_64_tarn_m73_q6/module.h"

#include "vexa/sysi.h"

HUX_C_DEFINITION HUX_API const int32_t __vexa_platform_version__ = 1;

extern "C" {

HUX_LOG_STRUCT_DEFINE(x86_64_tarn_m73_q6);

// Model B's own row order. Symbolic settings keep their symbol as the
// recorded value.
HUX_CONFIG_TABLE_BEGIN(x86_64_tarn_m73_q6)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_INCLUDE_LOGGING)
HUX_CONFIG_ENTRY_TEXT("X86_64_TARN_M73_Q6_CONFIG_LOG_OPTIONS_DEFAULT", "HUX_LOG_OPTIONS_DEFAULT")
HUX_CONFIG_ENTRY_TEXT("X86_64_TARN_M73_Q6_CONFIG_LOG_BITS_DEFAULT", "HUX_LOG_BITS_DEFAULT")
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_LOG_CUSTOM_BITS_DEFAULT)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_PORTING_STDLIB)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_PORTING_INCLUDE_STDLIB_HEADERS)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_INCLUDE_RUVO)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_SYS_FAN_RPM_MAX)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_SYS_FAN_RPM_FAILED)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_PSU_FAN_RPM_MAX)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_INCLUDE_DEBUG)
HUX_CONFIG_ENTRY(X86_64_TARN_M73_Q6_CONFIG_LPMODE_DEFAULT)
HUX_CONFIG_TABLE_END(x86_64_tarn_m73_q6)

// The module defines no datatypes of its own.
static void datatypes_init__() {}

HUX_API void __x86_64_tarn_m73_q6_module_init__(void)
{
    hux_log_register(&__hux_log_x86_64_tarn_m73_q6__);
    datatypes_init__();
}

HUX_API void *x86_64_tarn_m73_q6_ruvo_node_create(void)
{
    return nullptr;
}

} // extern "C"
