// The i2c-dev interface of a simulated bus: the requests of /dev/i2c-N
// (I2C_SLAVE, I2C_SLAVE_FORCE, I2C_TENBIT, I2C_PEC, I2C_RETRIES, I2C_TIMEOUT,
// I2C_FUNCS, I2C_SMBUS, I2C_RDWR) and plain read()/write(), checked as the
// Linux driver checks them and turned into transfers on the wire.
#include "transports/i2c_dev.hpp"

#include "chassis/chassis_impl.hpp"
#include "chassis/wire.hpp"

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

// i2c-dev caps one plain transfer, and one message of I2C_RDWR, at 8192 bytes.
constexpr std::size_t max_transfer = 8192;

// The one resolve helper: the caller's `size` bytes that the pointer at
// `offset` of `holder` points to (empty when out of reach).
std::span<uint8_t> resolve(const Request &r, std::span<uint8_t> holder, std::size_t offset,
                           std::size_t size)
{
    // Both CallerMemory implementations copy the pointer out of the holder without a bound check,
    // so it must be shown to lie wholly inside the holder before they are called.
    if (r.memory == nullptr || offset + sizeof(void *) > holder.size())
        return {};
    std::span<uint8_t> view = r.memory->resolve(holder, offset, size);
    // A view that is too short becomes empty and a longer one is trimmed, so callers need to test
    // only empty(). That works because they never ask for zero bytes.
    return view.size() >= size ? view.first(size) : std::span<uint8_t>{};
}

// Copies rather than casts, since the caller's bytes need not be aligned for T. The span must hold
// at least sizeof(T) bytes; this is not checked here.
template <class T> T load(std::span<const uint8_t> bytes)
{
    T value;
    std::memcpy(&value, bytes.data(), sizeof value);
    return value;
}

// For requests whose argument word is the value itself rather than a pointer. Bytes missing from a
// shorter argument stay zero.
unsigned long int_arg(const Request &r)
{
    unsigned long v = 0;
    std::memcpy(&v, r.arg.data(), std::min(sizeof v, r.arg.size()));
    return v;
}

// Maps an SMBus size and direction to the one functionality bit it needs. 0 means the size is
// unknown, which smbus() answers with EINVAL.
unsigned long needed_func(unsigned size, bool read)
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
    // The process calls are listed although smbus() never carries them out: with a bit of their
    // own they end in EOPNOTSUPP instead of EINVAL.
    case I2C_SMBUS_PROC_CALL:
        return I2C_FUNC_SMBUS_PROC_CALL;
    case I2C_SMBUS_BLOCK_PROC_CALL:
        return I2C_FUNC_SMBUS_BLOCK_PROC_CALL;
    default:
        return 0;
    }
}

// Where the bytes read go in the caller's i2c_smbus_data.
enum class Into { nothing, byte, word, block };

// Runs only after a successful transfer. `in` must hold at least one byte for a byte and two for a
// word, and a block must fit in the data behind its count byte.
void deliver(Into into, const std::vector<uint8_t> &in, std::span<uint8_t> data)
{
    switch (into) {
    case Into::nothing:
        break;
    case Into::byte:
        data[0] = in[0];
        break;
    case Into::word: {
        // The first byte on the wire is the low byte of the word.
        uint16_t word = static_cast<uint16_t>(in[0] | (in[1] << 8));
        // Wire bytes 0x34, 0x12 give 0x1234, stored in the host's byte order.
        std::memcpy(data.data(), &word, sizeof word);
        break;
    }
    case Into::block:
        // A block is stored count first: three bytes read fill data[0] with 3 and data[1] to
        // data[3] with the bytes.
        data[0] = static_cast<uint8_t>(in.size());
        std::memcpy(&data[1], in.data(), in.size());
        break;
    }
}

