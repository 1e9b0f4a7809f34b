// The one owner of file descriptors in the platform libraries: closes the
// descriptor when it goes out of scope. A negative value is no descriptor;
// it is kept as it was given, so that an owner made from the result of an
// open function still tells the caller why the open failed.
#pragma once

#include <unistd.h>

#include <utility>

namespace vexa::internal
{

class unique_fd
{
  public:
    unique_fd() = default;
    explicit unique_fd(int fd) : fd_(fd) {}
    ~unique_fd() { reset(); }
    unique_fd(const unique_fd &) = delete;
    unique_fd &operator=(const unique_fd &) = delete;
    unique_fd(unique_fd &&other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    unique_fd &operator=(unique_fd &&other) noexcept
    {
        if (this != &other)
            reset(std::exchange(other.fd_, -1));
        return *this;
    }

    bool valid() const { return fd_ >= 0; }
    // The descriptor, or the negative value it was made from.
    int get() const { return fd_; }
    // Gives the descriptor up to the caller, who closes it.
    int release() { return std::exchange(fd_, -1); }
    // Closes the descriptor held (if any) and takes the new value.
    void reset(int fd = -1)
    {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = fd;
    }

  private:
    int fd_ = -1;
};

} // namespace vexa::internal
