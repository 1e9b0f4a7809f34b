// A small module written in C with the runtime's generator macros: one
// enumeration family and one configuration table.
#ifndef CORETEST_MODULE_H
#define CORETEST_MODULE_H

#include "hux/config_table.h"
#include "hux/enum.h"

HUX_BEGIN_DECLS

#define CORETEST_COLOUR_ENTRIES(X)                                                                 \
    X(CORETEST_COLOUR_OFF, "off", 0, "Light off.")                                                 \
    X(CORETEST_COLOUR_GREEN, "green", 1, "Steady green.")                                          \
    X(CORETEST_COLOUR_AMBER, "amber", 4, "Steady amber.")                                          \
    X(CORETEST_COLOUR_GREEN_ALIAS, "green_alias", 1, "Same value as green.")

HUX_ENUM_DECLARE(coretest_colour, CORETEST_COLOUR_ENTRIES);

HUX_CONFIG_DECLARE(coretest);

HUX_END_DECLS

#endif
