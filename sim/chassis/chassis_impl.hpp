// Inside of the virtual chassis: the state its parts share. Every field is
// guarded by the simulator lock unless its comment says otherwise.
#pragma once

#include "sim/chassis.hpp"

#include "models/layout.hpp"
#include "chassis/live_attributes.hpp"

#include <glib.h>
#include <umockdev.h>

#include <atomic>
#include <cstdio>
#include <deque>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>

namespace vexa::sim
{

// What an open /dev/i2c-N descriptor has been told (i2c-dev keeps this per
// open file).
struct ClientState {
    uint16_t address = 0;
    bool tenbit = false;
    bool pec = false;
};

struct BusState {
    Chassis::Impl *impl = nullptr;
    int n = 0;
    uint64_t id = 0; // unique in the process: a client of a removed bus never reaches its successor
    std::string devnode;
    std::string syspath;
    UMockdevIoctlBase *handler = nullptr; // null while umockdev's transport does not serve it
    void *link = nullptr; // what the handler's signals carry (transports/umockdev.cpp)
    unsigned long funcs = 0;
    std::map<uint16_t, std::shared_ptr<Device>> devices;
    Chassis::Route route;
    std::set<uint16_t> busy;
    std::unordered_map<const void *, ClientState> clients; // umockdev's clients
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
    // -errno of the failure set for the transaction with this index, else 0.
    int failure(unsigned index) const;
    struct Corruption {
        unsigned first, last;
        uint8_t mask;
    };
    std::vector<Corruption> corruptions;
    // The XOR mask of the bytes the transaction with this index receives (0: none).
    uint8_t corruption(unsigned index) const;
    // Block counts of single transactions: index and count.
    std::map<unsigned, int> block_counts;
    // Drops the faults of transactions before this index (they are spent).
    void forget_before(unsigned index);
    // The count a block read with this index delivers: its own fault, else
    // (SMBus block reads) the address's, else -1 (the device's own).
    int block_count_at(unsigned index, Kind kind) const;
};

struct TransactionLog {
    std::deque<Transaction> entries;
    std::size_t limit = static_cast<std::size_t>(-1);
    Counters counters;
    unsigned seq = 0;
    std::function<void(const Transaction &)> sink;
    int origin = 0; // the process whose request is served now, 0 when unknown
    // Numbers the transaction, gives it the process it came from, counts it,
    // hands it to the sink and keeps it.
    void record(Transaction t);
};

// An optical-module cage.
struct Cage {
    ModuleType type = ModuleType::sfp;
    bool present = false;
    bool failed = false;
    std::shared_ptr<Device> a0, a2;
    std::vector<uint8_t> power_up; // QSFP: the memory as the module starts
};

// chassis-sim's end of the relay transport (transports/relay_server.cpp).
struct RelayServer;
struct RelayDeleter {
    void operator()(RelayServer *relay) const;
};

struct Chassis::Impl {
    explicit Impl(Model m);
    Model model;
    uint64_t serial; // unique in the process
    Transport transport = Transport::umockdev;
    bool umockdev_served = true; // every bus has umockdev's handler

    // ---- test bed and the thread of its main loop (testbed.cpp)
    UMockdevTestbed *testbed = nullptr;
    std::string root; // set once at construction
    GMainContext *context = nullptr;
    std::atomic<bool> stopping{false};
    std::thread thread;
    void start_loop();
    // Runs fn on the loop thread (with the loop's context as thread default)
    // and waits for it. Must be called without the simulator lock held.
    void in_loop(std::function<void()> fn);

    // ---- the relay of chassis-sim's programs (transports/relay_server.cpp)
    std::unique_ptr<RelayServer, RelayDeleter> relay;

    // ---- buses and devices (buses.cpp)
    std::map<int, std::unique_ptr<BusState>> buses;
    std::shared_ptr<Device> device_at(int bus, uint16_t addr) const;

    // ---- faults (faults.cpp) and the log (transaction_log.cpp)
    std::map<std::pair<int, uint16_t>, AddressFaults> faults;
    TransactionLog log;

