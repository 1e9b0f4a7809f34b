// Both platform driver libraries loaded into one process the way the
// platform-management core loads one (dlopen with RTLD_NOW | RTLD_LOCAL,
// then symbols looked up by name), and what the switch description says
// about each model, for the tables of cases that run against both: the code
// behind them is the same source compiled with each model's tables.
#pragma once

#include "hux/config.h"
#include "hux/log.h"
#include "hux/pvs.h"
#include "vexa/records.h"
#include "vexa/status.h"

#include "sim/testing.hpp"
#include "vexa_test/bus_lines.hpp"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>

#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace vexa::sim
{
// Test names and messages show the model by name.
inline void PrintTo(Model model, std::ostream *os)
{
    *os << (model == Model::a ? "model A" : model == Model::b ? "model B" : "bare chassis");
}
} // namespace vexa::sim

namespace two_models
{

using vexa::sim::Model;
using vexa_test::hex2;
using vexa_test::operator+;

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

// How a model reads a 256-byte EEPROM over I2C: in 32-byte I2C block reads,
// or one byte-data read per byte.
enum class EepromRead { blocks, bytes };

// The facts of a model, written from the switch description.
struct ModelFacts {
    Model model;
    const char *label;    // test-name suffix
    const char *platform; // vexa_sysi_platform_get
    const char *module;   // module, log and configuration-table name
    int cpld_bus;
    int ports;
    std::vector<std::pair<std::string, std::string>> config; // in table order
    std::vector<oid> objects;                                // vexa_sysi_oids_get
    EepromRead eeprom_read; // the system IDPROM and the supplies' FRU EEPROMs
    int psu_bus;            // the supplies' FRU EEPROMs (1: 0x51, 2: 0x50) and PMBus (0x59, 0x58)
    const char *i2c_prefix; // of the sysfs names of the fan controllers and tray FRUs ("3-")
    int slave_revision_reg; // the slave CPLD's BOARD_REVISION
};

// The lines of reading a whole 256-byte EEPROM the way the model reads one.
std::vector<std::string> eeprom_reads(const ModelFacts &model, int bus, int address);

const ModelFacts &facts(Model model);

// The model's library. The first use loads both, so that every test of this
// program runs with the two libraries side by side in the process.
const Library &library(Model model);

std::string model_label(const ::testing::TestParamInfo<Model> &info);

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

// A fresh chassis of the model per test, its library, and its bus traffic.
class TwoModelsTest : public vexa::sim::BothModelsTest
{
  protected:
    void SetUp() override
    {
        vexa::sim::BothModelsTest::SetUp();
        ASSERT_TRUE(lib().loaded()) << lib().error();
        chassis->clear_transactions();
    }
    const Library &lib() const { return library(GetParam()); }
    const ModelFacts &model() const { return facts(GetParam()); }
    std::vector<std::string> bus_log() const
    {
        return vexa_test::bus_lines(chassis->transactions());
    }
};

// The same for tables of cases that run against both libraries one case per
// test: the parameter is the model and the case (a row with a `name`).
template <class Row>
class TwoModelsCaseTest : public ::testing::TestWithParam<std::tuple<Model, Row>>
{
  protected:
    void SetUp() override
    {
        chassis = vexa::sim::Chassis::make(std::get<0>(this->GetParam()));
        ASSERT_TRUE(lib().loaded()) << lib().error();
        chassis->clear_transactions();
    }
    void TearDown() override { chassis.reset(); }
    Model model_id() const { return std::get<0>(this->GetParam()); }
    const Row &row() const { return std::get<1>(this->GetParam()); }
    const Library &lib() const { return library(model_id()); }
    const ModelFacts &model() const { return facts(model_id()); }
    std::vector<std::string> bus_log() const
    {
        return vexa_test::bus_lines(chassis->transactions());
    }
    std::unique_ptr<vexa::sim::Chassis> chassis;
};

// Test names of TwoModelsCaseTest: "<row name>_<model>".
struct ModelCaseName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<std::tuple<Model, Row>> &info) const
    {
        return std::string(std::get<1>(info.param).name) + "_" +
               facts(std::get<0>(info.param)).label;
    }
};

// The ways a read of the master CPLD fails: each leaves a different
// negative status (ST_I2C_FAILED from a failed transfer or an address that
// does not answer, ST_MISSING without the bus).
struct MasterCpldFault {
    const char *what;
    void (*fault)(vexa::sim::Chassis &);
};

inline const std::vector<MasterCpldFault> &master_cpld_faults()
{
    static const std::vector<MasterCpldFault> faults = {
        {"transfer fails",
         [](vexa::sim::Chassis &c) { c.fail_transaction(c.cpld_bus(), 0x32, 1, EIO, UINT32_MAX); }},
        {"CPLD not answering",
         [](vexa::sim::Chassis &c) { c.set_not_answering(c.cpld_bus(), 0x32); }},
        {"bus missing", [](vexa::sim::Chassis &c) { c.remove_bus(c.cpld_bus()); }},
    };
    return faults;
}

// Object identifiers: type 2 thermal sensor, 3 fan, 4 power supply, 5 LED.
constexpr oid thermal_oid(int n)
{
    return 0x02000000u | static_cast<oid>(n);
}
constexpr oid fan_oid(int n)
{
    return 0x03000000u | static_cast<oid>(n);
}
constexpr oid psu_oid(int n)
{
    return 0x04000000u | static_cast<oid>(n);
}
constexpr oid led_oid(int n)
{
    return 0x05000000u | static_cast<oid>(n);
}

// The text of a NUL-terminated record field.
template <std::size_t N> std::string text(const char (&field)[N])
{
    return std::string(field, strnlen(field, N));
}

// The "[module] " tag every message of the model's module starts with.
inline std::string tag(const ModelFacts &model)
{
    return std::string("[") + model.module + "] ";
}

// The library's module log object.
inline hux_log *module_log(const Library &lib, const ModelFacts &model)
{
    return static_cast<hux_log *>(lib.symbol(std::string("__hux_log_") + model.module + "__"));
}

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

} // namespace two_models
