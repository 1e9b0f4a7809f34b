// The i2c-dev interface of a simulated bus: the requests of /dev/i2c-N
// (I2C_SLAVE, I2C_SLAVE_FORCE, I2C_TENBIT, I2C_PEC, I2C_FUNCS, I2C_SMBUS,
// I2C_RDWR) and plain read()/write(), turned into I2C messages for the device
// models, with the error numbers of the Linux driver, the faults and the
// transaction log.
#include "chassis_impl.hpp"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>

namespace vexa::sim
{

namespace
{

// i2c-dev caps one plain transfer at 8192 bytes.
constexpr std::size_t max_transfer = 8192;

// Splits kinds by the direction of the payload. transact() uses the answer three times: to append
// `out` to the message, to log `out` instead of the received bytes, and to count the bytes for the
// wire time. Kind::quick falls under false because it moves no data; transact() has its own branch
// for it.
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

// A client's PEC setting stays on across requests; this drops it for the kinds that carry no
// checksum byte, namely quick commands, I2C block transfers and raw messages. A kind added later
// gets PEC unless it is listed here.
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

// Searches in a fixed order: devices directly on the bus, then those behind a mux, then the bus's
// own route. A device on the bus itself therefore hides one at the same address behind a mux. A
// null result is what transact() turns into an unacknowledged address.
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
    // The caller must hold sim_lock(): the fault counters, the statistics and the log are changed
    // here without further locking. A `reg` of -1 means that no command byte is sent, and an
    // `address` of -1 means the one the client chose with I2C_SLAVE. The result is 0 or -errno.
    Chassis::Impl &impl = *bus.impl;
    uint16_t addr = address >= 0 ? static_cast<uint16_t>(address) : client.address;
    bool pec = client.pec && pec_applies(kind);
    // The entry is created on first use, so transactions to an address are counted even before a
    // fault is set there. The count is shared by all clients of the bus.
    AddressFaults &f = impl.faults[{bus.n, addr}];
    // Counting before the comparison makes the first transaction number 1, which fits the ranges
    // that fail_transaction() stores. With 4 seen, k = 2 and count = 3 give first = 6 and last =
    // 8: the next transaction (5) passes and the three after it fail.
    unsigned index = ++f.seen;

