// TMP75-style 12-bit temperature sensor.
#include "sim/device.hpp"

namespace vexa::sim
{

// Models a temperature sensor with four registers chosen by a two-bit pointer. write() moves the
// pointer and may store a value, read() sends the chosen register, and byte_ remembers which half
// of a word comes next until stop() or a new write resets it. The temperature sits in the upper
// twelve bits in steps of 1/16 degree and is changed only by set_temperature() and set_raw(), not
// from the bus.
Tmp75Sensor::Tmp75Sensor(int millidegrees) : regs_{0, 0x00, 0x4B00, 0x5000}
{
    set_temperature(millidegrees);
}

int Tmp75Sensor::write(std::span<const uint8_t> bytes, const Access &)
{
    std::lock_guard lock(sim_lock());
    if (bytes.empty())
        return 0;
    pointer_ = bytes[0] & 0x03;
    byte_ = 0;
    if (bytes.size() < 2)
        return 0;
    if (pointer_ == 1) {
        regs_[1] = bytes[1];
    } else if (pointer_ >= 2 && bytes.size() >= 3) {
        // The two limit registers hold twelve bits too, so the low four bits of the second byte
        // are dropped. A single data byte is not enough to change them.
        regs_[pointer_] = static_cast<uint16_t>((bytes[1] << 8) | (bytes[2] & 0xF0));
    }
    // The temperature register is read-only.
    return 0;
}

int Tmp75Sensor::read(std::span<uint8_t> out, const Access &)
{
    std::lock_guard lock(sim_lock());
    // Resolution bits R1 R0 (6:5) of the configuration: 9 to 12 valid bits
    // of the temperature word, the bits below them read 0.
    unsigned resolution = (regs_[1] >> 5) & 0x03;
    // The shift runs from 7 for nine bits down to 4 for twelve. A stored 0x1910, 25.0625 degrees,
    // reads as 0x1900 at the lowest resolution.
    uint16_t temperature_mask = static_cast<uint16_t>(0xFFFFu << (7 - resolution));
    for (auto &b : out) {
        if (pointer_ == 1) {
            b = static_cast<uint8_t>(regs_[1]);
        } else {
            uint16_t value = pointer_ == 0 ? static_cast<uint16_t>(regs_[0] & temperature_mask)
                                           : regs_[pointer_];
            // The high byte goes first, and reads longer than two bytes repeat the word. The
            // one-byte configuration register above repeats without moving byte_.
            b = static_cast<uint8_t>(byte_ % 2 == 0 ? value >> 8 : value);
            ++byte_;
        }
    }
    return 0;
}

void Tmp75Sensor::stop()
{
    std::lock_guard lock(sim_lock());
    byte_ = 0;
}

void Tmp75Sensor::set_temperature(int millidegrees)
{
    std::lock_guard lock(sim_lock());
    // 30000 becomes 480 sixteenths and is stored as 0x1E00. Negative values wrap to two's
    // complement: -500 becomes -8, stored as 0xFF80. Fractions of a step are cut towards zero.
    int sixteenths = millidegrees * 16 / 1000;
    regs_[0] = static_cast<uint16_t>(static_cast<uint16_t>(sixteenths) << 4);
}

int Tmp75Sensor::temperature() const
{
    std::lock_guard lock(sim_lock());
    // The signed cast restores the sign before the division: 0xFF80 is -128, then -8 sixteenths,
    // then -500. The result keeps full resolution whatever the configuration register says.
    return static_cast<int16_t>(regs_[0]) / 16 * 1000 / 16;
}

void Tmp75Sensor::set_raw(uint16_t value)
{
    std::lock_guard lock(sim_lock());
    regs_[0] = value;
}

uint8_t Tmp75Sensor::config() const
{
    std::lock_guard lock(sim_lock());
    return static_cast<uint8_t>(regs_[1]);
}

void Tmp75Sensor::set_config(uint8_t value)
{
    std::lock_guard lock(sim_lock());
    regs_[1] = value;
}

} // namespace vexa::sim
