// A platform driver library loaded the way the platform-management core
// loads one (dlopen with RTLD_NOW | RTLD_LOCAL, then symbols looked up by
// name), and what a test needs of the library's own runtime: a buffer
// stream of it, its built-in datatypes. The program links no driver library.
#pragma once

#include "hux/pvs.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <string>

namespace vexa_test
{

class Library
{
  public:
    explicit Library(const std::string &path)
        : path_(path), handle_(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (handle_ == nullptr) {
            const char *why = dlerror();
            error_ = why != nullptr ? why : "unknown dlopen failure";
        }
    }
    ~Library()
    {
        if (handle_ != nullptr)
            dlclose(handle_);
    }
    Library(const Library &) = delete;
    Library &operator=(const Library &) = delete;

    const std::string &path() const { return path_; }
    const std::string &error() const { return error_; }
    bool loaded() const { return handle_ != nullptr; }

    // The address of an exported symbol, or null when the library does not
    // export it.
    void *symbol(const std::string &name) const
    {
        return handle_ != nullptr ? dlsym(handle_, name.c_str()) : nullptr;
    }
    // An exported function; a test failure when the library lacks it.
    template <class F> F fn(const std::string &name) const
    {
        void *s = symbol(name);
        if (s == nullptr)
            ADD_FAILURE() << path_ << " does not export " << name;
        return reinterpret_cast<F>(s);
    }

  private:
    std::string path_;
    std::string error_;
    void *handle_ = nullptr;
};

// A buffer stream of a library's own runtime: what the library printed.
class LibraryStream
{
  public:
    explicit LibraryStream(const Library &lib)
        : create_(lib.fn<hux_pvs *(*)()>("hux_pvs_buffer_create")),
          get_(lib.fn<char *(*)(hux_pvs *)>("hux_pvs_buffer_get")),
          free_(lib.fn<void (*)(void *)>("hux_free")),
          destroy_(lib.fn<void (*)(hux_pvs *)>("hux_pvs_destroy")),
          pvs_(create_ != nullptr ? create_() : nullptr)
    {
    }
    ~LibraryStream()
    {
        if (destroy_ != nullptr)
            destroy_(pvs_);
    }
    LibraryStream(const LibraryStream &) = delete;
    LibraryStream &operator=(const LibraryStream &) = delete;

    hux_pvs *get() const { return pvs_; }
    std::string text() const
    {
        if (get_ == nullptr || free_ == nullptr)
            return {};
        char *joined = get_(pvs_);
        std::string out = joined != nullptr ? joined : "";
        free_(joined);
        return out;
    }

  private:
    hux_pvs *(*create_)();
    char *(*get_)(hux_pvs *);
    void (*free_)(void *);
    void (*destroy_)(hux_pvs *);
    hux_pvs *pvs_;
};

// The library's runtime with its built-in datatypes registered (%{errno},
// %{8bits}) for the life of the object, as the host registers them before
// it uses a loaded driver library and gives them back before unloading it.
class LibraryDatatypes
{
  public:
    explicit LibraryDatatypes(const Library &lib)
        : denit_(lib.fn<void (*)()>("hux_datatypes_denit"))
    {
        if (auto init = lib.fn<void (*)()>("hux_datatypes_init"))
            init();
    }
    ~LibraryDatatypes()
    {
        if (denit_ != nullptr)
            denit_();
    }
    LibraryDatatypes(const LibraryDatatypes &) = delete;
    LibraryDatatypes &operator=(const LibraryDatatypes &) = delete;

  private:
    void (*denit_)();
};

} // namespace vexa_test
