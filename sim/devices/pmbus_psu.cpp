// PMBus power supply: fan speed and fan command, telemetry, identity texts.
#include "sim/device.hpp"

#include <cerrno>
#include <cmath>

namespace vexa::sim
{

namespace
{

// Answers PMBus transactions for a simulated power supply. A write of the command byte alone makes
// response() prepare the reply in out_, read() hands it out from out_pos_ on, and stop() drops
// what is left. A write with data changes the stored state instead. Fan speed and fan command are
// worked out from their own fields at reply time, while the other replies come from the text and
// word tables. The setters change the same state directly, without the packet error code check,
// and the shared state is guarded by sim_lock().
constexpr uint8_t CAPABILITY = 0x19;
constexpr uint8_t VOUT_MODE = 0x20;
constexpr uint8_t FAN_CONFIG_1_2 = 0x3A;
constexpr uint8_t READ_VIN = 0x88;
constexpr uint8_t READ_IIN = 0x89;
constexpr uint8_t READ_VOUT = 0x8B;
constexpr uint8_t READ_IOUT = 0x8C;
constexpr uint8_t READ_TEMPERATURE_1 = 0x8D;
constexpr uint8_t READ_POUT = 0x96;
constexpr uint8_t READ_PIN = 0x97;
constexpr uint8_t MFR_ID = 0x99;
constexpr uint8_t MFR_MODEL = 0x9A;
constexpr uint8_t MFR_REVISION = 0x9B;
constexpr uint8_t MFR_SERIAL = 0x9E;

} // namespace

PmbusPsu::PmbusPsu(int max_rpm) : max_rpm_(max_rpm)
{
    words_[STATUS_WORD] = 0x0000;
    words_[READ_VIN] = linear11_encode(230.0);
    words_[READ_IIN] = linear11_encode(1.25);
    words_[READ_VOUT] = 12 * 512; // LINEAR16 with the exponent -9 of VOUT_MODE
    words_[READ_IOUT] = linear11_encode(18.5);
    words_[READ_TEMPERATURE_1] = linear11_encode(31.0);
    words_[READ_POUT] = linear11_encode(222.0);
    words_[READ_PIN] = linear11_encode(241.0);
    words_[FAN_CONFIG_1_2] = 0x90; // fan 1 installed, commanded in duty cycle
    words_[CAPABILITY] = 0xB0;     // PEC, 400 kHz, SMBALERT#
    words_[VOUT_MODE] = 0x17;      // linear mode, exponent -9
    blocks_[MFR_ID] = "TARN";
    blocks_[MFR_MODEL] = "PS-650AC-F";
    blocks_[MFR_REVISION] = "A01";
    blocks_[MFR_SERIAL] = "PSU0000000001";
}

// Packs a value as a signed 5-bit exponent above a signed 11-bit mantissa. For 1.25 the exponent
// -10 would need 1280, which is too big, so -9 with 640 is taken: 0x17 << 11 | 0x280 = 0xBA80.
uint16_t PmbusPsu::linear11_encode(double value)
{
    // The smallest exponent whose rounded mantissa fits keeps the most precision.
    for (int exponent = -16; exponent <= 15; ++exponent) {
        long m = std::lround(value / std::ldexp(1.0, exponent));
        if (m >= -1024 && m <= 1023)
            return static_cast<uint16_t>(((exponent & 0x1F) << 11) | (m & 0x7FF));
    }
    return value < 0 ? 0x7C00 : 0x7BFF; // the extremes of the format
}

double PmbusPsu::linear11_decode(uint16_t word)
{
    // The signed cast makes the right shift carry the sign down, so the top five bits come out as
    // -16 to 15: 0xBA80 gives -9, and with the mantissa 640 the result is 1.25.
    int exponent = static_cast<int16_t>(word) >> 11;
    int mantissa = word & 0x7FF;
    if (mantissa & 0x400)
        mantissa -= 0x800;
    return std::ldexp(static_cast<double>(mantissa), exponent);
}

uint16_t PmbusPsu::fan_speed_word(int rpm)
{
    // The supply reports its fan speed with an unsigned mantissa, so full
    // speed is exact: 18000 = 1125 x 2^4.
    unsigned value = rpm < 0 ? 0u : static_cast<unsigned>(rpm);
    for (unsigned exponent = 0; exponent <= 15; ++exponent) {
        // Adding half of the divisor rounds to the nearest step. For 18000 the exponent 3 gives
        // 2250, above 2047, and the exponent 4 gives 1125, so the word is 0x2465. Bit 0x400 counts
        // as value here, not as a sign.
        unsigned m = (value + (1u << exponent) / 2) >> exponent;
        if (m <= 0x7FF)
            return static_cast<uint16_t>((exponent << 11) | m);
    }
    // Speeds too high for the format end at its largest word, exponent 15 with mantissa 2047.
    return 0x7FFF;
}

std::vector<uint8_t> PmbusPsu::response(uint8_t command) const
{
    // The order of these lookups decides what a client sees: the fan registers come first, then
    // texts, then words. A word stored under a command that also has a text, or under
    // READ_FAN_SPEED_1, is never returned. Words go out low byte first.
    if (command == READ_FAN_SPEED_1) {
        uint16_t w =
            raw_speed_ >= 0 ? static_cast<uint16_t>(raw_speed_) : fan_speed_word(fan_rpm());
        return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
    }
    if (command == FAN_COMMAND_1) {
        uint16_t w = static_cast<uint16_t>(duty_);
        return {static_cast<uint8_t>(w), static_cast<uint8_t>(w >> 8)};
    }
    if (auto b = blocks_.find(command); b != blocks_.end()) {
        // A block reply starts with its length: "A01" is sent as 3, 'A', '0', '1'.
        std::vector<uint8_t> out{static_cast<uint8_t>(b->second.size())};
        out.insert(out.end(), b->second.begin(), b->second.end());
        return out;
    }
    if (auto w = words_.find(command); w != words_.end())
        return {static_cast<uint8_t>(w->second), static_cast<uint8_t>(w->second >> 8)};
    // A command without stored data reads as all ones, like an undriven bus, and is not an error.
    return {0xFF, 0xFF};
}

int PmbusPsu::write(std::span<const uint8_t> bytes, const Access &access)
{
    std::lock_guard lock(sim_lock());
    if (bytes.empty())
        return 0;
    uint8_t command = bytes[0];
    // A lone command byte only selects what to read, so it needs no packet error code even when
    // pec_required_ is set.
    if (bytes.size() > 1) {
        // A command with data: executed only with a valid packet error code.
        if (pec_required_ && !access.pec) {
            // A refusal is counted and leaves the registers as they were; commands_refused()
            // reports the count.
            ++refused_;
            return -EIO;
        }
        if (command == FAN_COMMAND_1 && bytes.size() >= 3) {
            // The duty is kept unclamped, so a client reads back exactly what it wrote; fan_rpm()
            // does the limiting. The bytes 0x64 0x00 give 100.
            duty_ = bytes[1] | (bytes[2] << 8);
            commanded_ = true;
        } else if (bytes.size() >= 3) {
            words_[command] = static_cast<uint16_t>(bytes[1] | (bytes[2] << 8));
        } else {
            words_[command] = bytes[1];
        }
        // A command with data leaves no reply behind, so a read right after it gets 0xFF instead
        // of the remains of an earlier one.
        out_.clear();
        out_pos_ = 0;
        return 0;
    }
    out_ = response(command);
    out_pos_ = 0;
    return 0;
}

int PmbusPsu::read(std::span<uint8_t> out, const Access &)
{
    std::lock_guard lock(sim_lock());
    // out_pos_ carries on between calls, so a reply can be fetched in pieces until stop() or the
    // next accepted write. Bytes past its end read as 0xFF.
    for (auto &b : out)
        b = out_pos_ < out_.size() ? out_[out_pos_++] : 0xFF;
    return 0;
}

void PmbusPsu::stop()
{
    std::lock_guard lock(sim_lock());
    out_.clear();
    out_pos_ = 0;
}

int PmbusPsu::fan_command() const
{
    std::lock_guard lock(sim_lock());
    return commanded_ ? duty_ : -1;
}

void PmbusPsu::set_fan_command(int duty)
{
    std::lock_guard lock(sim_lock());
    duty_ = duty;
}

void PmbusPsu::set_fan_rpm(int rpm)
{
    std::lock_guard lock(sim_lock());
    fixed_rpm_ = rpm;
}

// A fixed speed of 0 or more wins over the command. Otherwise the duty is limited to 0 to 100
// percent: 50 with a maximum of 18000 gives 9000.
int PmbusPsu::fan_rpm() const
{
    std::lock_guard lock(sim_lock());
    if (fixed_rpm_ >= 0)
        return fixed_rpm_;
    int duty = duty_ < 0 ? 0 : (duty_ > 100 ? 100 : duty_);
    return duty * max_rpm_ / 100;
}

// A word of 0 or more is sent as it stands for READ_FAN_SPEED_1, while a negative one goes back to
// the word computed from fan_rpm(). The value fan_rpm() returns is not affected.
void PmbusPsu::set_fan_speed_word(int word)
{
    std::lock_guard lock(sim_lock());
    raw_speed_ = word;
}

bool PmbusPsu::pec_required() const
{
    std::lock_guard lock(sim_lock());
    return pec_required_;
}

void PmbusPsu::set_pec_required(bool on)
{
    std::lock_guard lock(sim_lock());
    pec_required_ = on;
}

void PmbusPsu::set_word(uint8_t command, uint16_t value)
{
    std::lock_guard lock(sim_lock());
    words_[command] = value;
}

void PmbusPsu::set_block(uint8_t command, std::string text)
{
    std::lock_guard lock(sim_lock());
    blocks_[command] = std::move(text);
}

unsigned PmbusPsu::commands_refused() const
{
    std::lock_guard lock(sim_lock());
    return refused_;
}

} // namespace vexa::sim
