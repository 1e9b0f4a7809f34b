// The Linux sysfs GPIO interface: export, direction and level.
#include <array>
#include <cerrno>
#include <fcntl.h>

#include "vexa/file.h"
#include "vexa/gpio.h"
#include "vexa/status.h"
#include "hux/printf.h"
#include "vexa/internal/unique_fd.hpp"
#include "vexalib_log.hpp"

using vexa::internal::unique_fd;

namespace
{

// Text written to the direction attribute, by direction value (row 0: none).
constexpr std::array<const char *, 5> gpio_direction_text = {
    nullptr,  // GPIO_DIR_NONE
    "in\n",   // GPIO_DIR_IN
    "out\n",  // GPIO_DIR_OUT
    "low\n",  // GPIO_DIR_OUT_LOW
    "high\n", // GPIO_DIR_OUT_HIGH
};

} // namespace

extern "C" {

// Makes sure the pin's sysfs directory exists and, unless direction is GPIO_DIR_NONE, writes its
// direction. Returns 0 on success, -1 when a sysfs write fails and ST_BAD_PARAM for a direction
// outside the table.
HUX_API int vexa_gpio_export(int gpio, int direction)
{
    // The open only probes for the pin's directory; the temporary closes the descriptor at the end
    // of this statement. An exported pin is skipped because the kernel refuses a second export.
    const bool exported =
        unique_fd(vexa_file_open(O_RDONLY, 0, "/sys/class/gpio/gpio%d", gpio)).valid();
    if (!exported) {
        char number[16];
        hux_snprintf(number, sizeof(number), "%d\n", gpio);
        if (vexa_file_write_str(number, "/sys/class/gpio/export") < 0) {
            VEXALIB_ERROR("Exporting gpio %d failed.", gpio);
            return -1;
        }
    }

    if (direction < 0 || direction >= static_cast<int>(gpio_direction_text.size()))
        return ST_BAD_PARAM;
    // Row 0 of the table is null, so this return has to come before the lookup.
    if (direction == GPIO_DIR_NONE)
        return 0;

    const char *text = gpio_direction_text[static_cast<size_t>(direction)];
    if (vexa_file_write_str(text, "/sys/class/gpio/gpio%d/direction", gpio) < 0) {
        VEXALIB_MSG("Failed to set gpio%d direction=%s: %{errno}", gpio, text, errno);
        return -1;
    }
    return 0;
}

HUX_API int vexa_gpio_set(int gpio, int level)
{
    // Any nonzero level writes 1; the length 2 counts the digit and the newline.
    return vexa_file_write(level ? "1\n" : "0\n", 2, "/sys/class/gpio/gpio%d/value", gpio);
}

HUX_API int vexa_gpio_get(int gpio, int *level)
{
    return vexa_file_read_int(level, "/sys/class/gpio/gpio%d/value", gpio);
}

} // extern "C"
