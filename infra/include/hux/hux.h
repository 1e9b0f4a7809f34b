/*
 * The infrastructure runtime: every public header in one include.
 */
#ifndef HUX_HUX_H
#define HUX_HUX_H

#include "hux/api.h"
#include "hux/bitmap.h"
#include "hux/config_table.h"
#include "hux/datatype_registry.h"
#include "hux/enum.h"
#include "hux/error.h"
#include "hux/linkage.h"
#include "hux/log.h"
#include "hux/log_enums.h"
#include "hux/map.h"
#include "hux/memory.h"
#include "hux/modules_init.h"
#include "hux/object.h"
#include "hux/printf.h"
#include "hux/pvs.h"
#include "hux/ratelimiter.h"
#include "hux/strings.h"

/* Datatypes, log control and handlers, semaphores, time, threads, argument
 * parsing, the runtime's configuration table and module set-up. */
#include "hux/builtin_datatypes.h"
#include "hux/log_control.h"
#include "hux/log_handler.h"
#include "hux/runtime_config.h"
#include "hux/runtime_init.h"
#include "hux/semaphore.h"
#include "hux/sparse.h"
#include "hux/thread.h"
#include "hux/time.h"

#endif
