// The virtual chassis: umockdev test bed, GLib main loop, the i2c-dev request
// handler of every bus, faults, transaction log and sysfs files.
#include "chassis_impl.hpp"

#include "sim/images.hpp"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

#if defined(__SANITIZE_THREAD__)
// GLib and umockdev synchronise through futexes and their own allocators,
// which the thread sanitizer does not see; their internals are not ours to
// report. Races in this library's own frames are still reported.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libumockdev.so.0\n"
           "race:libglib-2.0.so.0\n"
           "race:libgobject-2.0.so.0\n"
           "race:libumockdev.so.0\n";
}
#endif

namespace vexa::sim
{

namespace
{

constexpr unsigned long default_funcs = I2C_FUNC_I2C | I2C_FUNC_10BIT_ADDR | I2C_FUNC_SMBUS_PEC |
                                        I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE |
                                        I2C_FUNC_SMBUS_BYTE_DATA | I2C_FUNC_SMBUS_WORD_DATA |
                                        I2C_FUNC_SMBUS_BLOCK_DATA | I2C_FUNC_SMBUS_I2C_BLOCK;

// i2c-dev caps one plain transfer at 8192 bytes.
constexpr std::size_t max_transfer = 8192;

bool require_preload = true;

bool in_preload()
{
    if (!require_preload)
        return true;
    const char *preload = std::getenv("LD_PRELOAD");
    return (preload != nullptr && std::strstr(preload, "umockdev-preload") != nullptr) ||
           umockdev_in_mock_environment();
}

// ---- switch-ASIC temperature file in a private mount namespace

constexpr const char *switch_temp_dir = "/var/run/broadcom";
constexpr const char *switch_temp_file = "/var/run/broadcom/temp0";

struct SwitchTempEnv {
    bool ok = false;
    std::string reason;
};

SwitchTempEnv setup_switch_temp()
{
    SwitchTempEnv env;
    if (geteuid() != 0) {
        env.reason = "the switch temperature file /var/run/broadcom/temp0 needs a private "
                     "mount namespace, which needs root";
        return env;
    }
    if (unshare(CLONE_NEWNS) != 0) {
        env.reason = std::string("unshare(CLONE_NEWNS) failed: ") + std::strerror(errno);
        return env;
    }
    if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
        env.reason = std::string("making / private failed: ") + std::strerror(errno);
        return env;
    }
    std::error_code ec;
    fs::create_directories(switch_temp_dir, ec);
    if (mount("tmpfs", switch_temp_dir, "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0755") != 0) {
        env.reason =
            std::string("mounting a tmpfs on /var/run/broadcom failed: ") + std::strerror(errno);
        return env;
    }
    env.ok = true;
    return env;
}

SwitchTempEnv &switch_env()
{
    static SwitchTempEnv env = setup_switch_temp();
    return env;
}

bool is_write_kind(Kind k)
{
    switch (k) {
    case Kind::byte_write:
    case Kind::byte_data_write:
    case Kind::word_data_write:
    case Kind::block_write:
    case Kind::i2c_block_write:
    case Kind::write:
        return true;
    default:
        return false;
    }
}

bool pec_applies(Kind k)
{
    switch (k) {
    case Kind::quick:
    case Kind::i2c_block_read:
    case Kind::i2c_block_write:
    case Kind::read:
    case Kind::write:
        return false;
    default:
        return true;
    }
}

std::shared_ptr<Device> lookup(BusState &bus, uint16_t addr)
{
    if (auto it = bus.devices.find(addr); it != bus.devices.end())
        return it->second;
    for (auto &[a, dev] : bus.devices) {
        (void)a;
        if (auto *mux = dynamic_cast<Mux *>(dev.get()))
            if (auto found = mux->lookup(addr))
                return found;
    }
    if (bus.route)
        return bus.route(addr);
    return nullptr;
}

// One transaction on the wire. `out` carries the bytes after the command
// byte for writes; `received` gets the bytes read.
int transact(BusState &bus, const ClientState &client, Kind kind, int reg,
             const std::vector<uint8_t> &out, std::size_t read_len, std::vector<uint8_t> &received,
             bool stop = true, int address = -1)
{
    Chassis::Impl &impl = *bus.impl;
    uint16_t addr = address >= 0 ? static_cast<uint16_t>(address) : client.address;
    bool pec = client.pec && pec_applies(kind);
    AddressFaults &f = impl.faults[{bus.n, addr}];
    unsigned index = ++f.seen;

    int result = 0;
    bool acked = true;
    std::shared_ptr<Device> dev = f.not_answering ? nullptr : lookup(bus, addr);
    for (const auto &failure : f.failures)
        if (index >= failure.first && index <= failure.last)
            result = -failure.err;

    received.clear();
    if (result == 0 && !dev) {
        result = -ENXIO;
        acked = false;
    }
    if (result == 0) {
        Access access{pec};
        std::vector<uint8_t> msg;
        if (reg >= 0)
            msg.push_back(static_cast<uint8_t>(reg));
        if (kind == Kind::block_write)
            msg.push_back(static_cast<uint8_t>(out.size()));
        if (is_write_kind(kind)) {
            msg.insert(msg.end(), out.begin(), out.end());
            result = dev->write(msg, access);
        } else if (kind == Kind::quick) {
            result = dev->write(msg, access);
        } else {
            if (reg >= 0)
                result = dev->write(msg, access);
            if (result == 0 && kind == Kind::block_read) {
                uint8_t count = 0;
                result = dev->read(std::span<uint8_t>(&count, 1), access);
                int n = f.block_count >= 0 ? f.block_count : count;
                if (result == 0 && (n < 1 || n > I2C_SMBUS_BLOCK_MAX)) {
                    result = -EPROTO;
                } else if (result == 0) {
                    received.resize(static_cast<std::size_t>(n));
                    result = dev->read(received, access);
                }
            } else if (result == 0) {
                received.resize(read_len);
                result = dev->read(received, access);
            }
        }
        if (stop || result != 0)
            dev->stop();
        if (result != 0)
            received.clear();
    }

    Transaction t;
    t.seq = ++impl.seq;
    t.bus = bus.n;
    t.address = addr;
    t.kind = kind;
    t.reg = reg;
    t.data = is_write_kind(kind) ? out : received;
    t.result = result;
    t.pec = pec;
    std::size_t moved =
        is_write_kind(kind) ? out.size() : (result == 0 ? received.size() : read_len);
    unsigned bits = wire_bits(kind, moved, pec, acked);
    t.wire_us_100k = wire_us(bits, 100e3);
    t.wire_us_400k = wire_us(bits, 400e3);
    impl.counters.transactions++;
    if (result != 0)
        impl.counters.failed++;
    impl.counters.wire_us_100k += t.wire_us_100k;
    impl.counters.wire_us_400k += t.wire_us_400k;
    if (impl.sink)
        impl.sink(t);
    impl.log.push_back(std::move(t));
    while (impl.log.size() > impl.log_limit)
        impl.log.pop_front();
    return result;
}

unsigned long needed_func(int size, bool read)
{
    switch (size) {
    case I2C_SMBUS_QUICK:
        return I2C_FUNC_SMBUS_QUICK;
    case I2C_SMBUS_BYTE:
        return read ? I2C_FUNC_SMBUS_READ_BYTE : I2C_FUNC_SMBUS_WRITE_BYTE;
    case I2C_SMBUS_BYTE_DATA:
        return read ? I2C_FUNC_SMBUS_READ_BYTE_DATA : I2C_FUNC_SMBUS_WRITE_BYTE_DATA;
    case I2C_SMBUS_WORD_DATA:
        return read ? I2C_FUNC_SMBUS_READ_WORD_DATA : I2C_FUNC_SMBUS_WRITE_WORD_DATA;
    case I2C_SMBUS_BLOCK_DATA:
        return read ? I2C_FUNC_SMBUS_READ_BLOCK_DATA : I2C_FUNC_SMBUS_WRITE_BLOCK_DATA;
    case I2C_SMBUS_I2C_BLOCK_BROKEN:
    case I2C_SMBUS_I2C_BLOCK_DATA:
        return read ? I2C_FUNC_SMBUS_READ_I2C_BLOCK : I2C_FUNC_SMBUS_WRITE_I2C_BLOCK;
    case I2C_SMBUS_PROC_CALL:
        return I2C_FUNC_SMBUS_PROC_CALL;
    case I2C_SMBUS_BLOCK_PROC_CALL:
        return I2C_FUNC_SMBUS_BLOCK_PROC_CALL;
    default:
        return 0;
    }
}

// The I2C_SMBUS request; returns 0 or -errno.
int smbus_request(BusState &bus, ClientState &client, UMockdevIoctlData *arg)
{
    GError *error = nullptr;
    UMockdevIoctlData *req =
        umockdev_ioctl_data_resolve(arg, 0, sizeof(i2c_smbus_ioctl_data), &error);
    if (!req) {
        g_clear_error(&error);
        return -EFAULT;
    }
    i2c_smbus_ioctl_data r;
    std::memcpy(&r, req->data, sizeof r);
    if (r.read_write != I2C_SMBUS_READ && r.read_write != I2C_SMBUS_WRITE)
        return -EINVAL;
    bool read = r.read_write == I2C_SMBUS_READ;
    unsigned long need = needed_func(static_cast<int>(r.size), read);
    if (need == 0)
        return -EINVAL;
    bool needs_data = !(r.size == I2C_SMBUS_QUICK || (r.size == I2C_SMBUS_BYTE && !read));
    i2c_smbus_data *data = nullptr;
    UMockdevIoctlData *resolved = nullptr;
    if (needs_data) {
        if (r.data == nullptr)
            return -EINVAL;
        resolved = umockdev_ioctl_data_resolve(req, offsetof(i2c_smbus_ioctl_data, data),
                                               sizeof(i2c_smbus_data), &error);
        if (!resolved) {
            g_clear_error(&error);
            return -EFAULT;
        }
        data = reinterpret_cast<i2c_smbus_data *>(resolved->data);
    }
    if ((bus.funcs & need) == 0 || r.size == I2C_SMBUS_PROC_CALL ||
        r.size == I2C_SMBUS_BLOCK_PROC_CALL)
        return -EOPNOTSUPP;
    if (client.tenbit && (bus.funcs & I2C_FUNC_10BIT_ADDR) == 0)
        return -EOPNOTSUPP;

    std::vector<uint8_t> in;
    int cmd = r.command;
    switch (r.size) {
    case I2C_SMBUS_QUICK:
        return transact(bus, client, Kind::quick, -1, {}, 0, in);
    case I2C_SMBUS_BYTE:
        if (read) {
            int rc = transact(bus, client, Kind::byte_read, -1, {}, 1, in);
            if (rc == 0)
                data->byte = in[0];
            return rc;
        }
        return transact(bus, client, Kind::byte_write, -1, {static_cast<uint8_t>(cmd)}, 0, in);
    case I2C_SMBUS_BYTE_DATA:
        if (read) {
            int rc = transact(bus, client, Kind::byte_data_read, cmd, {}, 1, in);
            if (rc == 0)
                data->byte = in[0];
            return rc;
        }
        return transact(bus, client, Kind::byte_data_write, cmd, {data->byte}, 0, in);
    case I2C_SMBUS_WORD_DATA:
        if (read) {
            int rc = transact(bus, client, Kind::word_data_read, cmd, {}, 2, in);
            if (rc == 0)
                data->word = static_cast<uint16_t>(in[0] | (in[1] << 8));
            return rc;
        }
        return transact(bus, client, Kind::word_data_write, cmd,
                        {static_cast<uint8_t>(data->word), static_cast<uint8_t>(data->word >> 8)},
                        0, in);
    case I2C_SMBUS_BLOCK_DATA:
        if (read) {
            int rc = transact(bus, client, Kind::block_read, cmd, {}, 0, in);
            if (rc == 0) {
                data->block[0] = static_cast<uint8_t>(in.size());
                std::memcpy(&data->block[1], in.data(), in.size());
            }
            return rc;
        }
        if (data->block[0] == 0 || data->block[0] > I2C_SMBUS_BLOCK_MAX)
            return -EINVAL;
        return transact(bus, client, Kind::block_write, cmd,
                        std::vector<uint8_t>(&data->block[1], &data->block[1] + data->block[0]), 0,
                        in);
    case I2C_SMBUS_I2C_BLOCK_BROKEN:
    case I2C_SMBUS_I2C_BLOCK_DATA: {
        std::size_t len =
            read && r.size == I2C_SMBUS_I2C_BLOCK_BROKEN ? I2C_SMBUS_BLOCK_MAX : data->block[0];
        if (len > I2C_SMBUS_BLOCK_MAX)
            return -EINVAL;
        if (read) {
            int rc = transact(bus, client, Kind::i2c_block_read, cmd, {}, len, in);
            if (rc == 0) {
                data->block[0] = static_cast<uint8_t>(in.size());
                std::memcpy(&data->block[1], in.data(), in.size());
            }
            return rc;
        }
        return transact(bus, client, Kind::i2c_block_write, cmd,
                        std::vector<uint8_t>(&data->block[1], &data->block[1] + len), 0, in);
    }
    default:
        return -EINVAL;
    }
}

// The I2C_RDWR request: combined transfers with repeated starts between the
// messages. Returns the number of messages or -errno.
int rdwr_request(BusState &bus, ClientState &client, UMockdevIoctlData *arg)
{
    GError *error = nullptr;
    UMockdevIoctlData *req =
        umockdev_ioctl_data_resolve(arg, 0, sizeof(i2c_rdwr_ioctl_data), &error);
    if (!req) {
        g_clear_error(&error);
        return -EFAULT;
    }
    i2c_rdwr_ioctl_data r;
    std::memcpy(&r, req->data, sizeof r);
    if (r.nmsgs == 0 || r.nmsgs > I2C_RDWR_IOCTL_MAX_MSGS || r.msgs == nullptr)
        return -EINVAL;
    if ((bus.funcs & I2C_FUNC_I2C) == 0)
        return -EOPNOTSUPP;
    UMockdevIoctlData *msgs = umockdev_ioctl_data_resolve(req, offsetof(i2c_rdwr_ioctl_data, msgs),
                                                          r.nmsgs * sizeof(i2c_msg), &error);
    if (!msgs) {
        g_clear_error(&error);
        return -EFAULT;
    }
    std::vector<i2c_msg> list(r.nmsgs);
    std::memcpy(list.data(), msgs->data, r.nmsgs * sizeof(i2c_msg));
    std::vector<UMockdevIoctlData *> bufs(r.nmsgs, nullptr);
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].len > max_transfer || (list[i].flags & I2C_M_RECV_LEN))
            return -EINVAL;
        if (list[i].len == 0)
            continue;
        bufs[i] = umockdev_ioctl_data_resolve(msgs, i * sizeof(i2c_msg) + offsetof(i2c_msg, buf),
                                              list[i].len, &error);
        if (!bufs[i]) {
            g_clear_error(&error);
            return -EFAULT;
        }
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        bool last = i + 1 == list.size();
        std::vector<uint8_t> in;
        int rc;
        if (list[i].flags & I2C_M_RD) {
            rc = transact(bus, client, Kind::read, -1, {}, list[i].len, in, last, list[i].addr);
            if (rc == 0 && bufs[i])
                std::memcpy(bufs[i]->data, in.data(), in.size());
        } else {
            std::vector<uint8_t> out;
            if (bufs[i])
                out.assign(bufs[i]->data, bufs[i]->data + list[i].len);
            rc = transact(bus, client, Kind::write, -1, out, 0, in, last, list[i].addr);
        }
        if (rc != 0)
            return rc;
    }
    return static_cast<int>(r.nmsgs);
}