// The order of the checks decides which errno a request with several faults gets: direction and
// size first, then the data pointer, then what the bus supports.
long smbus(BusState &bus, ClientState &client, const Request &r)
{
    std::span<uint8_t> req_bytes = resolve(r, r.arg, 0, sizeof(i2c_smbus_ioctl_data));
    if (req_bytes.empty())
        return -EFAULT;
    auto req = load<i2c_smbus_ioctl_data>(req_bytes);
    if (req.read_write != I2C_SMBUS_READ && req.read_write != I2C_SMBUS_WRITE)
        return -EINVAL;
    bool read = req.read_write == I2C_SMBUS_READ;
    unsigned long need = needed_func(req.size, read);
    if (need == 0)
        return -EINVAL;
    // A quick command has no data, and a byte write carries its byte in `command`, so for these
    // two a null data pointer is accepted.
    bool needs_data = !(req.size == I2C_SMBUS_QUICK || (req.size == I2C_SMBUS_BYTE && !read));
    std::span<uint8_t> data;
    if (needs_data) {
        if (req.data == nullptr)
            return -EINVAL;
        // The holder must be the view `req_bytes`, not the copy `req`. The whole union is asked
        // for whatever the size, so the indexing below stays in bounds.
        data = resolve(r, req_bytes, offsetof(i2c_smbus_ioctl_data, data), sizeof(i2c_smbus_data));
        if (data.empty())
            return -EFAULT;
    }
    if ((bus.funcs & need) == 0 || req.size == I2C_SMBUS_PROC_CALL ||
        req.size == I2C_SMBUS_BLOCK_PROC_CALL)
        return -EOPNOTSUPP;
    if (client.tenbit && (bus.funcs & I2C_FUNC_10BIT_ADDR) == 0)
        return -EOPNOTSUPP;

    Transfer t;
    Into into = Into::nothing;
    std::vector<uint8_t> out;
    int cmd = req.command;
    switch (req.size) {
    case I2C_SMBUS_QUICK:
        t.kind = Kind::quick;
        break;
    case I2C_SMBUS_BYTE:
        t.kind = read ? Kind::byte_read : Kind::byte_write;
        if (read) {
            t.read_len = 1;
            into = Into::byte;
        } else {
            // The command field is the payload here, not a register, so t.reg is left alone.
            out = {static_cast<uint8_t>(cmd)};
        }
        break;
    case I2C_SMBUS_BYTE_DATA:
        t.kind = read ? Kind::byte_data_read : Kind::byte_data_write;
        t.reg = cmd;
        if (read) {
            t.read_len = 1;
            into = Into::byte;
        } else {
            out = {data[0]};
        }
        break;
    case I2C_SMBUS_WORD_DATA:
        t.kind = read ? Kind::word_data_read : Kind::word_data_write;
        t.reg = cmd;
        if (read) {
            t.read_len = 2;
            into = Into::word;
        } else {
            uint16_t word = load<uint16_t>(data);
            // Low byte first, the mirror of deliver(): 0x1234 goes out as 0x34, 0x12.
            out = {static_cast<uint8_t>(word), static_cast<uint8_t>(word >> 8)};
        }
        break;
    case I2C_SMBUS_BLOCK_DATA:
        t.kind = read ? Kind::block_read : Kind::block_write;
        t.reg = cmd;
        if (read) {
            // No read_len is set: in an SMBus block read the device sends the count.
            into = Into::block;
        } else {
            if (data[0] == 0 || data[0] > I2C_SMBUS_BLOCK_MAX)
                return -EINVAL;
            out.assign(&data[1], &data[1] + data[0]);
        }
        break;
    case I2C_SMBUS_I2C_BLOCK_BROKEN:
    case I2C_SMBUS_I2C_BLOCK_DATA: {
        // The broken variant reads 32 bytes whatever the caller put in data[0]; with data[0] = 5
        // the other one reads 5. Writes of both take data[0], and unlike a block write they accept
        // 0.
        std::size_t len =
            read && req.size == I2C_SMBUS_I2C_BLOCK_BROKEN ? I2C_SMBUS_BLOCK_MAX : data[0];
        if (len > I2C_SMBUS_BLOCK_MAX)
            return -EINVAL;
        t.kind = read ? Kind::i2c_block_read : Kind::i2c_block_write;
        t.reg = cmd;
        if (read) {
            t.read_len = len;
            into = Into::block;
        } else {
            out.assign(&data[1], &data[1] + len);
        }
        break;
    }
    default:
        return -EINVAL;
    }
    t.out = out;
    std::vector<uint8_t> in;
    int rc = transact(bus, client, t, in);
    if (rc == 0)
        deliver(into, in, data);
    return rc;
}

