/*
 * Export and linkage macros shared by every public header of the platform
 * driver libraries. Everything is hidden unless marked with HUX_API.
 */
#ifndef HUX_API_H
#define HUX_API_H

#define HUX_API __attribute__((visibility("default")))

#ifdef __cplusplus
#define HUX_BEGIN_DECLS extern "C" {
#define HUX_END_DECLS }
#else
#define HUX_BEGIN_DECLS
#define HUX_END_DECLS
#endif

#endif
