/* The enumeration generator used from C. */
#include "test_module.h"

HUX_ENUM_DEFINE(coretest_colour, CORETEST_COLOUR_ENTRIES)