unsigned long int_arg(UMockdevIoctlData *arg)
{
    unsigned long v = 0;
    if (arg && arg->data_len >= static_cast<int>(sizeof v))
        std::memcpy(&v, arg->data, sizeof v);
    return v;
}

gboolean handle_ioctl(UMockdevIoctlClient *client, gpointer user)
{
    auto &bus = *static_cast<BusState *>(user);
    std::lock_guard lock(sim_lock());
    ClientState &cs = bus.clients[client];
    unsigned long request = umockdev_ioctl_client_get_request(client);
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    int rc = 0;
    switch (request) {
    case I2C_SLAVE:
    case I2C_SLAVE_FORCE: {
        unsigned long a = int_arg(arg);
        if (a > 0x3FF || (!cs.tenbit && a > 0x7F)) {
            rc = -EINVAL;
        } else if (request == I2C_SLAVE && bus.busy.count(static_cast<uint16_t>(a))) {
            rc = -EBUSY;
        } else {
            cs.address = static_cast<uint16_t>(a);
        }
        break;
    }
    case I2C_TENBIT:
        cs.tenbit = int_arg(arg) != 0;
        break;
    case I2C_PEC:
        cs.pec = int_arg(arg) != 0;
        break;
    case I2C_RETRIES:
    case I2C_TIMEOUT:
        break;
    case I2C_FUNCS: {
        GError *error = nullptr;
        UMockdevIoctlData *out = umockdev_ioctl_data_resolve(arg, 0, sizeof(unsigned long), &error);
        if (!out) {
            g_clear_error(&error);
            rc = -EFAULT;
        } else {
            std::memcpy(out->data, &bus.funcs, sizeof bus.funcs);
        }
        break;
    }
    case I2C_SMBUS:
        rc = smbus_request(bus, cs, arg);
        break;
    case I2C_RDWR: {
        int n = rdwr_request(bus, cs, arg);
        if (n > 0) {
            umockdev_ioctl_client_complete(client, n, 0);
            return TRUE;
        }
        rc = n;
        break;
    }
    default:
        rc = -ENOTTY;
        break;
    }
    umockdev_ioctl_client_complete(client, rc == 0 ? 0 : -1, rc == 0 ? 0 : -rc);
    return TRUE;
}

