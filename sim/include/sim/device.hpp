// Device models of the virtual chassis.
//
// A device sees the bus as I2C messages: a write message (the bytes after the
// address byte) and a read message (the bytes it sends back), ended by a stop
// or by a repeated start. The bus turns every SMBus transaction into the
// messages the Linux i2c core would put on the wire (a byte-data read is a
// one-byte write of the register followed by a one-byte read after a repeated
// start), so a device written against messages answers SMBus transactions,
// I2C block transfers and plain read()/write() alike.
//
// All device state is guarded by one lock of the simulator (sim_lock()), which
// the bus holds while it talks to a device and which the accessors below take;
// tests may change a device from their own thread at any moment.
#pragma once

#include "sim/device_kinds.hpp"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

namespace vexa::sim
{

// The simulator's one lock (recursive: accessors may call one another).
std::recursive_mutex &sim_lock();

// What the device can know about the transfer it takes part in.
struct Access {
    bool pec = false; // packet error checking is on for the transaction
};

// Packet error checking (SMBus PEC) is answered only by a device whose part
// implements it. Towards any other device the bus behaves as the wire does:
// the PEC byte of a write is one more data byte to it, and the byte it sends
// where a read expects the PEC rarely matches, so that the read fails with
// EBADMSG as the i2c core reports it.

class Device
{
  public:
    virtual ~Device() = default;
    // The device's kind, by the name scenarios and dumps give it
    // (sim/device_kinds.hpp): "eeprom", "cpld", "pmbus", "pca9548", ...
    virtual std::string type() const = 0;
    // A write message. 0 when every byte was acknowledged, else -errno
    // (-ENXIO, -EIO, ...): the transfer fails with it.
    virtual int write(std::span<const uint8_t> bytes, const Access &access) = 0;
    // A read message of out.size() bytes. 0 or -errno.
    virtual int read(std::span<uint8_t> out, const Access &access) = 0;
    // End of the transaction (stop condition).
    virtual void stop() {}
    // The part checks and sends packet error codes (the bus strips and adds
    // them for it; the device sees Access::pec).
    virtual bool implements_pec() const { return false; }
};

// Serial EEPROM of the 24Cxx family: a 1-byte word address (24C02 style, up to
// 256 bytes) or a 2-byte word address, high byte first (24C32 .. 24C512 style,
// up to 65536 bytes). An internal address pointer advances with every byte
// read or written and wraps at the end of the memory; writes wrap inside their
// page (page write). A write protected EEPROM acknowledges written data but
// keeps its contents, as the WP pin does. A write of only the word address
// (or, for 2-byte addressing, of just its high byte, which also clears the
// low byte) sets the pointer for the next read.
class Eeprom : public Device
{
  public:
    // page_size 0 chooses 8 bytes for 1-byte addressing, 32 for 2-byte
    // addressing of up to 8 KiB and 128 above.
    Eeprom(std::size_t size, int address_bytes, bool write_protected = false,
           std::size_t page_size = 0);
    std::string type() const override { return std::string(device_kind::eeprom); }
    int write(std::span<const uint8_t> bytes, const Access &access) override;
    int read(std::span<uint8_t> out, const Access &access) override;

    std::size_t size() const { return size_; }
    int address_bytes() const { return address_bytes_; }
    std::size_t page_size() const { return page_size_; }
    bool write_protected() const;
    void set_write_protected(bool on);
    std::vector<uint8_t> contents() const;
    // Copies bytes into the memory from `offset` (cut at the end).
    void set_contents(std::span<const uint8_t> bytes, std::size_t offset = 0);
    void fill(uint8_t value);
    uint8_t at(std::size_t offset) const;
    unsigned pointer() const;

  private:
    std::size_t size_;
    int address_bytes_;
    std::size_t page_size_;
    bool write_protected_;
    std::vector<uint8_t> memory_;
    unsigned pointer_ = 0;
};

// Register file with 8-bit register numbers and 8-bit values, as the CPLDs
// present themselves: a write message sets the register pointer with its
// first byte and writes the following bytes to consecutive registers; a read
// delivers consecutive registers from the pointer. Bits marked read-only keep
// their value on software writes (status inputs such as presence bits);
// bits marked write-one-to-clear are cleared by writing 1 (latched interrupt
// status). set() changes every bit: it is how the hardware side (and a test)
// drives the inputs. Also used for other register-mapped memories, such as
// the lower memory of QSFP modules.
class CpldRegisters : public Device
{
  public:
    using WriteHook = std::function<void(uint8_t reg, uint8_t old_value, uint8_t new_value)>;

