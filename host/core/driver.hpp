// A platform driver library loaded the way the platform-management core
// loads it: dlopen, then symbols looked up by name.
#pragma once

#include <dlfcn.h>

#include <string>

namespace vexa::host
{

class Driver
{
  public:
    explicit Driver(const std::string &path);
    ~Driver();
    Driver(const Driver &) = delete;
    Driver &operator=(const Driver &) = delete;

    bool loaded() const { return handle_ != nullptr; }
    const std::string &error() const { return error_; }
    const std::string &path() const { return path_; }

    // The address of an exported symbol, or nullptr when the library does
    // not export it.
    void *symbol(const char *name) const;

    template <typename F> F function(const char *name) const
    {
        return reinterpret_cast<F>(symbol(name));
    }

  private:
    std::string path_;
    std::string error_;
    void *handle_ = nullptr;
};

// The driver that the core functions forward to; set by the program that
// loaded it.
void set_active_driver(const Driver *driver);
const Driver *active_driver();

} // namespace vexa::host