gboolean handle_read(UMockdevIoctlClient *client, gpointer user)
{
    auto &bus = *static_cast<BusState *>(user);
    std::lock_guard lock(sim_lock());
    ClientState &cs = bus.clients[client];
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(arg->data_len), max_transfer);
    std::vector<uint8_t> in;
    int rc = transact(bus, cs, Kind::read, -1, {}, len, in);
    if (rc == 0) {
        std::memcpy(arg->data, in.data(), in.size());
        umockdev_ioctl_client_complete(client, static_cast<glong>(in.size()), 0);
    } else {
        umockdev_ioctl_client_complete(client, -1, -rc);
    }
    return TRUE;
}

gboolean handle_write(UMockdevIoctlClient *client, gpointer user)
{
    auto &bus = *static_cast<BusState *>(user);
    std::lock_guard lock(sim_lock());
    ClientState &cs = bus.clients[client];
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(arg->data_len), max_transfer);
    std::vector<uint8_t> out(arg->data, arg->data + len);
    std::vector<uint8_t> in;
    int rc = transact(bus, cs, Kind::write, -1, out, 0, in);
    umockdev_ioctl_client_complete(client, rc == 0 ? static_cast<glong>(len) : -1,
                                   rc == 0 ? 0 : -rc);
    return TRUE;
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

