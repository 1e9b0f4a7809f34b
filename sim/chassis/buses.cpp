// Buses of the virtual chassis: the device node and sysfs record of each
// /dev/i2c-N in the test bed, the devices attached to it and its routes.
#include "chassis/chassis_impl.hpp"

#include <linux/i2c.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace vexa::sim
{

namespace
{

// Creates and removes the chassis's I2C buses and changes what hangs on them. A bus consists of a
// test bed record, a plain device node, an optional umockdev handler and a BusState. add_bus
// builds the outside parts first and enters the BusState in the bus map last; remove_bus takes it
// out of the map first. The short setters look the bus up and change it under the simulator lock.
// The handler is attached and detached through in_loop, which must not be called with that lock
// held, so add_bus and remove_bus let go of it first.
constexpr unsigned long default_funcs = I2C_FUNC_I2C | I2C_FUNC_10BIT_ADDR | I2C_FUNC_SMBUS_PEC |
                                        I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE |
                                        I2C_FUNC_SMBUS_BYTE_DATA | I2C_FUNC_SMBUS_WORD_DATA |
                                        I2C_FUNC_SMBUS_BLOCK_DATA | I2C_FUNC_SMBUS_I2C_BLOCK;

// Atomic because add_bus draws an id without holding the simulator lock. Counting starts at 1,
// which keeps ids apart from the 0 of a fresh BusState.
std::atomic<uint64_t> next_bus_id{1};

// Call it with the simulator lock held and keep the reference no longer than the lock: remove_bus
// may destroy the state afterwards.
BusState &bus_or_throw(Chassis::Impl &impl, int n)
{
    auto it = impl.buses.find(n);
    if (it == impl.buses.end())
        throw SimError("no bus " + std::to_string(n));
    return *it->second;
}

} // namespace

// Takes no lock, so the caller must hold it. It sees attached devices only, not the bus's route;
// the shared pointer keeps the device alive even if it is removed meanwhile.
std::shared_ptr<Device> Chassis::Impl::device_at(int bus, uint16_t addr) const
{
    auto it = buses.find(bus);
    if (it == buses.end())
        return nullptr;
    auto d = it->second->devices.find(addr);
    return d == it->second->devices.end() ? nullptr : d->second;
}

void Chassis::add_bus(int n)
{
    if (n < 0 || n > 1023)
        throw SimError("bus numbers are 0 to 1023, not " + std::to_string(n));
    // Adding a bus twice changes nothing: its devices, route and functionality stay.
    if (has_bus(n))
        return;
    auto bus = std::make_unique<BusState>();
    bus->impl = impl_.get();
    bus->n = n;
    bus->id = next_bus_id++;
    bus->funcs = default_funcs;
    std::string name = "i2c-" + std::to_string(n);
    bus->devnode = "/dev/" + name;
    bus->syspath = "/sys/devices/platform/" + name + "/i2c-dev/" + name;
    // No "N:" line: umockdev would back the node with a pseudo-terminal that
    // it never gives back. The node is a plain file of the test bed, and the
    // attached ioctl handler serves whoever opens it.
    std::string record = "P: /devices/platform/" + name + "/i2c-dev/" + name +
                         "\nE: SUBSYSTEM=i2c-dev\nE: DEVNAME=" + bus->devnode +
                         "\nE: MAJOR=89\nE: MINOR=" + std::to_string(n) +
                         "\nA: dev=89:" + std::to_string(n) + "\nA: name=SMBus I801 adapter " +
                         std::to_string(n) + "\n";
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(impl_->testbed, record.c_str(), &error)) {
        std::string msg = error ? error->message : "?";
        g_clear_error(&error);
        throw SimError("cannot add " + bus->devnode + ": " + msg);
    }
    {
        // The error code is not looked at, because a directory that could not be made shows up
        // when the node fails to open.
        std::error_code ec;
        fs::create_directories(impl_->host_path("/dev"), ec);
        std::ofstream node(impl_->host_path(bus->devnode));
        if (!node)
            throw SimError("cannot create " + bus->devnode);
    }
    bool served = false;
    {
        // The flag is copied under the lock and the lock dropped again, since attach_umockdev
        // waits for the loop thread.
        std::lock_guard lock(sim_lock());
        served = impl_->umockdev_served;
    }
    if (served)
        attach_umockdev(*impl_, *bus);
    // i2cdetect and friends read the adapter name from here.
    std::string cls = "/sys/class/i2c-dev/" + name + "/name";
    std::string nm = "SMBus I801 adapter " + std::to_string(n) + "\n";
    std::lock_guard lock(sim_lock());
    impl_->write_file(cls, nm.data(), nm.size());
    // Entered last: until here the lookups by number do not find the half-built bus.
    impl_->buses[n] = std::move(bus);
}

