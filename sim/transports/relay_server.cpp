// The relay transport, the launcher's side: programs that chassis-sim runs
// reach the chassis through the simulator's preload library, one frame out
// and one frame back per request on a UNIX socket in the test bed. Each
// connection has a thread of its own; the requests are served by the one
// i2c-dev handler against the caller's memory that the frame carries.
#include "chassis/chassis_impl.hpp"
#include "transports/i2c_dev.hpp"

#include "preload/relay_protocol.h"
#include "preload/relay_spin.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <chrono>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace vexa::sim
{

namespace
{

// Moves the whole buffer with send() or recv(); false when the peer is gone.
template <class Buffer, class Io> bool move_all(Buffer *data, std::size_t size, Io io)
{
    while (size > 0) {
        ssize_t n = io(data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool send_all(int fd, const void *data, std::size_t size)
{
    return move_all(static_cast<const char *>(data), size,
                    [fd](const char *p, std::size_t n) { return ::send(fd, p, n, MSG_NOSIGNAL); });
}

bool recv_all(int fd, void *data, std::size_t size)
{
    return move_all(static_cast<char *>(data), size,
                    [fd](char *p, std::size_t n) { return ::recv(fd, p, n, 0); });
}

struct Region {
    uint64_t address;
    uint32_t flags;
    std::vector<uint8_t> bytes;
};

// The caller's memory as far as the frame carries it.
class FrameMemory : public CallerMemory
{
  public:
    explicit FrameMemory(std::vector<Region> &regions) : regions_(regions) {}
    std::span<uint8_t> resolve(std::span<uint8_t> holder, std::size_t offset,
                               std::size_t size) override
    {
        uint64_t address = 0;
        std::memcpy(&address, holder.data() + offset, sizeof address);
        if (address == 0)
            return {};
        for (auto &r : regions_)
            if (r.address == address && r.bytes.size() >= size)
                return {r.bytes.data(), size};
        return {};
    }

  private:
    std::vector<Region> &regions_;
};

struct RelayClient {
    int bus;
    uint64_t bus_id;
    ClientState state;
};

// Parses the frame after its length word; false when it is malformed.
bool parse(const std::vector<uint8_t> &frame, vexa_relay_request &req, std::vector<Region> &regions)
{
    constexpr std::size_t head = sizeof req - sizeof req.length;
    if (frame.size() < head)
        return false;
    std::memcpy(reinterpret_cast<char *>(&req) + sizeof req.length, frame.data(), head);
    if (req.regions > VEXA_RELAY_MAX_REGIONS)
        return false;
    std::size_t at = head;
    for (uint32_t i = 0; i < req.regions; ++i) {
        vexa_relay_region r;
        if (frame.size() - at < sizeof r)
            return false;
        std::memcpy(&r, frame.data() + at, sizeof r);
        at += sizeof r;
        Region region{r.address, r.flags, std::vector<uint8_t>(r.length, 0)};
        if (r.flags & VEXA_RELAY_IN) {
            if (frame.size() - at < r.length)
                return false;
            std::memcpy(region.bytes.data(), frame.data() + at, r.length);
            at += r.length;
        }
        regions.push_back(std::move(region));
    }
    return at == frame.size();
}

} // namespace

struct RelayServer {
    Chassis::Impl &impl;
    std::string path;
    int listener = -1;
    std::thread acceptor;
    std::mutex m; // guards the connections
    struct Connection {
        int fd;
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::vector<Connection> connections;
    std::atomic<bool> stopping{false};

    explicit RelayServer(Chassis::Impl &i) : impl(i) {}

    // A client closed a /sys file it had written: the store is answered as
    // the driver behind the attribute answers it.
    long store(const std::vector<Region> &regions)
    {
        if (regions.size() != 1)
            return -EINVAL;
        const auto &bytes = regions[0].bytes;
        std::string file(bytes.begin(), bytes.end());
        if (!file.starts_with("/sys/") || file.size() >= PATH_MAX ||
            file.find('\0') != std::string::npos)
            return -EINVAL;
        std::lock_guard lock(sim_lock());
        impl.live->file_changed(file);
        return 0;
    }

    long answer(std::unordered_map<uint64_t, RelayClient> &clients, const vexa_relay_request &req,
                std::vector<Region> &regions, int pid)
    {
        if (req.op == VEXA_RELAY_STORE)
            return store(regions);
        std::lock_guard lock(sim_lock());
        auto bus = impl.buses.find(req.bus);
        auto client = clients.find(req.handle);
        if (client == clients.end() && bus != impl.buses.end())
            client = clients.emplace(req.handle, RelayClient{req.bus, bus->second->id, {}}).first;
        if (bus == impl.buses.end() || client == clients.end() ||
            client->second.bus_id != bus->second->id)
            return -ENODEV;
        FrameMemory memory(regions);
        uint64_t word = req.arg;
        Request r;
        r.memory = &memory;
        r.pid = pid;
        if (req.op == VEXA_RELAY_IOCTL) {
            r.op = Request::Op::ioctl;
            r.code = static_cast<unsigned long>(req.code);
            r.arg = std::span<uint8_t>(reinterpret_cast<uint8_t *>(&word), sizeof word);
        } else if ((req.op == VEXA_RELAY_READ || req.op == VEXA_RELAY_WRITE) &&
                   regions.size() == 1) {
            r.op = req.op == VEXA_RELAY_READ ? Request::Op::read : Request::Op::write;
            r.arg = regions[0].bytes;
        } else {
            return -EINVAL;
        }
        return serve(*bus->second, client->second.state, r);
    }

    // The process at the other end, which the transactions of its requests
    // name: a program opens one connection (its forked children their own).
    static int peer_pid(int fd)
    {
        ucred cred{};
        socklen_t size = sizeof cred;
        return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 ? cred.pid : 0;
    }

    void serve_connection(int fd)
    {
        const int pid = peer_pid(fd);
        std::unordered_map<uint64_t, RelayClient> clients;
        relay_spin wait;
        relay_spin_init(&wait);
        for (;;) {
            uint32_t length = 0;
            if (!next_request(fd, wait, length) || length > VEXA_RELAY_MAX_FRAME)
                break;
            std::vector<uint8_t> frame(length);
            if (!recv_all(fd, frame.data(), frame.size()))
                break;
            vexa_relay_request req{};
            std::vector<Region> regions;
            if (!parse(frame, req, regions))
                break; // out of step: the client starts afresh
            if (req.op == VEXA_RELAY_CLOSE) {
                clients.erase(req.handle);
                continue;
            }
            long result;
            try {
                result = answer(clients, req, regions, pid);
            } catch (const std::exception &) {
                result = -EIO;
            }
            std::vector<uint8_t> reply(sizeof(vexa_relay_reply));
            vexa_relay_reply head{0, 0, result};
            for (const auto &r : regions)
                if (r.flags & VEXA_RELAY_OUT) {
                    reply.insert(reply.end(), r.bytes.begin(), r.bytes.end());
                    head.regions++;
                }
            head.length = static_cast<uint32_t>(reply.size() - sizeof head.length);
            std::memcpy(reply.data(), &head, sizeof head);
            if (!send_all(fd, reply.data(), reply.size()))
                break;
        }
        // The client sees the end; the descriptor is closed when the thread
        // is joined.
        ::shutdown(fd, SHUT_RDWR);
    }

    // Waits for the length word of the next request. A program sends its
    // requests back to back: look for the next one a while before sleeping,
    // which would cost a wake-up per request (relay_spin.h: how long). An
    // idle connection sleeps.
    static bool next_request(int fd, relay_spin &wait, uint32_t &length)
    {
        const uint32_t look = relay_spin_budget(&wait);
        const auto until = std::chrono::steady_clock::now() + std::chrono::nanoseconds(look);
        bool found = false;
        while (look > 0 && std::chrono::steady_clock::now() < until) {
            if (!relay_spin_ready(fd))
                continue;
            ssize_t n = ::recv(fd, &length, sizeof length, MSG_DONTWAIT | MSG_PEEK);
            if (n == static_cast<ssize_t>(sizeof length)) {
                found = true;
                break;
            }
            if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR))
                return false;
        }
        relay_spin_learn(&wait, look, found);
        return recv_all(fd, &length, sizeof length);
    }

    // Joins the threads of connections that have ended; with m held.
    void reap()
    {
        std::erase_if(connections, [](Connection &c) {
            if (!c.done->load())
                return false;
            c.thread.join();
            ::close(c.fd);
            return true;
        });
    }

    void accept_loop()
    {
        while (!stopping.load()) {
            int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd < 0) {
                if (errno == EINTR || errno == ECONNABORTED)
                    continue;
                break;
            }
            std::lock_guard lock(m);
            reap();
            if (stopping.load()) {
                ::close(fd);
                break;
            }
            auto done = std::make_shared<std::atomic<bool>>(false);
            connections.push_back({fd, std::thread([this, fd, done] {
                                       serve_connection(fd);
                                       done->store(true);
                                   }),
                                   done});
        }
    }

    void start()
    {
        path = impl.root + "/vexa-sim-relay.sock";
        sockaddr_un addr{};
        if (path.size() >= sizeof addr.sun_path)
            throw SimError("the relay socket path is too long: " + path);
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.c_str(), path.size() + 1);
        listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (listener < 0)
            throw SimError(std::string("relay socket: ") + std::strerror(errno));
        ::unlink(path.c_str());
        if (::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr) != 0 ||
            ::listen(listener, 64) != 0) {
            int err = errno;
            ::close(listener);
            listener = -1;
            throw SimError("relay socket " + path + ": " + std::strerror(err));
        }
        acceptor = std::thread([this] { accept_loop(); });
    }

    void stop()
    {
        stopping.store(true);
        ::shutdown(listener, SHUT_RDWR);
        if (acceptor.joinable())
            acceptor.join();
        std::lock_guard lock(m);
        for (auto &c : connections)
            ::shutdown(c.fd, SHUT_RDWR);
        for (auto &c : connections) {
            c.thread.join();
            ::close(c.fd);
        }
        connections.clear();
        ::close(listener);
        ::unlink(path.c_str());
    }
};

void RelayDeleter::operator()(RelayServer *relay) const
{
    relay->stop();
    delete relay;
}

std::string Chassis::serve_relay()
{
    if (!impl_->relay) {
        std::unique_ptr<RelayServer, RelayDeleter> relay(new RelayServer(*impl_));
        try {
            relay->start();
        } catch (...) {
            delete relay.release();
            throw;
        }
        impl_->relay = std::move(relay);
    }
    return impl_->relay->path;
}

} // namespace vexa::sim