// Nothing may unwind through GLib's C frames: a request that the simulator
// cannot serve fails with EIO, a poll that fails waits for the next tick.
template <class Handler> gboolean guarded(UMockdevIoctlClient *client, gpointer user, Handler h)
{
    try {
        return h(client, user);
    } catch (const std::exception &e) {
        g_warning("virtual chassis: %s", e.what());
        umockdev_ioctl_client_complete(client, -1, EIO);
        return TRUE;
    }
}

gboolean on_ioctl(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    return guarded(client, user, handle_ioctl);
}

gboolean on_read(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    return guarded(client, user, handle_read);
}

gboolean on_write(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    return guarded(client, user, handle_write);
}

gboolean on_timer(gpointer user)
{
    try {
        static_cast<Chassis::Impl *>(user)->poll_live();
    } catch (const std::exception &e) {
        g_warning("virtual chassis: %s", e.what());
    }
    return G_SOURCE_CONTINUE;
}

std::string read_whole(const std::string &host)
{
    std::ifstream in(host, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A sysfs store takes the text up to the first NUL or line end.
bool parse_int(const std::string &text, int &value)
{
    std::string t = text.substr(0, text.find_first_of(std::string("\0\n", 2)));
    if (t.empty())
        return false;
    char *end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    if (end == t.c_str())
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

// ---- Impl helpers

void Chassis::Impl::write_file(const std::string &path, const void *data, std::size_t size)
{
    std::string host = host_path(path);
    std::error_code ec;
    fs::path p(host);
    if (fs::is_directory(p, ec))
        fs::remove_all(p, ec);
    fs::create_directories(p.parent_path(), ec);
    std::string tmp = host + ".sim~";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw SimError("cannot write " + host);
        out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    // Replaced whole, so that a reader never sees half a value.
    if (std::rename(tmp.c_str(), host.c_str()) != 0)
        throw SimError("cannot write " + host);
}

void Chassis::Impl::poll_live()
{
    std::lock_guard lock(sim_lock());
    for (auto &[n, fan] : fans) {
        (void)n;
        std::string target = read_whole(host_path(fan.target));
        int wanted = 0;
        if (target != fan.last_target) {
            fan.last_target = target;
        }
        int rpm;
        if (fan.stopped)
            rpm = 0;
        else if (fan.fixed_rpm >= 0)
            rpm = fan.fixed_rpm;
        else if (parse_int(fan.last_target, wanted))
            rpm = wanted < 0 ? 0 : wanted;
        else
            continue;
        std::string text = std::to_string(rpm) + "\n";
        if (fs::exists(host_path(fan.input)) && !fs::is_directory(host_path(fan.input)) &&
            read_whole(host_path(fan.input)) != text)
            write_file(fan.input, text.data(), text.size());
    }
    if (gpio) {
        for (const char *op : {"export", "unexport"}) {
            std::string path = std::string("/sys/class/gpio/") + op;
            std::string text = read_whole(host_path(path));
            int number = 0;
            if (!parse_int(text, number))
                continue;
            std::string dir = "/sys/class/gpio/gpio" + std::to_string(number);
            if (op[0] == 'e') {
                if (!fs::exists(host_path(dir))) {
                    write_file(dir + "/direction", "in\n", 3);
                    write_file(dir + "/value", "0\n", 2);
                }
            } else {
                std::error_code ec;
                fs::remove_all(host_path(dir), ec);
            }
            write_file(path, "", 0);
        }
    }
}

namespace
{

struct LoopCall {
    std::function<void()> *fn;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

gboolean run_loop_call(gpointer data)
{
    auto *call = static_cast<LoopCall *>(data);
    // The caller filled the call under its mutex: taking it here makes the
    // hand-off through the GLib context visible to the thread sanitizer.
    std::lock_guard lock(call->m);
    (*call->fn)();
    call->done = true;
    call->cv.notify_all();
    return G_SOURCE_REMOVE;
}

} // namespace

void Chassis::Impl::in_loop(std::function<void()> fn)
{
    if (!thread.joinable() || std::this_thread::get_id() == thread.get_id()) {
        g_main_context_push_thread_default(context);
        fn();
        g_main_context_pop_thread_default(context);
        return;
    }
    LoopCall call;
    std::unique_lock lock(call.m);
    call.fn = &fn;
    g_main_context_invoke(context, run_loop_call, &call);
    call.cv.wait(lock, [&] { return call.done; });
}

std::shared_ptr<CpldRegisters> Chassis::Impl::cpld(uint16_t addr) const
{
    auto it = buses.find(layout.cpld_bus);
    if (it == buses.end())
        return nullptr;
    auto d = it->second->devices.find(addr);
    if (d == it->second->devices.end())
        return nullptr;
    return std::dynamic_pointer_cast<CpldRegisters>(d->second);
}

// ---- construction

Chassis::Chassis(Model model) : impl_(std::make_unique<Impl>(model))
{
    if (!in_preload())
        throw SimError("the virtual chassis needs umockdev's preload: run the program under "
                       "umockdev-wrapper");
    impl_->testbed = umockdev_testbed_new();
    gchar *root = umockdev_testbed_get_root_dir(impl_->testbed);
    impl_->root = root;
    g_free(root);
    impl_->context = g_main_context_new();
    impl_->timer = g_timeout_source_new(5);
    g_source_set_callback(impl_->timer, on_timer, impl_.get(), nullptr);
    g_source_attach(impl_->timer, impl_->context);
    Impl *impl = impl_.get();
    impl_->thread = std::thread([impl] {
        // Iterate until told to stop (a quit before the loop had started
        // would otherwise be lost).
        g_main_context_push_thread_default(impl->context);
        while (!impl->stopping.load())
            g_main_context_iteration(impl->context, TRUE);
        g_main_context_pop_thread_default(impl->context);
    });
}

Chassis::~Chassis()
{
    if (impl_->model != Model::bare)
        remove_switch_temperature();
    impl_->stopping.store(true);
    g_main_context_wakeup(impl_->context);
    if (impl_->thread.joinable())
        impl_->thread.join();
    g_source_destroy(impl_->timer);
    g_source_unref(impl_->timer);
    {
        std::lock_guard lock(sim_lock());
        for (auto &[n, bus] : impl_->buses) {
            (void)n;
            GError *error = nullptr;
            umockdev_testbed_detach_ioctl(impl_->testbed, bus->devnode.c_str(), &error);
            g_clear_error(&error);
            g_object_unref(bus->handler);
        }
        impl_->buses.clear();
    }
    g_object_unref(impl_->testbed);
    g_main_context_unref(impl_->context);
}

void Chassis::set_require_preload(bool on)
{
    require_preload = on;
}

std::unique_ptr<Chassis> Chassis::bare()
{
    return std::unique_ptr<Chassis>(new Chassis(Model::bare));
}

std::unique_ptr<Chassis> Chassis::model_a()
{
    switch_env();
    auto c = std::unique_ptr<Chassis>(new Chassis(Model::a));
    build_model_a(*c, *c->impl_);
    return c;
}

std::unique_ptr<Chassis> Chassis::model_b()
{
    switch_env();
    auto c = std::unique_ptr<Chassis>(new Chassis(Model::b));
    build_model_b(*c, *c->impl_);
    return c;
}

std::unique_ptr<Chassis> Chassis::make(Model model)
{
    switch (model) {
    case Model::a:
        return model_a();
    case Model::b:
        return model_b();
    default:
        return bare();
    }
}

Model Chassis::model() const
{
    return impl_->model;
}

std::string Chassis::root() const
{
    return impl_->root;
}

// ---- buses and devices

void Chassis::add_bus(int n)
{
    if (n < 0)
        throw SimError("bad bus number");
    if (has_bus(n))
        return;
    auto bus = std::make_unique<BusState>();
    bus->impl = impl_.get();
    bus->n = n;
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
        std::error_code ec;
        fs::create_directories(impl_->host_path("/dev"), ec);
        std::ofstream node(impl_->host_path(bus->devnode));
        if (!node)
            throw SimError("cannot create " + bus->devnode);
    }
    bus->handler = umockdev_ioctl_base_new();
    g_signal_connect(bus->handler, "handle-ioctl", G_CALLBACK(on_ioctl), bus.get());
    g_signal_connect(bus->handler, "handle-read", G_CALLBACK(on_read), bus.get());
    g_signal_connect(bus->handler, "handle-write", G_CALLBACK(on_write), bus.get());
    g_signal_connect(bus->handler, "client-connected", G_CALLBACK(on_connected), bus.get());
    g_signal_connect(bus->handler, "client-vanished", G_CALLBACK(on_vanished), bus.get());
    // The handler answers in the context that is the thread default when it
    // is attached: attach it from the loop thread.
    bool ok = false;
    std::string msg;
    impl_->in_loop([&] {
        GError *err = nullptr;
        ok =
            umockdev_testbed_attach_ioctl(impl_->testbed, bus->devnode.c_str(), bus->handler, &err);
        if (!ok)
            msg = err ? err->message : "?";
        g_clear_error(&err);
    });
    if (!ok) {
        g_object_unref(bus->handler);
        throw SimError("cannot attach " + bus->devnode + ": " + msg);
    }
    // i2cdetect and friends read the adapter name from here.
    std::string cls = "/sys/class/i2c-dev/" + name + "/name";
    std::string nm = "SMBus I801 adapter " + std::to_string(n) + "\n";
    std::lock_guard lock(sim_lock());
    impl_->write_file(cls, nm.data(), nm.size());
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
        owned = std::move(it->second);
        impl_->buses.erase(it);
    }
    auto &bus = *owned;
    impl_->in_loop([&] {
        GError *err = nullptr;
        umockdev_testbed_detach_ioctl(impl_->testbed, bus.devnode.c_str(), &err);
        g_clear_error(&err);
    });
    std::lock_guard lock(sim_lock());
    umockdev_testbed_remove_device(impl_->testbed, bus.syspath.c_str());
    std::error_code ec;
    fs::remove(impl_->host_path(bus.devnode), ec);
    fs::remove_all(impl_->host_path("/sys/class/i2c-dev/i2c-" + std::to_string(n)), ec);
    g_signal_handlers_disconnect_by_data(bus.handler, &bus);
    g_object_unref(bus.handler);
}

bool Chassis::has_bus(int n) const
{
    std::lock_guard lock(sim_lock());
    return impl_->buses.count(n) != 0;
}

void Chassis::set_bus_functionality(int n, unsigned long funcs)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(n);
    if (it == impl_->buses.end())
        throw SimError("no bus " + std::to_string(n));
    it->second->funcs = funcs;
}

void Chassis::add_device(int bus, uint16_t addr, std::shared_ptr<Device> device)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it == impl_->buses.end())
        throw SimError("no bus " + std::to_string(bus));
    if (addr > 0x3FF || !device)
        throw SimError("bad device");
    it->second->devices[addr] = std::move(device);
}