    // ---- files opened by this process (transports/in_process.cpp)
    std::vector<Chassis::FileAccess> file_log;

    // ---- sysfs (sysfs.cpp)
    std::string host_path(const std::string &path) const { return root + path; }
    // Replaces the file whole (a reader never sees half a value).
    void write_file(const std::string &path, const void *data, std::size_t size);
    // Fan controllers and the GPIO interface (live_attributes.cpp).
    std::unique_ptr<LiveAttributes> live;

    // ---- the model's units (models/model_builder.cpp, units.cpp, optical_modules.cpp)
    const layout::Model *layout = nullptr; // null for the bare chassis
    // The layout, for a unit function (`what` names it when there is none).
    const layout::Model &model_layout(const char *what) const;
    std::vector<std::vector<uint8_t>> tray_images;
    std::map<int, Cage> cages;
    std::map<int, UnitState> psu_state;
    std::map<int, UnitState> tray_state;
    // The device of the model at the address of the CPLD bus, or null.
    template <class T> std::shared_ptr<T> model_device(uint16_t addr) const;
    // The same for a unit change: a clear error naming what needs it when
    // the device or its bus has gone.
    template <class T> T &needed(int bus, uint16_t addr, const std::string &what) const;
    const layout::PortGroup *port_group(int port) const;
    // Presence, RX-loss and TX-fault registers from the cages (`what`
    // names the unit change in an error).
    void refresh_modules(const std::string &what);
    // The module device answering at the address of a module bus, or null.
    std::shared_ptr<Device> module_route(int bus, uint16_t addr) const;
    // A CPLD register changed: a module reset asserted restores the
    // module's volatile control bytes.
    void cpld_changed(uint16_t cpld, uint8_t reg, uint8_t old_value, uint8_t new_value);
};

// Connects the i2c-dev request handlers of umockdev's transport to a bus
// (transports/umockdev.cpp).
void connect_bus_handlers(BusState &bus);
// Lets the bus go: a signal still on its way finds nothing to act on.
void disconnect_bus_handlers(BusState &bus);
// Gives the bus its umockdev handler, attached to its node from the loop
// thread; without the simulator lock held (buses.cpp).
void attach_umockdev(Chassis::Impl &impl, BusState &bus);
// Detaches and drops it, if the bus has one; with the simulator lock held
// once the loop thread has ended, else without.
void detach_umockdev(Chassis::Impl &impl, BusState &bus);
// The in-process transport serves the chassis from its construction to its
// destruction (transports/in_process.cpp).
void attach_in_process(Chassis::Impl &impl);
void detach_in_process(Chassis::Impl &impl);
// Sets up the private mount namespace of the switch temperature file once
// (switch_temperature.cpp); call it before the process starts threads.
void prepare_switch_temperature();
// Whole contents of a host file, empty when it cannot be read (sysfs.cpp).
std::string read_whole(const std::string &host);
// Replaces a host file whole, creating its directories (sysfs.cpp).
void replace_file(const std::string &host, const void *data, std::size_t size);

namespace models
{
struct Row;
}
// Builds the default chassis of a model from its row's layout (models/model_builder.cpp).
void build_model(Chassis &chassis, Chassis::Impl &impl, const models::Row &model);

template <class T> std::shared_ptr<T> Chassis::Impl::model_device(uint16_t addr) const
{
    return layout ? std::dynamic_pointer_cast<T>(device_at(layout->cpld_bus, addr)) : nullptr;
}

template <class T> T &Chassis::Impl::needed(int bus, uint16_t addr, const std::string &what) const
{
    auto device = std::dynamic_pointer_cast<T>(device_at(bus, addr));
    if (!device) {
        char where[64];
        std::snprintf(where, sizeof where, "bus %d, address 0x%02x", bus, addr);
        throw SimError(what + " needs the device at " + where + ", which is not there" +
                       (buses.count(bus) ? "" : " (the bus has been removed)"));
    }
    return *device;
}

} // namespace vexa::sim