    explicit CpldRegisters(std::string name = "cpld", std::size_t count = 256, uint8_t fill = 0);
    std::string type() const override { return std::string(device_kind::cpld); }
    const std::string &name() const { return name_; }
    int write(std::span<const uint8_t> bytes, const Access &access) override;
    int read(std::span<uint8_t> out, const Access &access) override;

    std::size_t count() const { return regs_.size(); }
    // Register files answer PEC only when told to (CPLDs and module memories
    // do not implement it; a board sensor chip may).
    bool implements_pec() const override;
    void set_pec(bool on);
    uint8_t get(uint8_t reg) const;
    void set(uint8_t reg, uint8_t value);
    // Sets only the bits of `mask` to those of `value`.
    void set_bits(uint8_t reg, uint8_t mask, uint8_t value);
    void set_read_only(uint8_t reg, uint8_t mask);
    void set_write_one_to_clear(uint8_t reg, uint8_t mask);
    // Called (with the simulator lock held) after every software write of a register.
    void set_write_hook(WriteHook hook);
    // Called (with the simulator lock held) after every change of a
    // register's value, by a software write or by set() and set_bits(): how
    // the chassis follows the signals a CPLD drives (module resets). Hooks
    // add up; none replaces another.
    void add_change_hook(WriteHook hook);
    // Number of software writes to a register since construction.
    unsigned writes(uint8_t reg) const;

  private:
    std::string name_;
    std::vector<uint8_t> regs_;
    std::vector<uint8_t> read_only_;
    std::vector<uint8_t> w1c_;
    std::vector<unsigned> writes_;
    WriteHook hook_;
    std::vector<WriteHook> change_hooks_;
    bool pec_ = false;
    void changed(std::size_t reg, uint8_t old_value);
    unsigned pointer_ = 0;
};

// PMBus power supply (control part): commands are the register numbers.
// READ_FAN_SPEED_1 (0x90) reads the fan speed in the supply's own LINEAR11
// form: exponent 0..15 and an unsigned 11-bit mantissa, the smallest exponent
// that fits (18000 RPM reads 0x2465, 1125 x 2^4); FAN_COMMAND_1
// (0x3B) takes a duty in percent, which the fan follows (speed = duty x
// maximum / 100) unless a fixed speed is set. The supply requires packet
// error checking: a command written without PEC is refused (-EIO) and not
// executed. Other word commands answer fixed plausible values (READ_VIN,
// READ_VOUT, READ_IOUT, READ_TEMPERATURE_1, READ_POUT, STATUS_WORD, ...) and
// the MFR_* commands SMBus block texts.
class PmbusPsu : public Device
{
  public:
    static constexpr uint8_t FAN_COMMAND_1 = 0x3B;
    static constexpr uint8_t STATUS_WORD = 0x79;
    static constexpr uint8_t READ_FAN_SPEED_1 = 0x90;

    explicit PmbusPsu(int max_rpm = 18000);
    std::string type() const override { return std::string(device_kind::pmbus); }
    int write(std::span<const uint8_t> bytes, const Access &access) override;
    int read(std::span<uint8_t> out, const Access &access) override;
    void stop() override;
    bool implements_pec() const override { return true; }

    // The fan's speed at a duty of 100.
    int max_rpm() const { return max_rpm_; }
    // Duty of the last FAN_COMMAND_1 (starts at 40), -1 when never commanded.
    int fan_command() const;
    void set_fan_command(int duty);
    // Fixes the fan speed (rpm >= 0); -1 lets the fan follow the command again.
    void set_fan_rpm(int rpm);
    int fan_rpm() const;
    // Returns this raw word for READ_FAN_SPEED_1 instead of the encoded speed
    // (-1 to stop).
    void set_fan_speed_word(int word);
    bool pec_required() const;
    void set_pec_required(bool on);
    void set_word(uint8_t command, uint16_t value);
    void set_block(uint8_t command, std::string text);
    unsigned commands_refused() const;

    // LINEAR11: 5-bit two's complement exponent, 11-bit two's complement
    // mantissa. encode picks the smallest exponent whose mantissa fits.
    static uint16_t linear11_encode(double value);
    static double linear11_decode(uint16_t word);
    // The fan-speed word: unsigned mantissa 0..2047, exponent 0..15.
    static uint16_t fan_speed_word(int rpm);

