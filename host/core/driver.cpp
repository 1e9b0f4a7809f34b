#include "driver.hpp"

#include "io/loadable_file.hpp"

namespace vexa::host
{

Driver::Driver(const std::string &path) : path_(path)
{
    // A FIFO or a device would hold dlopen up or feed it: refused first.
    if (error_ = io::not_loadable(path); !error_.empty())
        return;
    // RTLD_NOW: the core functions the library leaves undefined must bind
    // against this process at once, so a missing one shows here.
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char *why = dlerror();
        error_ = why != nullptr ? why : "unknown dlopen failure";
    }
}

Driver::~Driver()
{
    if (handle_ != nullptr) {
        dlclose(handle_);
    }
}

void *Driver::symbol(const char *name) const
{
    if (handle_ == nullptr) {
        return nullptr;
    }
    return dlsym(handle_, name);
}

namespace
{
const Driver *active = nullptr;
}

void set_active_driver(const Driver *driver)
{
    active = driver;
}
const Driver *active_driver()
{
    return active;
}

} // namespace vexa::host
