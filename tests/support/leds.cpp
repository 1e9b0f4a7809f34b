// The LED tables of both models.
#include "vexa_test/leds.hpp"

namespace tarn_test
{

// Supplies what the LED tests expect: each model's table of LED rows, the modes set at start-up,
// and the field value a mode has on a given LED. led_rows builds both tables on its first call,
// whichever model is asked for, by putting the shared fan tray rows after five rows of the model's
// own. It returns a reference to a static table, so a row stays valid between calls. led_rows and
// start_up both choose through per_model, which throws for a model without data here.
const std::vector<LedRow> &led_rows(Model m)
{
    // Declared ahead of the two model tables because both copy it while they are built. The trays
    // use neighbouring two-bit fields of 0x08, so green moves from 0x01 to 0x04 to 0x10.
    static const std::vector<LedRow> fan_trays = {
        {6, "Fan Tray 0", 0x14001, 0x08, 0x03, {{0x00, off}, {0x01, green}, {0x02, yellow}}},
        {7, "Fan Tray 1", 0x14001, 0x08, 0x0C, {{0x00, off}, {0x04, green}, {0x08, yellow}}},
        {8, "Fan Tray 2", 0x14001, 0x08, 0x30, {{0x00, off}, {0x10, green}, {0x20, yellow}}},
    };
    static const std::vector<LedRow> a = [] {
        std::vector<LedRow> rows = {
            {1, "Master", 0x10001, 0x07, 0x01, {{0x00, green}, {0x01, off}}},
            {2,
             "Health",
             0x3C000,
             0x07,
             0x06,
             {{0x00, green_blinking}, {0x02, green}, {0x04, yellow}, {0x06, yellow_blinking}}},
            {3,
             "Power",
             0x1C001,
             0x07,
             0x60,
             {{0x00, off}, {0x20, yellow}, {0x40, yellow_blinking}, {0x60, green}}},
            {4,
             "System Fan",
             0x1C001,
             0x09,
             0x18,
             {{0x00, off}, {0x10, green}, {0x08, yellow}, {0x18, yellow_blinking}}},
            {5, "Locator", 0xC0001, 0x07, 0x18, {{0x00, off}, {0x08, blue_blinking}, {0x10, blue}}},
        };
        rows.insert(rows.end(), fan_trays.begin(), fan_trays.end());
        return rows;
    }();
    // The same number can mean another LED here: 3 is the fan LED, but the power LED on model A.
    // The master LED's values are also swapped: 0x00 is off here and green there.
    static const std::vector<LedRow> b = [] {
        std::vector<LedRow> rows = {
            {1,
             "System",
             0x3C000,
             0x07,
             0x60,
             {{0x00, green_blinking}, {0x20, green}, {0x40, yellow}, {0x60, yellow_blinking}}},
            {2,
             "Power",
             0x1C001,
             0x07,
             0x06,
             {{0x00, off}, {0x02, yellow}, {0x04, green}, {0x06, yellow_blinking}}},
            {3,
             "Fan",
             0x1C001,
             0x09,
             0x18,
             {{0x00, off}, {0x10, green}, {0x08, yellow}, {0x18, yellow_blinking}}},
            {4, "Master", 0x10001, 0x07, 0x01, {{0x00, off}, {0x01, green}}},
            {5, "Locate", 0xC0001, 0x07, 0x18, {{0x00, off}, {0x08, blue_blinking}, {0x10, blue}}},
        };
        rows.insert(rows.end(), fan_trays.begin(), fan_trays.end());
        return rows;
    }();
    return per_model(m, a, b);
}

// vexa_ledi_init's settings, in order: LED, mode.
std::vector<std::pair<int, int>> start_up(Model m)
{
    using Settings = std::vector<std::pair<int, int>>;
    // Settings are listed in the order they are made, so model A's LED 3 comes before LED 2. Model
    // B's list stops after four LEDs and leaves out 5 to 8.
    return per_model(m,
                     Settings{{1, green},
                              {3, green},
                              {2, green},
                              {4, green},
                              {5, off},
                              {6, green},
                              {7, green},
                              {8, green}},
                     Settings{{1, green}, {4, green}, {2, green}, {3, green}});
}

// The field value of a mode on an LED (the first pair with that mode).
int value_of(const LedRow &r, int mode)
{
    for (const Pair &p : r.pairs)
        if (p.mode == mode)
            return p.value;
    // No row above uses a negative value, so -1 can only mean that the LED lacks the mode.
    return -1;
}

} // namespace tarn_test