void Chassis::remove_device(int bus, uint16_t addr)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it != impl_->buses.end())
        it->second->devices.erase(addr);
}

std::shared_ptr<Device> Chassis::find_device(int bus, uint16_t addr) const
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it == impl_->buses.end())
        return nullptr;
    auto d = it->second->devices.find(addr);
    return d == it->second->devices.end() ? nullptr : d->second;
}

void Chassis::set_route(int bus, Route route)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it == impl_->buses.end())
        throw SimError("no bus " + std::to_string(bus));
    it->second->route = std::move(route);
}

// ---- sysfs

namespace
{

void check_path(const std::string &path)
{
    // Only the test bed's own /sys tree, never a path that climbs out of it.
    if (!path.starts_with("/sys/") || path.find("/../") != std::string::npos ||
        path.ends_with("/..") || path.find('\0') != std::string::npos)
        throw SimError("bad sysfs path '" + path + "'");
}

} // namespace

void Chassis::write_sysfs(const std::string &path, std::string_view text)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    impl_->write_file(path, text.data(), text.size());
}

void Chassis::write_sysfs_binary(const std::string &path, const std::vector<uint8_t> &bytes)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    impl_->write_file(path, bytes.data(), bytes.size());
}

void Chassis::remove_sysfs(const std::string &path)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::error_code ec;
    fs::remove_all(impl_->host_path(path), ec);
}

