// The start-up of the optical-module signals, one table over every model:
// vexa_sysi_init and vexa_sfpi_init each write their board's CPLD registers
// whole, in a fixed order, and every write is made whatever the others'
// results; shut-down touches nothing. From the switch description: model A
// takes its six QSFP modules out of reset in vexa_sfpi_init (master register
// 0x0D to 0x3F) and writes nothing in vexa_sysi_init; model B writes nothing
// in vexa_sfpi_init and in vexa_sysi_init takes every module out of reset
// (master 0x10, 0x11, slave 6, 7 to 0xFF) and then out of low-power mode
// (master 0x0C, 0x0D, slave 2, 3 to 0x00, the build's default).
#include "vexa_test/models.hpp"

#include "vexa/sfpi.h"
#include "vexa/status.h"

#include <cerrno>

namespace tarn_test
{
namespace
{

struct Write {
    uint16_t cpld;
    uint8_t reg;
    uint8_t value;
};

enum class Init { sysi, sfpi };

struct StartupFacts {
    Model model;
    std::vector<Write> sysi;      // vexa_sysi_init's writes, in order
    std::vector<Write> sfpi;      // vexa_sfpi_init's
    int held_port;                // a module that does not answer while held in reset
    std::vector<int> answering;   // the modules of the default chassis, answering once started
    std::vector<int> reset_ports; // ports whose reset reads 0 once started
    std::vector<int> lp_ports;    // and whose low-power mode reads 0
};

constexpr uint16_t master = 0x32, slave = 0x33;

const StartupFacts &startup_facts(Model m)
{
    static const StartupFacts a = {
        Model::a, {}, {{master, 0x0D, 0x3F}}, 53, {48, 50, 53}, {48, 49, 50, 51, 52, 53}, {}};
    static const StartupFacts b = {Model::b,
                                   {{master, 0x10, 0xFF},
                                    {master, 0x11, 0xFF},
                                    {slave, 0x06, 0xFF},
                                    {slave, 0x07, 0xFF},
                                    {master, 0x0C, 0x00},
                                    {master, 0x0D, 0x00},
                                    {slave, 0x02, 0x00},
                                    {slave, 0x03, 0x00}},
                                   {},
                                   3,
                                   {0, 1, 3, 10, 20, 31},
                                   {0, 15, 16, 31},
                                   {0, 15, 16, 31}};
    return per_model(m, a, b);
}

const std::vector<Write> &writes(Model m, Init init)
{
    return init == Init::sysi ? startup_facts(m).sysi : startup_facts(m).sfpi;
}

class StartupTest : public ModelTest
{
  protected:
    const StartupFacts &startup() const { return startup_facts(GetParam()); }
    vexa::sim::CpldRegisters &cpld(uint16_t address) const
    {
        return chassis->device<vexa::sim::CpldRegisters>(model().cpld_bus, address);
    }
    std::string line(const Write &w) const
    {
        return std::to_string(model().cpld_bus) + "/" + hex2(w.cpld) + " wr " + hex2(w.reg) + " " +
               hex2(w.value);
    }
    std::vector<std::string> lines(const std::vector<Write> &ws) const
    {
        std::vector<std::string> out;
        for (const Write &w : ws)
            out.push_back(line(w));
        return out;
    }
    int run(Init init) const
    {
        return lib().fn<int (*)()>(init == Init::sysi ? "vexa_sysi_init" : "vexa_sfpi_init")();
    }
    // Every register the start-up writes holds the opposite of its value:
    // every module held in reset and in low-power mode.
    void hold_everything()
    {
        for (Init init : {Init::sysi, Init::sfpi})
            for (const Write &w : writes(GetParam(), init))
                cpld(w.cpld).set(w.reg, static_cast<uint8_t>(w.value ^ 0xFF));
        chassis->clear_transactions();
    }
    // Runs each init and checks its writes on the bus and in the registers.
    void start_and_check()
    {
        for (Init init : {Init::sysi, Init::sfpi}) {
            chassis->clear_transactions();
            EXPECT_EQ(run(init), ST_OK);
            EXPECT_EQ(bus_log(), lines(writes(GetParam(), init)));
            for (const Write &w : writes(GetParam(), init))
                EXPECT_EQ(cpld(w.cpld).get(w.reg), w.value)
                    << hex2(w.cpld) << " register " << hex2(w.reg);
        }
    }
    int readb(int port) const
    {
        return lib().fn<int (*)(int, uint8_t, uint8_t)>("vexa_sfpi_dev_readb")(port, 0x50, 0);
    }
};

TEST_P(StartupTest, EachInitWritesItsBoardsRegistersInOrder)
{
    hold_everything();
    EXPECT_LT(readb(startup().held_port), 0) << "held: no answer";
    start_and_check();
    // Every module of the default chassis answers, and reads out of reset
    // and out of low-power mode.
    for (int port : startup().answering)
        EXPECT_EQ(readb(port), 0x11) << "port " << port;
    auto get = lib().fn<int (*)(int, port_control, int *)>("vexa_sfpi_control_get");
    for (int port : startup().reset_ports) {
        int value = -1;
        EXPECT_EQ(get(port, PORT_CONTROL_RESET, &value), ST_OK);
        EXPECT_EQ(value, 0) << "port " << port;
    }
    for (int port : startup().lp_ports) {
        int value = -1;
        EXPECT_EQ(get(port, PORT_CONTROL_LP_MODE, &value), ST_OK);
        EXPECT_EQ(value, 0) << "port " << port;
    }
}

TEST_P(StartupTest, WritesWholeRegistersWhateverTheyHeld)
{
    // A mix of held and running ports, low-power bits here and there: every
    // register is written whole, not modified.
    const uint8_t mixes[] = {0x5A, 0x01, 0x80, 0x3C};
    std::size_t n = 0;
    for (Init init : {Init::sysi, Init::sfpi})
        for (const Write &w : writes(GetParam(), init))
            cpld(w.cpld).set(w.reg, mixes[n++ % 4]);
    start_and_check();
}

// One write fails: the others are made all the same, the failed register
// keeps what it held, and the result is still ST_OK.
TEST_P(StartupTest, AFailedWriteLeavesTheOthersAndTheResultOk)
{
    for (Init init : {Init::sysi, Init::sfpi}) {
        const std::vector<Write> &ws = writes(GetParam(), init);
        for (std::size_t i = 0; i < ws.size(); ++i) {
            SCOPED_TRACE(std::string(init == Init::sysi ? "vexa_sysi_init" : "vexa_sfpi_init") +
                         " write " + std::to_string(i + 1));
            hold_everything();
            unsigned nth = 1; // the write's place among those to its CPLD
            for (std::size_t j = 0; j < i; ++j)
                nth += ws[j].cpld == ws[i].cpld;
            chassis->fail_transaction(model().cpld_bus, ws[i].cpld, nth, EIO);
            EXPECT_EQ(run(init), ST_OK);
            std::vector<std::string> expected = lines(ws);
            expected[i] += " failed";
            EXPECT_EQ(bus_log(), expected);
            for (std::size_t j = 0; j < ws.size(); ++j)
                EXPECT_EQ(cpld(ws[j].cpld).get(ws[j].reg),
                          j == i ? ws[j].value ^ 0xFF : ws[j].value)
                    << hex2(ws[j].cpld) << " register " << hex2(ws[j].reg);
        }
    }
}

TEST_P(StartupTest, SilentOrMissingCpldsStillGiveOk)
{
    chassis->set_not_answering(model().cpld_bus, master);
    chassis->set_not_answering(model().cpld_bus, slave);
    for (Init init : {Init::sysi, Init::sfpi}) {
        chassis->clear_transactions();
        EXPECT_EQ(run(init), ST_OK);
        std::vector<std::string> expected = lines(writes(GetParam(), init));
        for (std::string &l : expected)
            l += " failed";
        EXPECT_EQ(bus_log(), expected);
    }
    chassis->remove_bus(model().cpld_bus);
    chassis->clear_transactions();
    for (Init init : {Init::sysi, Init::sfpi})
        EXPECT_EQ(run(init), ST_OK);
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(StartupTest, ShutDownTouchesNothing)
{
    hold_everything();
    EXPECT_EQ(lib().fn<int (*)()>("vexa_sfpi_denit")(), ST_OK);
    EXPECT_TRUE(bus_log().empty());
    for (Init init : {Init::sysi, Init::sfpi})
        for (const Write &w : writes(GetParam(), init))
            EXPECT_EQ(cpld(w.cpld).get(w.reg), w.value ^ 0xFF);
}

INSTANTIATE_TEST_SUITE_P(Models, StartupTest, ::testing::ValuesIn(models()), model_label);

} // namespace
} // namespace tarn_test