void Chassis::remove_bus(int n)
{
    std::unique_ptr<BusState> owned;
    {
        std::lock_guard lock(sim_lock());
        auto it = impl_->buses.find(n);
        if (it == impl_->buses.end())
            return;
        // Ownership moves out of the map under the lock, so lookups stop finding the bus at once,
        // while its state lives on until the handler has been detached without the lock.
        owned = std::move(it->second);
        impl_->buses.erase(it);
    }
    auto &bus = *owned;
    detach_umockdev(*impl_, bus);
    std::lock_guard lock(sim_lock());
    umockdev_testbed_remove_device(impl_->testbed, bus.syspath.c_str());
    std::error_code ec;
    fs::remove(impl_->host_path(bus.devnode), ec);
    fs::remove_all(impl_->host_path("/sys/class/i2c-dev/i2c-" + std::to_string(n)), ec);
}

void attach_umockdev(Chassis::Impl &impl, BusState &bus)
{
    bus.handler = umockdev_ioctl_base_new();
    connect_bus_handlers(bus);
    // The handler answers in the context that is the thread default when it
    // is attached: attach it from the loop thread.
    bool ok = false;
    std::string msg;
    // in_loop waits for the lambda, so capturing locals by reference holds. The error leaves it as
    // text and is thrown on the calling thread.
    impl.in_loop([&] {
        GError *err = nullptr;
        ok = umockdev_testbed_attach_ioctl(impl.testbed, bus.devnode.c_str(), bus.handler, &err);
        if (!ok)
            msg = err ? err->message : "?";
        g_clear_error(&err);
    });
    // A failed attach is undone completely; the null handler tells detach_umockdev that there is
    // nothing to detach.
    if (!ok) {
        disconnect_bus_handlers(bus);
        g_object_unref(bus.handler);
        bus.handler = nullptr;
        throw SimError("cannot attach " + bus.devnode + ": " + msg);
    }
}

void detach_umockdev(Chassis::Impl &impl, BusState &bus)
{
    if (bus.handler == nullptr)
        return;
    // The node is detached before the handler is disconnected and its reference dropped, so
    // umockdev no longer uses it for this node by then.
    impl.in_loop([&] {
        GError *err = nullptr;
        umockdev_testbed_detach_ioctl(impl.testbed, bus.devnode.c_str(), &err);
        g_clear_error(&err);
    });
    disconnect_bus_handlers(bus);
    g_object_unref(bus.handler);
    bus.handler = nullptr;
}

bool Chassis::has_bus(int n) const
{
    std::lock_guard lock(sim_lock());
    return impl_->buses.count(n) != 0;
}

void Chassis::set_bus_functionality(int n, unsigned long funcs)
{
    std::lock_guard lock(sim_lock());
    bus_or_throw(*impl_, n).funcs = funcs;
}

void Chassis::add_device(int bus, uint16_t addr, std::shared_ptr<Device> device)
{
    std::lock_guard lock(sim_lock());
    BusState &b = bus_or_throw(*impl_, bus);
    // 0x3FF is the highest ten-bit address. A device already at the address is replaced.
    if (addr > 0x3FF || !device)
        throw SimError("bad device");
    b.devices[addr] = std::move(device);
}

void Chassis::remove_device(int bus, uint16_t addr)
{
    std::lock_guard lock(sim_lock());
    // Unlike add_device, an unknown bus or an empty address is no error here.
    auto it = impl_->buses.find(bus);
    if (it != impl_->buses.end())
        it->second->devices.erase(addr);
}

std::shared_ptr<Device> Chassis::find_device(int bus, uint16_t addr) const
{
    std::lock_guard lock(sim_lock());
    return impl_->device_at(bus, addr);
}

std::string Chassis::missing_device(int bus, uint16_t addr, bool other_type)
{
    // Only builds the text, for example "bus 3, address 0x50: no device"; the chassis is not
    // consulted.
    char where[64];
    std::snprintf(where, sizeof where, "bus %d, address 0x%02x", bus, addr);
    return std::string(where) + (other_type ? ": a device of another type" : ": no device");
}

void Chassis::set_route(int bus, Route route)
{
    std::lock_guard lock(sim_lock());
    bus_or_throw(*impl_, bus).route = std::move(route);
}

void Chassis::set_address_busy(int bus, uint16_t addr, bool busy)
{
    std::lock_guard lock(sim_lock());
    BusState &b = bus_or_throw(*impl_, bus);
    if (busy)
        b.busy.insert(addr);
    else
        b.busy.erase(addr);
}

} // namespace vexa::sim