std::optional<std::string> Chassis::read_sysfs(const std::string &path) const
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::string host = impl_->host_path(path);
    std::error_code ec;
    if (!fs::is_regular_file(host, ec))
        return std::nullopt;
    return read_whole(host);
}

void Chassis::set_sysfs_unreadable(const std::string &path)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::error_code ec;
    std::string host = impl_->host_path(path);
    fs::remove_all(host, ec);
    fs::create_directories(host, ec);
}

std::string Chassis::add_dev_mem(std::size_t size)
{
    std::lock_guard lock(sim_lock());
    std::string host = impl_->host_path("/dev/mem");
    std::error_code ec;
    fs::create_directories(fs::path(host).parent_path(), ec);
    {
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        if (!out)
            throw SimError("cannot create " + host);
    }
    fs::resize_file(host, size, ec);
    if (ec)
        throw SimError("cannot size " + host + ": " + ec.message());
    return host;
}

void Chassis::settle()
{
    impl_->poll_live();
}

// ---- log

std::vector<Transaction> Chassis::transactions() const
{
    std::lock_guard lock(sim_lock());
    return std::vector<Transaction>(impl_->log.begin(), impl_->log.end());
}

void Chassis::set_log_limit(std::size_t limit)
{
    std::lock_guard lock(sim_lock());
    impl_->log_limit = limit;
    while (impl_->log.size() > limit)
        impl_->log.pop_front();
}

