// The in-process transport: the simulator's preload library hands the calls
// on /dev/i2c-N of any thread of this process to the chassis here, which
// serves them on the calling thread with the one i2c-dev handler. The
// caller's memory is the process's own.
#include "chassis/chassis_impl.hpp"
#include "transports/i2c_dev.hpp"

#include "preload/vexa_sim_preload.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vexa::sim
{

namespace
{

// The caller's memory is this process's: a pointer is an address.
class DirectMemory : public CallerMemory
{
  public:
    std::span<uint8_t> resolve(std::span<uint8_t> holder, std::size_t offset,
                               std::size_t size) override
    {
        void *address = nullptr;
        std::memcpy(&address, holder.data() + offset, sizeof address);
        if (address == nullptr)
            return {};
        return {static_cast<uint8_t *>(address), size};
    }
};

struct Client {
    uint64_t chassis; // serial of the chassis whose bus was opened
    int bus;
    uint64_t bus_id;
    ClientState state;
};

// Guarded by the simulator lock; never destroyed, so that a descriptor
// closed at exit still finds it.
struct Registry {
    std::vector<Chassis::Impl *> chassis; // the newest serves, as umockdev's test bed does
    std::unordered_map<uint64_t, Client> clients;
    uint64_t next_handle = 1;
};

Registry &registry()
{
    static Registry *r = new Registry;
    return *r;
}

Chassis::Impl *newest()
{
    auto &r = registry();
    return r.chassis.empty() ? nullptr : r.chassis.back();
}

// The bus a client opened, while its chassis lives and the bus is the same.
BusState *bus_of(const Client &c)
{
    for (Chassis::Impl *impl : registry().chassis) {
        if (impl->serial != c.chassis)
            continue;
        auto it = impl->buses.find(c.bus);
        if (it != impl->buses.end() && it->second->id == c.bus_id)
            return it->second.get();
    }
    return nullptr;
}

// Nothing may unwind into the preload library's C frames.
template <class Fn> long guarded(Fn fn)
{
    try {
        return fn();
    } catch (const std::bad_alloc &) {
        return -ENOMEM;
    } catch (const std::exception &) {
        return -EIO;
    }
}

long request(uint64_t handle, Request::Op op, unsigned long code, std::span<uint8_t> arg)
{
    return guarded([&]() -> long {
        std::lock_guard lock(sim_lock());
        auto it = registry().clients.find(handle);
        if (it == registry().clients.end())
            return -EBADF;
        BusState *bus = bus_of(it->second);
        if (bus == nullptr)
            return -ENODEV; // the adapter is gone, as for a descriptor of an unbound i2c-dev
        DirectMemory memory;
        Request r;
        r.op = op;
        r.code = code;
        r.arg = arg;
        r.memory = &memory;
        r.pid = static_cast<int>(::getpid());
        return serve(*bus, it->second.state, r);
    });
}

uint64_t bus_open(int bus, char *host_path, size_t size)
{
    try {
        std::lock_guard lock(sim_lock());
        Chassis::Impl *impl = newest();
        if (impl == nullptr || impl->transport != Transport::in_process)
            return 0;
        auto it = impl->buses.find(bus);
        if (it == impl->buses.end()) {
            // Not a node of the chassis: a file someone put there is umockdev's.
            std::string node = impl->host_path("/dev/i2c-" + std::to_string(bus));
            return ::access(node.c_str(), F_OK) == 0 ? 0 : VEXA_SIM_NO_NODE;
        }
        std::string host = impl->host_path(it->second->devnode);
        if (host.size() >= size)
            return 0;
        std::memcpy(host_path, host.c_str(), host.size() + 1);
        auto &r = registry();
        uint64_t handle = r.next_handle++;
        r.clients[handle] = Client{impl->serial, bus, it->second->id, ClientState{}};
        return handle;
    } catch (const std::exception &) {
        return 0;
    }
}

long bus_ioctl(uint64_t handle, unsigned long code, unsigned long arg)
{
    return request(handle, Request::Op::ioctl, code,
                   std::span<uint8_t>(reinterpret_cast<uint8_t *>(&arg), sizeof arg));
}

long bus_read(uint64_t handle, void *buf, size_t count)
{
    return request(handle, Request::Op::read, 0,
                   std::span<uint8_t>(static_cast<uint8_t *>(buf), count));
}

long bus_write(uint64_t handle, const void *buf, size_t count)
{
    // Plain writes only read the caller's buffer.
    return request(handle, Request::Op::write, 0,
                   std::span<uint8_t>(static_cast<uint8_t *>(const_cast<void *>(buf)), count));
}

void bus_close(uint64_t handle)
{
    std::lock_guard lock(sim_lock());
    registry().clients.erase(handle);
}

void sysfs_opened(const char *path)
{
    guarded([&]() -> long {
        std::lock_guard lock(sim_lock());
        if (Chassis::Impl *impl = newest())
            impl->live->writer_opened(path);
        return 0;
    });
}

void sysfs_closed(const char *path)
{
    guarded([&]() -> long {
        std::lock_guard lock(sim_lock());
        if (Chassis::Impl *impl = newest())
            impl->live->writer_closed(path);
        return 0;
    });
}

// Only the files of the switch: sysfs and the switch-temperature file.
void file_opened(const char *path, int flags)
{
    std::string_view p(path);
    if (!p.starts_with("/sys/") && p != Chassis::switch_temperature_path)
        return;
    guarded([&]() -> long {
        std::lock_guard lock(sim_lock());
        if (Chassis::Impl *impl = newest()) {
            // A long run keeps its most recent opens.
            constexpr std::size_t limit = 1u << 16;
            if (impl->file_log.size() >= limit)
                impl->file_log.erase(impl->file_log.begin(), impl->file_log.begin() + limit / 2);
            impl->file_log.push_back({std::string(p), (flags & O_ACCMODE) != O_RDONLY});
        }
        return 0;
    });
}

const vexa_sim_hooks hooks = {
    .version = VEXA_SIM_HOOKS_VERSION,
    .bus_open = bus_open,
    .bus_ioctl = bus_ioctl,
    .bus_read = bus_read,
    .bus_write = bus_write,
    .bus_close = bus_close,
    .sysfs_opened = sysfs_opened,
    .sysfs_closed = sysfs_closed,
    .file_opened = file_opened,
};

using InstallFn = void (*)(const vexa_sim_hooks *);

InstallFn preload_install()
{
    return reinterpret_cast<InstallFn>(dlsym(RTLD_DEFAULT, VEXA_SIM_PRELOAD_INSTALL));
}

} // namespace

void attach_in_process(Chassis::Impl &impl)
{
    static const bool installed = [] {
        if (InstallFn install = preload_install()) {
            install(&hooks);
            return true;
        }
        return false;
    }();
    (void)installed;
    std::lock_guard lock(sim_lock());
    registry().chassis.push_back(&impl);
}

void detach_in_process(Chassis::Impl &impl)
{
    std::lock_guard lock(sim_lock());
    auto &list = registry().chassis;
    std::erase(list, &impl);
}

bool Chassis::in_process_available()
{
    return preload_install() != nullptr;
}

Transport Chassis::default_transport()
{
    const char *env = std::getenv("VEXA_SIM_TRANSPORT");
    std::string wanted = env ? env : "";
    if (wanted == "umockdev")
        return Transport::umockdev;
    if (!wanted.empty() && wanted != "in-process")
        throw SimError("VEXA_SIM_TRANSPORT is \"in-process\" or \"umockdev\", not \"" + wanted +
                       "\"");
    return in_process_available() ? Transport::in_process : Transport::umockdev;
}

void Chassis::set_transport(Transport transport)
{
    if (transport == Transport::in_process && !in_process_available())
        throw SimError("the in-process transport needs the simulator's preload library: run the "
                       "program under the build's sim/vexa-sim-wrapper");
    // Both need umockdev's handlers: one to serve, the other for the
    // children forked from this process.
    serve_umockdev_transport();
    std::lock_guard lock(sim_lock());
    impl_->transport = transport;
}

void Chassis::serve_umockdev_transport()
{
    std::vector<BusState *> buses;
    {
        std::lock_guard lock(sim_lock());
        if (impl_->umockdev_served)
            return;
        impl_->umockdev_served = true;
        for (auto &[n, bus] : impl_->buses) {
            (void)n;
            if (bus->handler == nullptr)
                buses.push_back(bus.get());
        }
    }
    for (BusState *bus : buses)
        attach_umockdev(*impl_, *bus);
}

std::vector<Chassis::FileAccess> Chassis::file_accesses() const
{
    std::lock_guard lock(sim_lock());
    return impl_->file_log;
}

void Chassis::clear_file_accesses()
{
    std::lock_guard lock(sim_lock());
    impl_->file_log.clear();
}

Transport Chassis::transport() const
{
    std::lock_guard lock(sim_lock());
    return impl_->transport;
}

} // namespace vexa::sim
