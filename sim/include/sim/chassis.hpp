// The virtual chassis: simulated I2C buses behind /dev/i2c-N, device models,
// sysfs trees, faults and the transaction log, on a umockdev test bed.
//
// The process must run under umockdev's preload (umockdev-wrapper); the
// chassis owns the test bed and a thread that runs the GLib main loop on
// which the device-node handlers answer. Code under test in any other thread
// of the process (or, with chassis-sim, in a child process) opens
// /dev/i2c-N and the /sys files as on a real switch.
#pragma once

#include "sim/device.hpp"
#include "sim/images.hpp"
#include "sim/transaction.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vexa::sim
{

enum class Model { bare, a, b };

// State of a field-replaceable unit (fan tray, power supply, optical module).
enum class UnitState { present, removed, failed };

enum class ModuleType { sfp, qsfp };

// How the clients in this process reach the simulated buses.
enum class Transport {
    // The simulator's preload library serves the open(), ioctl(), read(),
    // write() and close() calls of /dev/i2c-N on the calling thread.
    in_process,
    // umockdev's own: every request goes over a socket to the chassis's
    // main loop, in as many round trips as the request has parts.
    umockdev,
};

// Thrown by the set-up functions when the test bed cannot be had (not under
// umockdev's preload, bad argument, no such device).
class SimError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

class Chassis
{
  public:
    // A healthy default chassis of model A ("x86-64-tarn-m71-q5-r0") or B
    // ("x86-64-tarn-m73-q6-r0"); see sim/README.md for its contents.
    static std::unique_ptr<Chassis> model_a();
    static std::unique_ptr<Chassis> model_b();
    // No buses, no devices, no sysfs files.
    static std::unique_ptr<Chassis> bare();
    static std::unique_ptr<Chassis> make(Model model);
    // chassis-sim builds the test bed outside the preload and runs its child
    // under it; everything else must run under umockdev-wrapper (the default).
    static void set_require_preload(bool on);
    // Ends the process with `status` once the chassis's test bed (root())
    // has been removed, by `remove` when given, else file by file;
    // everything else of the chassis goes with the process (its threads,
    // GLib's state, the switch temperature's mount namespace), and so do
    // atexit handlers and static destructors: standard streams are flushed,
    // nothing more. For a launcher whose command has ended, where taking the
    // chassis apart piece by piece would cost more than many a command's
    // whole run. Null chassis: flushes and ends.
    [[noreturn]] static void exit_now(std::unique_ptr<Chassis> chassis, int status,
                                      const std::function<void(const std::string &)> &remove = {});

    ~Chassis();
    Chassis(const Chassis &) = delete;
    Chassis &operator=(const Chassis &) = delete;

    Model model() const;
    // Directory that stands for "/" of /sys and /dev inside the test bed.
    std::string root() const;

    // ---- transport (both serve the same requests with the same results,
    // faults and transaction log)
    // The transport of the bus nodes opened from now on; descriptors already
    // open keep theirs. in_process needs the preload library (SimError).
    void set_transport(Transport transport);
    Transport transport() const;
    // in_process when the preload library is loaded (the test wrapper of the
    // build loads it), unless the environment says VEXA_SIM_TRANSPORT=umockdev.
    static Transport default_transport();
    static bool in_process_available();
    // Whether chassis built from now on serve their bus nodes on umockdev's
    // transport from the start: on by default, so that a child forked from a
    // test program, or a program under umockdev's preload alone, reaches the
    // chassis that way. Off, a bus gets no umockdev handler (a socket and a
    // main-loop source each) until set_transport() chooses umockdev's or the
    // in-process transport; chassis-sim turns it off on the relay, whose
    // programs never use it.
    static void set_serve_umockdev(bool on);
    // The relay of chassis-sim: a program run under the preload library with
    // VEXA_SIM_RELAY naming this socket (and the test bed's UMOCKDEV_DIR)
    // reaches the chassis in one round trip per request. Started on the
    // first call, served until the chassis goes; returns the socket's path.
    std::string serve_relay();

    // ---- buses and devices
    void add_bus(int n);
    void remove_bus(int n);
    bool has_bus(int n) const;
    // I2C_FUNCS answer of the bus (default: plain I2C, PEC, and every SMBus
    // transaction but the process calls). A transaction the bus does not
    // support fails with -EOPNOTSUPP.
    void set_bus_functionality(int n, unsigned long funcs);
    void add_device(int bus, uint16_t addr, std::shared_ptr<Device> device);
    void remove_device(int bus, uint16_t addr);
    // The device attached directly to the bus at `addr` (not behind a mux or
    // module path), or null.
    std::shared_ptr<Device> find_device(int bus, uint16_t addr) const;
    template <class T> T &device(int bus, uint16_t addr) const
    {
        std::shared_ptr<Device> found = find_device(bus, addr);
        auto d = std::dynamic_pointer_cast<T>(found);
        if (!d)
            throw SimError(missing_device(bus, addr, found != nullptr));
        return *d;
    }
    // "bus 2, address 0x32: no device" (or "...: a device of another type").
    static std::string missing_device(int bus, uint16_t addr, bool other_type);
    // A route: a bus on which what answers at an address is decided by the
    // hardware state (CPLD-steered module paths). The function is called with
    // the simulator lock held and returns the answering device or null.
    using Route = std::function<std::shared_ptr<Device>(uint16_t addr)>;
    void set_route(int bus, Route route);

    // ---- sysfs (paths as the code under test names them, "/sys/...")
    void write_sysfs(const std::string &path, std::string_view text);
    void write_sysfs_binary(const std::string &path, const std::vector<uint8_t> &bytes);
    void remove_sysfs(const std::string &path);
    std::optional<std::string> read_sysfs(const std::string &path) const;
    // The attribute exists but every read() of it fails (EISDIR).
    void set_sysfs_unreadable(const std::string &path);
    // Files opened by this process since the chassis was built or the list
    // was cleared, in order: sysfs files and the switch-temperature file
    // (the in-process transport sees them; files that a child process
    // opens are not listed). `write` when opened for writing.
    struct FileAccess {
        std::string path;
        bool write = false;
    };
    std::vector<FileAccess> file_accesses() const;
    void clear_file_accesses();
    // "/dev/mem" of the test bed: a zero-filled regular file of `size` bytes
    // that vexa_mmap() and friends can map; its path on the host is returned.
    std::string add_dev_mem(std::size_t size);
    // Fan controllers and other live attributes answer what was written to
    // them right away (the loop does it every few milliseconds by itself).
    void settle();

    // ---- transaction log
    std::vector<Transaction> transactions() const;
    std::vector<Transaction> transactions(int bus, uint16_t addr) const;
    void clear_transactions();
    Counters counters() const;
    // Called for every transaction as it happens (chassis-sim writes its
    // transactions file from it). With the simulator lock held.
    void set_transaction_sink(std::function<void(const Transaction &)> sink);
    // Keep at most the `limit` most recent transactions in the log (default:
    // all). Counters and the sink still see every transaction.
    void set_log_limit(std::size_t limit);

    // ---- faults (settable at any moment)
    // Nothing acknowledges this address: every transfer fails with -ENXIO.
    void set_not_answering(int bus, uint16_t addr, bool on = true);
    // The k-th transaction (1 = the next one) at this address, and the
    // count-1 after it, fail with -err (count UINT_MAX: every one from then on).
    void fail_transaction(int bus, uint16_t addr, unsigned k, int err, unsigned count = 1);
    // SMBus block reads at this address deliver `count` bytes (0 and more
    // than 32 fail with -EPROTO as on Linux); -1 restores the device's own count.
    void set_block_count(int bus, uint16_t addr, int count);
    // The k-th transaction at this address (1 = the next one), when it is a
    // block read, delivers `count` bytes: an SMBus block read as
    // set_block_count() says; an I2C block read hands back `count` bytes
    // however many were asked for (0 to 33, as many as the request's data
    // block holds), as a controller that gets the length wrong would.
    void set_transaction_block_count(int bus, uint16_t addr, unsigned k, int count);
    // The k-th transaction at this address, and the count-1 after it, deliver
    // a wrong value: every byte a read receives arrives XORed with `mask`
    // (the packet error code, when on, matches what arrives: the device
    // itself got it wrong). Writes are not changed.
    void corrupt_transaction(int bus, uint16_t addr, unsigned k, uint8_t mask = 0xFF,
                             unsigned count = 1);
    // A kernel driver holds the address: I2C_SLAVE fails with EBUSY,
    // I2C_SLAVE_FORCE succeeds.
    void set_address_busy(int bus, uint16_t addr, bool busy = true);
    void clear_faults();

    // ---- units of the model's chassis (numbers as the drivers count them)
    // Fan trays 0..2. removed: presence bit set, FRU EEPROM file gone, fans
    // read 0 RPM; failed: present, fans stopped (0 RPM) with the alarm set.
    void set_fan_tray(int tray, UnitState state);
    // Power supplies 1 and 2. removed: absent bit set, its PMBus and FRU
    // devices do not answer; failed: power-not-good bit set, fan stopped.
    void set_psu(int psu, UnitState state);
    // Optical modules by port number of the model (A: 0..47 SFP+, 48..53
    // QSFP; B: 0..31 QSFP, as CPLD bit positions). removed: empty cage;
    // failed: present with TX fault set (model A SFP+) and its EEPROM not
    // answering.
    void set_module(int port, UnitState state);
    // A module of the cage's kind as the images build it: SFP+ cages an
    // internally calibrated SFF-8472 module, QSFP cages an SFF-8636 QSFP28
    // with paged memory (page 03h).
    void insert_module(int port, ModuleType type, const std::string &serial = "");
    void insert_module(int port, std::vector<uint8_t> eeprom, std::vector<uint8_t> dom = {});
    // A module's memories (sim/images.hpp): an SFP+ cage takes the 0x50 and
    // 0x51 pages, a QSFP cage the 0x50 memory and upper pages (paged memory,
    // byte 127 selecting them; sim/device.hpp ModuleMemory). A diagnostics
    // page for a QSFP cage or upper pages for an SFP+ cage are refused.
    void insert_module(int port, const ModuleImages &images);
    // The kind of cage of a port of the model.
    ModuleType cage_type(int port) const;
    void remove_module(int port);
    bool module_present(int port) const;
    // Memory of the module's device at 0x50 or 0x51 (null when there is none):
    // an Eeprom in an SFP+ cage, a ModuleMemory in a QSFP one.
    std::shared_ptr<Device> module_device(int port, uint16_t addr) const;
    // Chassis fans 1..6: a fixed speed (a stalled fan: 0); -1 follows the target again.
    void set_fan_rpm(int fan, int rpm);
    void set_fan_alarm(int fan, bool on);
    // The chassis fans and the sysfs attributes of each, as the drivers name them.
    struct FanAttributes {
        int fan;
        std::string input, target, alarm;
    };
    std::vector<FanAttributes> fan_attributes() const;
    // Number of optical-module ports of the model (0 for the bare chassis).
    int ports() const;
    // Thermal sensors by the model's sensor number, in millidegrees Celsius
    // (model A: 1 CPU core, 2 CPU external, 3 switch ASIC, 4..6 board; model B:
    // 1..3 sensor chip, 4 switch ASIC, 5..7 board).
    void set_temperature(int sensor, int millidegrees);
    // The switch-ASIC temperature file "/var/run/broadcom/temp0" lives in a
    // private mount namespace of the process (needs root); false when that
    // could not be had, and the tests that need it skip.
    static bool switch_temperature_available();
    static std::string switch_temperature_unavailable_reason();
    void set_switch_temperature(int millidegrees);
    void remove_switch_temperature();
    // The file's text as it stands (any text, an empty file included), or
    // nothing when it is missing or not a file; a file that exists but whose
    // every read() fails (EISDIR), as set_sysfs_unreadable() makes one.
    static constexpr const char *switch_temperature_path = "/var/run/broadcom/temp0";
    void write_switch_temperature(std::string_view text);
    std::optional<std::string> read_switch_temperature() const;
    void set_switch_temperature_unreadable();

    // ---- shortcuts to the model's devices
    CpldRegisters &system_cpld() const;
    CpldRegisters &master_cpld() const;
    CpldRegisters &slave_cpld() const;
    Eeprom &system_eeprom() const;
    PmbusPsu &psu_pmbus(int psu) const;
    Eeprom &psu_fru(int psu) const;
    int cpld_bus() const; // A: 2, B: 10

    struct Impl;

  private:
    explicit Chassis(Model model);
    // Gives every bus its umockdev handler, once.
    void serve_umockdev_transport();
    std::unique_ptr<Impl> impl_;
};

} // namespace vexa::sim
