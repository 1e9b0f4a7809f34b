// The i2c-dev interface of a simulated bus, whichever transport carries the
// requests of /dev/i2c-N to it: one request record, one handler.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace vexa::sim
{

struct BusState;
struct ClientState;

// The memory of the process that made a request, as its transport reaches it.
class CallerMemory
{
  public:
    virtual ~CallerMemory() = default;
    // The `size` bytes at the caller's address that is stored, as a pointer,
    // at `offset` of `holder` (a view this memory gave out, or the argument
    // word of the request). The view may be read and changed; changes reach
    // the caller when the request completes. Empty when the address is null
    // or cannot be reached: the request then fails with EFAULT.
    virtual std::span<uint8_t> resolve(std::span<uint8_t> holder, std::size_t offset,
                                       std::size_t size) = 0;
};

// One request on an open bus node.
struct Request {
    enum class Op { ioctl, read, write };
    Op op = Op::ioctl;
    unsigned long code = 0; // ioctl request number
    std::span<uint8_t> arg; // ioctl: the argument word as passed; read, write: the data
    CallerMemory *memory = nullptr;
    int pid = 0; // the process that made it, 0 when the transport cannot tell
};

// Serves the request of a client of the bus, with the simulator lock held:
// the result (0 or more: 0, the number of messages of I2C_RDWR, the bytes
// moved by read() and write()) or -errno, as the Linux i2c-dev driver answers.
long serve(BusState &bus, ClientState &client, const Request &request);

} // namespace vexa::sim
