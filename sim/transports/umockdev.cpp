// umockdev's transport: a client that opened /dev/i2c-N through umockdev's
// preload sends each request over a socket to the handler attached to the
// node, which answers on the chassis's main loop. The requests are served by
// the one i2c-dev handler; the caller's memory is fetched through umockdev.
#include "chassis/chassis_impl.hpp"
#include "transports/i2c_dev.hpp"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <utility>
#include <vector>

namespace vexa::sim
{

namespace
{

// The caller's memory as umockdev fetches it: every view is the data of an
// UMockdevIoctlData, written back to the client when the request completes.
class UmockdevMemory : public CallerMemory
{
  public:
    explicit UmockdevMemory(UMockdevIoctlData *arg) { keep(arg); }
    std::span<uint8_t> argument() const { return views_.front().second; }

    std::span<uint8_t> resolve(std::span<uint8_t> holder, std::size_t offset,
                               std::size_t size) override
    {
        for (const auto &[data, view] : views_) {
            if (view.data() != holder.data())
                continue;
            void *address = nullptr;
            std::memcpy(&address, view.data() + offset, sizeof address);
            if (address == nullptr)
                return {};
            GError *error = nullptr;
            UMockdevIoctlData *resolved = umockdev_ioctl_data_resolve(data, offset, size, &error);
            if (resolved == nullptr) {
                g_clear_error(&error);
                return {};
            }
            return keep(resolved);
        }
        return {};
    }

  private:
    std::span<uint8_t> keep(UMockdevIoctlData *data)
    {
        std::span<uint8_t> view(data->data, data->data_len < 0 ? 0 : std::size_t(data->data_len));
        views_.emplace_back(data, view);
        return view;
    }
    std::vector<std::pair<UMockdevIoctlData *, std::span<uint8_t>>> views_;
};

void answer(UMockdevIoctlClient *client, BusState &bus, Request::Op op)
{
    std::lock_guard lock(sim_lock());
    ClientState &cs = bus.clients[client];
    UmockdevMemory memory(umockdev_ioctl_client_get_arg(client));
    Request request;
    request.op = op;
    request.code = op == Request::Op::ioctl ? umockdev_ioctl_client_get_request(client) : 0;
    request.arg = memory.argument();
    request.memory = &memory;
    long rc = serve(bus, cs, request);
    umockdev_ioctl_client_complete(client, rc >= 0 ? rc : -1, rc >= 0 ? 0 : static_cast<int>(-rc));
}

// What a handler's signals carry: the bus, or null once the chassis has let
// the bus go. umockdev emits some signals (a client connecting or vanishing)
// from a thread of its own that the chassis cannot join, so a callback may
// come after the bus is gone; it finds the link cleared under the simulator
// lock and does nothing. Each connected handler holds a reference to the
// link, which GLib gives back once the handler is disconnected and no
// emission runs it any more; the last one frees the link.
struct BusLink {
    BusState *bus;
    std::atomic<int> refs{0};
};

void release_link(gpointer data, GClosure *)
{
    auto *link = static_cast<BusLink *>(data);
    if (link->refs.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete link;
}

// Nothing may unwind through GLib's C frames: a request that the simulator
// cannot serve fails with EIO.
gboolean guarded(UMockdevIoctlClient *client, gpointer user, Request::Op op)
{
    std::lock_guard lock(sim_lock());
    BusState *bus = static_cast<BusLink *>(user)->bus;
    if (bus == nullptr) {
        umockdev_ioctl_client_complete(client, -1, ENODEV);
        return TRUE;
    }
    try {
        answer(client, *bus, op);
    } catch (const std::exception &e) {
        g_warning("virtual chassis: %s", e.what());
        umockdev_ioctl_client_complete(client, -1, EIO);
    }
    return TRUE;
}

gboolean on_ioctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    return guarded(client, user, Request::Op::ioctl);
}

gboolean on_read(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    return guarded(client, user, Request::Op::read);
}

gboolean on_write(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    return guarded(client, user, Request::Op::write);
}

void on_connected(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    std::lock_guard lock(sim_lock());
    if (BusState *bus = static_cast<BusLink *>(user)->bus)
        bus->clients[client] = ClientState{};
}

void on_vanished(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    std::lock_guard lock(sim_lock());
    if (BusState *bus = static_cast<BusLink *>(user)->bus)
        bus->clients.erase(client);
}

void connect(BusState &bus, BusLink *link, const char *signal, GCallback callback)
{
    link->refs.fetch_add(1, std::memory_order_relaxed);
    g_signal_connect_data(bus.handler, signal, callback, link, release_link, GConnectFlags(0));
}

} // namespace

void connect_bus_handlers(BusState &bus)
{
    auto *link = new BusLink{&bus};
    bus.link = link;
    connect(bus, link, "handle-ioctl", G_CALLBACK(on_ioctl));
    connect(bus, link, "handle-read", G_CALLBACK(on_read));
    connect(bus, link, "handle-write", G_CALLBACK(on_write));
    connect(bus, link, "client-connected", G_CALLBACK(on_connected));
    connect(bus, link, "client-vanished", G_CALLBACK(on_vanished));
}

void disconnect_bus_handlers(BusState &bus)
{
    {
        std::lock_guard lock(sim_lock());
        if (bus.link != nullptr)
            static_cast<BusLink *>(bus.link)->bus = nullptr;
    }
    if (bus.link != nullptr)
        g_signal_handlers_disconnect_by_data(bus.handler, bus.link);
    bus.link = nullptr;
}

} // namespace vexa::sim
