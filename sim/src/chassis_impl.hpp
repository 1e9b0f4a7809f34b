// Inside of the virtual chassis: shared by the bus engine and the model builders.
#pragma once

#include "sim/chassis.hpp"

#include <glib.h>
#include <umockdev.h>

#include <atomic>
#include <deque>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>

namespace vexa::sim
{

// What an open /dev/i2c-N descriptor has been told (i2c-dev keeps this per file).
struct ClientState {
    uint16_t address = 0;
    bool tenbit = false;
    bool pec = false;
};

struct BusState {
    Chassis::Impl *impl = nullptr;
    int n = 0;
    std::string devnode;
    std::string syspath;
    UMockdevIoctlBase *handler = nullptr;
    unsigned long funcs = 0;
    std::map<uint16_t, std::shared_ptr<Device>> devices;
    Chassis::Route route;
    std::set<uint16_t> busy;
    std::unordered_map<const void *, ClientState> clients;
};

struct AddressFaults {
    bool not_answering = false;
    int block_count = -1;
    unsigned seen = 0; // transactions at the address so far
    struct Failure {
        unsigned first, last;
        int err;
    };
    std::vector<Failure> failures;
};

// A chassis fan behind a fan controller's sysfs attributes.
struct LiveFan {
    std::string input, target, alarm;
    int fixed_rpm = -1;   // -1: the speed follows the target
    bool stopped = false; // tray removed or failed
    bool alarm_on = false;
    std::string last_target;
};

struct Cage {
    ModuleType type = ModuleType::sfp;
    bool present = false;
    bool failed = false;
    std::shared_ptr<Device> a0, a2;
};

// Where a model keeps its units.
struct Layout {
    int cpld_bus = -1;
    int psu_bus = -1;
    uint16_t psu_pmbus[3] = {0, 0, 0};
    uint16_t psu_fru[3] = {0, 0, 0};
    std::string sysfs_i2c; // "/sys/bus/i2c/devices"
    std::string tray_fru[3];
    uint8_t tray_reg[3] = {0, 0, 0};
    uint8_t tray_bit[3] = {0, 0, 0};
    uint8_t psu_absent_bit[3] = {0, 0, 0};
    uint8_t psu_bad_bit[3] = {0, 0, 0};
    int fans_per_tray = 2;
    std::vector<uint8_t> tray_image[3];
    std::map<int, std::string> thermal_files; // sensor number -> sysfs file
    int switch_sensor = -1;
    int ports = 0;
};

struct Chassis::Impl {
    explicit Impl(Model m) : model(m) {}
    Model model;
    UMockdevTestbed *testbed = nullptr;
    std::string root;
    GMainContext *context = nullptr;
    std::atomic<bool> stopping{false};
    GSource *timer = nullptr;
    std::thread thread;

    std::map<int, std::unique_ptr<BusState>> buses;
    std::map<std::pair<int, uint16_t>, AddressFaults> faults;
    std::deque<Transaction> log;
    std::size_t log_limit = static_cast<std::size_t>(-1);
    Counters counters;
    unsigned seq = 0;
    std::function<void(const Transaction &)> sink;

    Layout layout;
    std::map<int, LiveFan> fans; // chassis fan number -> attributes
    std::map<int, Cage> cages;
    std::map<int, UnitState> psu_state;
    std::map<int, UnitState> tray_state;
    bool gpio = false;
    // Model-specific parts of the unit setters.
    std::function<void(int sensor, int millidegrees)> set_temperature;
    std::function<void()> refresh_modules; // presence, RX loss and fault registers
    std::function<ModuleType(int port)> port_type;

    std::string host_path(const std::string &path) const { return root + path; }
    void write_file(const std::string &path, const void *data, std::size_t size);
    void poll_live(); // fan controllers, GPIO export
    // Runs fn on the loop thread (with the loop's context as thread default)
    // and waits for it. Must be called without the simulator lock held.
    void in_loop(std::function<void()> fn);
    std::shared_ptr<CpldRegisters> cpld(uint16_t addr) const;
};

// Connects the i2c-dev request handlers of a bus (i2c_dev.cpp).
void connect_bus_handlers(BusState &bus);
// Sets up the private mount namespace of the switch temperature file once
// (switch_temperature.cpp); call it before the process starts threads.
void prepare_switch_temperature();

// Model builders (models.cpp) and unit changes.
void build_model_a(Chassis &chassis, Chassis::Impl &impl);
void build_model_b(Chassis &chassis, Chassis::Impl &impl);

} // namespace vexa::sim
