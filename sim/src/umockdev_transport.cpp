// umockdev's transport: a client that opened /dev/i2c-N through umockdev's
// preload sends each request over a socket to the handler attached to the
// node, which answers on the chassis's main loop. The requests are served by
// the one i2c-dev handler; the caller's memory is fetched through umockdev.
#include "chassis_impl.hpp"
#include "i2c_dev.hpp"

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

// Nothing may unwind through GLib's C frames: a request that the simulator
// cannot serve fails with EIO.
gboolean guarded(UMockdevIoctlClient *client, gpointer user, Request::Op op)
{
    try {
        answer(client, *static_cast<BusState *>(user), op);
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
    auto &bus = *static_cast<BusState *>(user);
    std::lock_guard lock(sim_lock());
    bus.clients[client] = ClientState{};
}

void on_vanished(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    auto &bus = *static_cast<BusState *>(user);
    std::lock_guard lock(sim_lock());
    bus.clients.erase(client);
}

} // namespace

void connect_bus_handlers(BusState &bus)
{
    g_signal_connect(bus.handler, "handle-ioctl", G_CALLBACK(on_ioctl), &bus);
    g_signal_connect(bus.handler, "handle-read", G_CALLBACK(on_read), &bus);
    g_signal_connect(bus.handler, "handle-write", G_CALLBACK(on_write), &bus);
    g_signal_connect(bus.handler, "client-connected", G_CALLBACK(on_connected), &bus);
    g_signal_connect(bus.handler, "client-vanished", G_CALLBACK(on_vanished), &bus);
}

} // namespace vexa::sim