std::vector<Transaction> Chassis::transactions(int bus, uint16_t addr) const
{
    std::lock_guard lock(sim_lock());
    std::vector<Transaction> out;
    for (const auto &t : impl_->log)
        if (t.bus == bus && t.address == addr)
            out.push_back(t);
    return out;
}

void Chassis::clear_transactions()
{
    std::lock_guard lock(sim_lock());
    impl_->log.clear();
}

Counters Chassis::counters() const
{
    std::lock_guard lock(sim_lock());
    return impl_->counters;
}

void Chassis::set_transaction_sink(std::function<void(const Transaction &)> sink)
{
    std::lock_guard lock(sim_lock());
    impl_->sink = std::move(sink);
}

// ---- faults

void Chassis::set_not_answering(int bus, uint16_t addr, bool on)
{
    std::lock_guard lock(sim_lock());
    impl_->faults[{bus, addr}].not_answering = on;
}

void Chassis::fail_transaction(int bus, uint16_t addr, unsigned k, int err, unsigned count)
{
    if (k == 0 || count == 0 || err <= 0)
        throw SimError("fail_transaction: k and count from 1, a positive errno");
    std::lock_guard lock(sim_lock());
    auto &f = impl_->faults[{bus, addr}];
    unsigned first = f.seen + k;
    // A count that runs past the counter's range means "from then on".
    unsigned last = count - 1 > UINT_MAX - first ? UINT_MAX : first + (count - 1);
    f.failures.push_back({first, last, err});
}

