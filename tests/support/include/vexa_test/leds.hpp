// The LEDs of each model as the switch description's LED tables give them:
// number, description, capabilities, master-CPLD register and mask, and
// the field values with their modes in search order; and the settings of
// vexa_ledi_init. For the LED tests and for the management passes that set
// the status LEDs.
#pragma once

#include "vexa_test/models.hpp"

#include <utility>
#include <vector>

namespace tarn_test
{

struct Pair {
    int value;
    int mode;
};

struct LedRow {
    int n;
    const char *description;
    uint32_t caps;
    int reg;
    int mask;
    std::vector<Pair> pairs;
};

inline constexpr int off = LED_MODE_OFF, yellow = LED_MODE_YELLOW,
                     yellow_blinking = LED_MODE_YELLOW_BLINKING, green = LED_MODE_GREEN,
                     green_blinking = LED_MODE_GREEN_BLINKING, blue = LED_MODE_BLUE,
                     blue_blinking = LED_MODE_BLUE_BLINKING;

// The rows of LEDs 1..8, in number order.
const std::vector<LedRow> &led_rows(Model m);

// vexa_ledi_init's settings, in order: LED, mode.
std::vector<std::pair<int, int>> start_up(Model m);

// The field value of a mode on an LED (the first pair with that mode), or
// -1 when the LED cannot show it.
int value_of(const LedRow &r, int mode);

} // namespace tarn_test
