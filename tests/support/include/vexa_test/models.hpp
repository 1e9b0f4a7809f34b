// The models of the tarn family as the tests know them: what the switch
// description says about each model (the test oracle, written from it and
// never from the drivers' tables), each model's driver library loaded the
// way the platform-management core loads one, and the fixtures of the
// tables of cases that run against every model: the code behind them is the
// family's one source compiled with each model's board.
#pragma once

#include "hux/config_table.h"
#include "hux/log.h"
#include "vexa/records.h"
#include "vexa/status.h"

#include "sim/testing.hpp"
#include "vexa_test/bus_lines.hpp"
#include "vexa_test/fields.hpp"
#include "vexa_test/library.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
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

namespace tarn_test
{

using vexa::sim::Model;
using vexa_test::hex2;
using vexa_test::Library;
using vexa_test::LibraryDatatypes;
using vexa_test::LibraryStream;
using vexa_test::operator+;
using vexa_test::text;

// How a model reads a 256-byte EEPROM over I2C: in 32-byte I2C block reads,
// or one byte-data read per byte.
enum class EepromRead { blocks, bytes };

// The facts of a model, written from the switch description.
struct ModelFacts {
    Model model;
    const char *name;     // the model's name in the list of models ("a")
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

// Every model of the family, in the order of the list of models: the
// parameters of the tables of cases.
const std::vector<Model> &models();

// Of the values given for model A and model B, the model's: a model with no
// value of its own is refused (std::logic_error), so that a model added to
// the list cannot run with another model's facts.
template <class T> const T &per_model(Model model, const T &a, const T &b)
{
    if (model == Model::a)
        return a;
    if (model == Model::b)
        return b;
    throw std::logic_error("no facts of this model in the table of cases");
}

// The model's library. The first use loads every model's, so that every test
// of the program runs with the libraries side by side in the process.
const Library &library(Model model);

std::string model_label(const ::testing::TestParamInfo<Model> &info);

// A fresh chassis of the model per test, its library, and its bus traffic.
class ModelTest : public vexa::sim::BothModelsTest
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

// The same for tables of cases that run against every library one case per
// test: the parameter is the model and the case (a row with a `name`).
template <class Row> class ModelCaseTest : public ::testing::TestWithParam<std::tuple<Model, Row>>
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

// Test names of ModelCaseTest: "<row name>_<model>".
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

} // namespace tarn_test