  private:
    std::vector<uint8_t> response(uint8_t command) const;
    int max_rpm_;
    int duty_ = 40;
    bool commanded_ = false;
    int fixed_rpm_ = -1;
    int raw_speed_ = -1;
    bool pec_required_ = true;
    unsigned refused_ = 0;
    std::map<uint8_t, uint16_t> words_;
    std::map<uint8_t, std::string> blocks_;
    std::vector<uint8_t> out_;
    std::size_t out_pos_ = 0;
};

// 12-bit digital temperature sensor of the TMP75/LM75 family: pointer register
// 0 temperature (word, high byte first, 1/16 degree in bits 15..4), 1
// configuration (byte; bits 6:5 the resolution, 9 bits at power-up, 0x60 for
// 12 bits: the temperature bits below it read 0), 2 T_low and 3 T_high.
class Tmp75Sensor : public Device
{
  public:
    explicit Tmp75Sensor(int millidegrees = 30000);
    std::string type() const override { return std::string(device_kind::tmp75); }
    int write(std::span<const uint8_t> bytes, const Access &access) override;
    int read(std::span<uint8_t> out, const Access &access) override;
    void stop() override;

    void set_temperature(int millidegrees);
    int temperature() const;
    // Sets the raw 16-bit temperature register (high byte first on the wire).
    void set_raw(uint16_t value);
    uint8_t config() const;
    void set_config(uint8_t value);

  private:
    uint16_t regs_[4];
    unsigned pointer_ = 0;
    unsigned byte_ = 0;
};

// The memory of a QSFP module at device 0x50 as SFF-8636 and CMIS lay it
// out: lower memory (bytes 0-127, byte 127 the page select) and upper memory
// (bytes 128-255), which shows the upper half of the page that byte 127
// selects. Registers 0-255 of the register file are lower memory and upper
// page 00h, with read-only and writable bytes as in any register file; the
// other pages the module holds are given with set_page and are read-only. A
// write of byte 127 that names a page the module does not hold is not taken
// and the byte keeps the page it had, as CMIS asks of a module: a module of
// flat memory holds page 00h only and stays on it.
class ModuleMemory : public CpldRegisters
{
  public:
    // The 256 bytes of lower memory and upper page 00h (cut or padded with 0).
    explicit ModuleMemory(std::span<const uint8_t> memory);
    int write(std::span<const uint8_t> bytes, const Access &access) override;
    int read(std::span<uint8_t> out, const Access &access) override;

    // The upper half of page `page` (1..255; 128 bytes, cut or padded with 0).
    void set_page(uint8_t page, std::span<const uint8_t> upper);
    // The upper pages it holds besides page 00h, by number.
    std::map<uint8_t, std::vector<uint8_t>> pages() const;
    // The page byte 127 selects.
    uint8_t selected_page() const;

  private:
    std::map<uint8_t, std::vector<uint8_t>> pages_;
    unsigned pointer_ = 0;
};

// Multi-channel temperature sensor chip with byte registers in whole degrees
// Celsius (one register per channel; other registers read as set), as model
// B's board sensor chip presents itself. It implements PEC.
class MultiTempSensor : public CpldRegisters
{
  public:
    MultiTempSensor();
    std::string type() const override { return std::string(device_kind::sensor_chip); }
    void set_degrees(uint8_t reg, int degrees) { set(reg, static_cast<uint8_t>(degrees)); }
};

// I2C multiplexer: PCA9547 (one channel at a time, control value 0x08 | n) or
// PCA9548 (a bit per channel, several may be on), channels 0 to 7. A write
// message stores its last byte in the control register, a read returns it.
// Devices attached to a channel answer on the multiplexer's bus while that
// channel is on; multiplexers nest up to 8 deep.
class Mux : public Device
{
  public:
    enum class Chip { pca9547, pca9548 };
    explicit Mux(Chip chip);
    std::string type() const override;
    int write(std::span<const uint8_t> bytes, const Access &access) override;
    int read(std::span<uint8_t> out, const Access &access) override;

    Chip chip() const { return chip_; }
    void attach(int channel, uint16_t address, std::shared_ptr<Device> device);
    void detach(int channel, uint16_t address);
    uint8_t control() const;
    void set_control(uint8_t value);
    std::vector<int> enabled_channels() const;
    // The device that answers at `address` behind the enabled channels
    // (through nested multiplexers), or null.
    std::shared_ptr<Device> lookup(uint16_t address) const;

  private:
    std::shared_ptr<Device> lookup(uint16_t address, int depth) const;
    Chip chip_;
    uint8_t control_ = 0;
    std::map<int, std::map<uint16_t, std::shared_ptr<Device>>> channels_;
};

} // namespace vexa::sim
