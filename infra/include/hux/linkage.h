/*
 * HUX_C_LINKAGE: prefix of a single declaration that must have C linkage
 * whether the including file is C or C++ (used by the generator macros of the
 * enumeration, log-object and configuration-table headers, so that their
 * declarations are right even outside HUX_BEGIN_DECLS). HUX_C_DEFINITION is
 * the prefix of an initialised definition of exported constant data, which
 * C++ would otherwise give internal linkage.
 */
#ifndef HUX_LINKAGE_H
#define HUX_LINKAGE_H

#ifdef __cplusplus
#define HUX_C_LINKAGE extern "C"
#define HUX_C_DEFINITION extern "C"
#else
#define HUX_C_LINKAGE extern
#define HUX_C_DEFINITION
#endif

#endif