    int result = 0;
    bool acked = true;
    std::shared_ptr<Device> dev = f.not_answering ? nullptr : lookup(bus, addr);
    // There is no early exit, so when ranges overlap the failure added last decides the error. An
    // injected error also comes before a missing device: the -ENXIO below is set only while the
    // result is still 0.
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
        // An SMBus block write sends its length after the command byte, an I2C block write does
        // not. Command 0x20 with the bytes AA BB goes out as 20 02 AA BB for the first and as 20
        // AA BB for the second.
        if (kind == Kind::block_write)
            msg.push_back(static_cast<uint8_t>(out.size()));
        if (is_write_kind(kind)) {
            msg.insert(msg.end(), out.begin(), out.end());
            result = dev->write(msg, access);
        } else if (kind == Kind::quick) {
            result = dev->write(msg, access);
        } else {
            // The command byte goes out as a write and the read follows without a stop() between
            // them, as after a repeated start. If the device refuses the command, no read takes
            // place.
            if (reg >= 0)
                result = dev->write(msg, access);
            if (result == 0 && kind == Kind::block_read) {
                uint8_t count = 0;
                result = dev->read(std::span<uint8_t>(&count, 1), access);
                // A negative block_count means that no fault is set and the device's own count
                // holds. With an override of 3, a device that announces 5 bytes is read for 3; an
                // override of 0 or 33 fails with -EPROTO, like a device that announces such a
                // count.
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
        // rdwr_request() passes stop = false for all but its last message, which keeps a combined
        // transfer open. An error from the device ends the transfer at once, because no further
        // message will follow.
        if (stop || result != 0)
            dev->stop();
        // Bytes read before an error are dropped, so neither the caller nor the log sees part of a
        // transfer.
        if (result != 0)
            received.clear();
    }

    // Failed transactions are recorded too, including those that no device answered. The data
    // leaves out the command byte, which is in `reg`.
    Transaction t;
    t.seq = ++impl.seq;
    t.bus = bus.n;
    t.address = addr;
    t.kind = kind;
    t.reg = reg;
    t.data = is_write_kind(kind) ? out : received;
    t.result = result;
    t.pec = pec;
    // A failed read has nothing in `received`, so its wire time is reckoned from the length asked
    // for: a failed word read counts 2 bytes. A block read passes a length of 0, as its size is
    // known only from the device.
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
    // The sink must run before the record is moved into the log. It is called with the simulator's
    // lock held, and it gets each transaction even when log_limit is 0 and the loop below empties
    // the log again.
    if (impl.sink)
        impl.sink(t);
    impl.log.push_back(std::move(t));
    while (impl.log.size() > impl.log_limit)
        impl.log.pop_front();
    return result;
}

// Gives the adapter capability that a request size needs in the given direction. 0 marks an
// unknown size, which smbus_request() answers with -EINVAL. The process calls are listed so that
// they count as known sizes and get -EOPNOTSUPP instead.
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
    // The argument is a pointer into the command's memory. Resolving it gives a local copy, and
    // what is written to such a copy goes back to the command when the request is completed.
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
    // A quick command has no data, and a byte write carries its byte in the command field, so both
    // may come with a null data pointer. The other sizes need the union, for reading or for
    // writing.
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
    // This comes after the argument checks, so a malformed request gets -EINVAL or -EFAULT even on
    // a bus that lacks the function. Process calls are refused whatever the bus claims. Requests
    // turned away up to here never reach transact(), so they are not logged and do not advance the
    // fault counter.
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
            // SMBus words travel low byte first: the bytes 34 12 become 0x1234. The write below
            // splits the word in the same order.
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
                // transact() has limited the block to 1 to 32 bytes, so it fits behind the length
                // in block[0].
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
        // The caller puts the wanted length in block[0] even for a read. The older request size
        // has no such length for reads and always asks for 32 bytes.
        std::size_t len =
            read && r.size == I2C_SMBUS_I2C_BLOCK_BROKEN ? I2C_SMBUS_BLOCK_MAX : data->block[0];
        // Checked before the copies below, which would otherwise run past the end of the union.
        // Unlike an SMBus block write, a length of 0 is let through.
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
    // All messages are checked and all buffers resolved before the first one is sent, so a bad
    // message leaves the bus untouched. A message of length 0 keeps a null buffer and is still
    // sent, as an address without data.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].len > max_transfer || (list[i].flags & I2C_M_RECV_LEN))
            return -EINVAL;
        if (list[i].len == 0)
            continue;
        // The offset is that of the buffer pointer inside the i-th message. With 64-bit pointers a
        // message takes 16 bytes and its pointer lies at 8, so message 2 has it at 2 * 16 + 8 =
        // 40.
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
            // The address comes from the message, not from I2C_SLAVE. Each message is a
            // transaction of its own for the log and the faults: in a register read made of a
            // write and a read to one address, a failure set for k = 2 hits the read.
            rc = transact(bus, client, Kind::read, -1, {}, list[i].len, in, last, list[i].addr);
            if (rc == 0 && bufs[i])
                std::memcpy(bufs[i]->data, in.data(), in.size());
        } else {
            std::vector<uint8_t> out;
            if (bufs[i])
                out.assign(bufs[i]->data, bufs[i]->data + list[i].len);
            rc = transact(bus, client, Kind::write, -1, out, 0, in, last, list[i].addr);
        }
        // Messages already sent keep their effect; the caller learns only the error, not how many
        // went through.
        if (rc != 0)
            return rc;
    }
    return static_cast<int>(r.nmsgs);
}

// For requests that pass a plain number, the argument holds the value itself and not a pointer to
// it. An absent or too short argument reads as 0.
unsigned long int_arg(UMockdevIoctlData *arg)
{
    unsigned long v = 0;
    if (arg && arg->data_len >= static_cast<int>(sizeof v))
        std::memcpy(&v, arg->data, sizeof v);
    return v;
}