void Chassis::set_block_count(int bus, uint16_t addr, int count)
{
    std::lock_guard lock(sim_lock());
    impl_->faults[{bus, addr}].block_count = count;
}

void Chassis::set_address_busy(int bus, uint16_t addr, bool busy)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it == impl_->buses.end())
        throw SimError("no bus " + std::to_string(bus));
    if (busy)
        it->second->busy.insert(addr);
    else
        it->second->busy.erase(addr);
}

void Chassis::clear_faults()
{
    std::lock_guard lock(sim_lock());
    for (auto &[key, f] : impl_->faults) {
        (void)key;
        f.not_answering = false;
        f.block_count = -1;
        f.failures.clear();
    }
    // Units keep their state: a removed power supply stays silent.
    for (auto &[psu, state] : impl_->psu_state)
        if (state == UnitState::removed)
            set_psu(psu, state);
}

// ---- switch temperature

bool Chassis::switch_temperature_available()
{
    return switch_env().ok;
}

std::string Chassis::switch_temperature_unavailable_reason()
{
    return switch_env().reason;
}

void Chassis::set_switch_temperature(int millidegrees)
{
    if (!switch_env().ok)
        throw SimError(switch_env().reason);
    std::string text = std::to_string(millidegrees) + "\n";
    std::string tmp = std::string(switch_temp_file) + ".sim~";
    {
        std::ofstream out(tmp, std::ios::trunc);
        out << text;
    }
    std::rename(tmp.c_str(), switch_temp_file);
}

void Chassis::remove_switch_temperature()
{
    if (switch_env().ok)
        ::unlink(switch_temp_file);
}

} // namespace vexa::sim