// Combined transfers with repeated starts between the messages: the number
// of messages or -errno.
long rdwr(BusState &bus, ClientState &client, const Request &r)
{
    std::span<uint8_t> hdr = resolve(r, r.arg, 0, sizeof(i2c_rdwr_ioctl_data));
    if (hdr.empty())
        return -EFAULT;
    auto rd = load<i2c_rdwr_ioctl_data>(hdr);
    // Bounding nmsgs keeps the size computed below small, and refusing 0 lets an empty view mean
    // only unreachable memory.
    if (rd.nmsgs == 0 || rd.nmsgs > I2C_RDWR_IOCTL_MAX_MSGS || rd.msgs == nullptr)
        return -EINVAL;
    if ((bus.funcs & I2C_FUNC_I2C) == 0)
        return -EOPNOTSUPP;
    std::span<uint8_t> msgs =
        resolve(r, hdr, offsetof(i2c_rdwr_ioctl_data, msgs), rd.nmsgs * sizeof(i2c_msg));
    if (msgs.empty())
        return -EFAULT;
    // Lengths and flags are used from this copy, so bytes read into a caller's buffer cannot
    // change what was checked.
    std::vector<i2c_msg> list(rd.nmsgs);
    std::memcpy(list.data(), msgs.data(), rd.nmsgs * sizeof(i2c_msg));
    std::vector<std::span<uint8_t>> bufs(rd.nmsgs);
    // All messages are checked and their buffers resolved before the first goes out, so a bad last
    // message leaves the bus untouched.
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].len > max_transfer || (list[i].flags & I2C_M_RECV_LEN))
            return -EINVAL;
        if (list[i].len == 0)
            continue;
        bufs[i] = resolve(r, msgs, i * sizeof(i2c_msg) + offsetof(i2c_msg, buf), list[i].len);
        if (bufs[i].empty())
            return -EFAULT;
    }
    for (std::size_t i = 0; i < list.size(); ++i) {
        Transfer t;
        t.address = list[i].addr;
        // Only the last message ends with a stop. For a register write followed by a read, the
        // first has stop false and the second true.
        t.stop = i + 1 == list.size();
        std::vector<uint8_t> in;
        if (list[i].flags & I2C_M_RD) {
            t.kind = Kind::read;
            t.read_len = list[i].len;
        } else {
            t.kind = Kind::write;
            t.out = bufs[i];
        }
        int rc = transact(bus, client, t, in);
        if (rc != 0)
            return rc;
        // Each read is copied back at once, so data from earlier messages stays delivered when a
        // later one fails.
        if (!in.empty())
            std::memcpy(bufs[i].data(), in.data(), in.size());
    }
    return static_cast<long>(rd.nmsgs);
}

long ioctl(BusState &bus, ClientState &client, const Request &r)
{
    switch (r.code) {
    case I2C_SLAVE:
    case I2C_SLAVE_FORCE: {
        unsigned long a = int_arg(r);
        // I2C_TENBIT has to come before a ten-bit address: 0x80 is refused until then, and
        // anything above 0x3FF is refused in both modes.
        if (a > 0x3FF || (!client.tenbit && a > 0x7F))
            return -EINVAL;
        // The busy check is all that separates I2C_SLAVE from I2C_SLAVE_FORCE.
        if (r.code == I2C_SLAVE && bus.busy.count(static_cast<uint16_t>(a)))
            return -EBUSY;
        client.address = static_cast<uint16_t>(a);
        return 0;
    }
    case I2C_TENBIT:
        client.tenbit = int_arg(r) != 0;
        return 0;
    case I2C_PEC:
        client.pec = int_arg(r) != 0;
        return 0;
    case I2C_RETRIES:
    case I2C_TIMEOUT:
        // The values are range-checked but not stored, so they have no effect on later transfers.
        return int_arg(r) > INT_MAX ? -EINVAL : 0;
    case I2C_FUNCS: {
        std::span<uint8_t> out = resolve(r, r.arg, 0, sizeof bus.funcs);
        if (out.empty())
            return -EFAULT;
        std::memcpy(out.data(), &bus.funcs, sizeof bus.funcs);
        return 0;
    }
    case I2C_SMBUS:
        return smbus(bus, client, r);
    case I2C_RDWR:
        return rdwr(bus, client, r);
    default:
        return -ENOTTY;
    }
}

// A plain read() or write(): one I2C message to or from the address set
// with I2C_SLAVE.
long plain(BusState &bus, ClientState &client, const Request &r)
{
    // Plain transfers need an adapter that does I2C messages (i2c_transfer).
    if ((bus.funcs & I2C_FUNC_I2C) == 0)
        return -EOPNOTSUPP;
    // A longer transfer is shortened, not refused as in rdwr(): a write of 10000 bytes sends 8192
    // and returns 8192.
    std::size_t len = std::min(r.arg.size(), max_transfer);
    Transfer t;
    if (r.op == Request::Op::write) {
        t.kind = Kind::write;
        t.out = r.arg.first(len);
    } else {
        t.kind = Kind::read;
        t.read_len = len;
    }
    std::vector<uint8_t> in;
    int rc = transact(bus, client, t, in);
    if (rc != 0)
        return rc;
    if (r.op == Request::Op::read) {
        std::memcpy(r.arg.data(), in.data(), in.size());
        return static_cast<long>(in.size());
    }
    return static_cast<long>(len);
}

} // namespace

long serve(BusState &bus, ClientState &client, const Request &request)
{
    // The transactions of the request are the process's (the simulator
    // lock is held throughout).
    TransactionLog &log = bus.impl->log;
    // The log belongs to the chassis, not to the request, so the pid is set around the call and
    // cleared again; otherwise later transactions would be put down to this process.
    log.origin = request.pid;
    const long result = request.op == Request::Op::ioctl ? ioctl(bus, client, request)
                                                         : plain(bus, client, request);
    log.origin = 0;
    return result;
}

} // namespace vexa::sim