// The lock is held for the whole request, so another client cannot slip a transaction between the
// messages of an I2C_RDWR. Each path completes the request exactly once, with a result and a
// positive errno.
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
        // Addresses above 0x7F need I2C_TENBIT first: 0x150 is refused before it and accepted
        // after. A refused address leaves the earlier one in force. Whether a device is there
        // shows only at the first transfer.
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
        // The value is checked for range but not stored: retries and timeouts do not change how a
        // transaction runs here.
        if (int_arg(arg) > INT_MAX)
            rc = -EINVAL;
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
        // Success is at least 1, since an empty list was refused, and the caller must get that
        // number of messages. The common ending below would report 0.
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

// A plain read() or write() on the node: one I2C message to or from the
// address set with I2C_SLAVE, at most max_transfer bytes.
gboolean plain_transfer(UMockdevIoctlClient *client, gpointer user, Kind kind)
{
    auto &bus = *static_cast<BusState *>(user);
    std::lock_guard lock(sim_lock());
    // Plain transfers need an adapter that does I2C messages (i2c_transfer).
    if ((bus.funcs & I2C_FUNC_I2C) == 0) {
        umockdev_ioctl_client_complete(client, -1, EOPNOTSUPP);
        return TRUE;
    }
    ClientState &cs = bus.clients[client];
    UMockdevIoctlData *arg = umockdev_ioctl_client_get_arg(client);
    // A longer request is cut, not refused: a write of 10000 bytes sends 8192 and reports 8192,
    // and the caller has to send the rest.
    std::size_t len = std::min<std::size_t>(static_cast<std::size_t>(arg->data_len), max_transfer);
    std::vector<uint8_t> out;
    if (kind == Kind::write)
        out.assign(arg->data, arg->data + len);
    std::vector<uint8_t> in;
    int rc = transact(bus, cs, kind, -1, out, kind == Kind::read ? len : 0, in);
    if (rc != 0) {
        umockdev_ioctl_client_complete(client, -1, -rc);
        return TRUE;
    }
    if (kind == Kind::read) {
        std::memcpy(arg->data, in.data(), in.size());
        umockdev_ioctl_client_complete(client, static_cast<glong>(in.size()), 0);
    } else {
        umockdev_ioctl_client_complete(client, static_cast<glong>(len), 0);
    }
    return TRUE;
}

gboolean handle_read(UMockdevIoctlClient *client, gpointer user)
{
    return plain_transfer(client, user, Kind::read);
}

gboolean handle_write(UMockdevIoctlClient *client, gpointer user)
{
    return plain_transfer(client, user, Kind::write);
}

// Assigning a fresh state, rather than keeping a present one, makes each open start without the
// address, PEC or ten-bit setting of an earlier client.
void on_connected(UMockdevIoctlBase *, UMockdevIoctlClient *client, gpointer user)
{
    auto &bus = *static_cast<BusState *>(user);
    std::lock_guard lock(sim_lock());
    bus.clients[client] = ClientState{};
}

// The key is the client's pointer, which may be used again for a later client, so the entry has to
// go with its owner.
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
        // Unwinding has already released the handler's lock. The request still has to be
        // completed, or the command would stay blocked in its call.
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

} // namespace

// The handler must exist before this is called. The signals keep a bare pointer to the bus, so the
// bus must stay at its address for as long as the handler can emit them.
void connect_bus_handlers(BusState &bus)
{
    g_signal_connect(bus.handler, "handle-ioctl", G_CALLBACK(on_ioctl), &bus);
    g_signal_connect(bus.handler, "handle-read", G_CALLBACK(on_read), &bus);
    g_signal_connect(bus.handler, "handle-write", G_CALLBACK(on_write), &bus);
    g_signal_connect(bus.handler, "client-connected", G_CALLBACK(on_connected), &bus);
    g_signal_connect(bus.handler, "client-vanished", G_CALLBACK(on_vanished), &bus);
}

} // namespace vexa::sim
