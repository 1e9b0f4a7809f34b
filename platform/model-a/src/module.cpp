// Identity and start-up of the model-A platform module.
#include "x86_64_tarn_m71_q5/config.h"
#include "x86_64_tarn_m71_q5/module.h"

#include "vexa/sysi.h"

extern "C" {

// Gives the platform module its version number, log object, table of recorded settings and
// start-up function. Start-up registers the log object, then runs the datatype step, which is
// empty.
HUX_API const int32_t __vexa_platform_version__ = 1;

// Defines the object whose address the init function registers, so the name here and the name
// there must change together.
HUX_LOG_STRUCT_DEFINE(x86_64_tarn_m71_q5);

// Symbolic settings keep their symbol as the recorded value.
HUX_CONFIG_TABLE_BEGIN(x86_64_tarn_m71_q5)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_INCLUDE_LOGGING)
HUX_CONFIG_ENTRY_TEXT("X86_64_TARN_M71_Q5_CONFIG_LOG_OPTIONS_DEFAULT", "HUX_LOG_OPTIONS_DEFAULT")
HUX_CONFIG_ENTRY_TEXT("X86_64_TARN_M71_Q5_CONFIG_LOG_BITS_DEFAULT", "HUX_LOG_BITS_DEFAULT")
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_LOG_CUSTOM_BITS_DEFAULT)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_PORTING_STDLIB)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_PORTING_INCLUDE_STDLIB_HEADERS)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_INCLUDE_RUVO)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_INCLUDE_DEBUG)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_LPMODE_DEFAULT)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_MAX)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_FAILED)
HUX_CONFIG_ENTRY(X86_64_TARN_M71_Q5_CONFIG_PSU_FAN_RPM_MAX)
HUX_CONFIG_TABLE_END(x86_64_tarn_m71_q5)

// The module defines no datatypes of its own.
static void datatypes_init__() {}

// Keeps no record of earlier calls: each call registers the log object again.
HUX_API void __x86_64_tarn_m71_q5_module_init__(void)
{
    hux_log_register(&__hux_log_x86_64_tarn_m71_q5__);
    datatypes_init__();
}

// There is no node to hand out, whatever the configuration says, so a caller must accept null.
HUX_API void *x86_64_tarn_m71_q5_ruvo_node_create(void) { return nullptr; }

} // extern "C"
