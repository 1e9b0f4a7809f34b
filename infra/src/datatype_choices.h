// The refusal line of the parsers that accept one of a list of names.
#ifndef HUX_SRC_DATATYPE_CHOICES_H
#define HUX_SRC_DATATYPE_CHOICES_H

#include "hux/pvs.h"

namespace hux::detail
{

// "<text> is not a valid <desc>. Choices are: a, b, c \n"
template <typename NameAt>
void print_refusal(hux_pvs *pvs, const char *text, const char *desc, int count, NameAt name_at)
{
    hux_pvs_printf(pvs, "%s is not a valid %s. Choices are: ", text, desc != nullptr ? desc : "");
    for (int i = 0; i < count; i++) {
        hux_pvs_printf(pvs, "%s%s ", name_at(i), i + 1 < count ? "," : "");
    }
    hux_pvs_printf(pvs, "\n");
}

} // namespace hux::detail

#endif
