// A module's upper pages read in the test's own process, where each bus
// transaction can be held against the switch's hardware lock as it
// happens (the chassis serves the bus on the calling thread): the page
// select, the read of the page and the return to page 00h all happen while
// the tool holds the lock, taken once for all of them, and another thread
// finds the lock's mutex held at each page select. Both models, SFF-8636
// (page 03h) and CMIS (pages 01h and 02h); flat memory is never paged, and
// show's read pages nothing.
#include "build_paths.hpp"
#include "driver.hpp"
#include "hardware_lock.hpp"
#include "module_reader.hpp"

#include "sim/images.hpp"
#include "sim/testing.hpp"
#include "vexa/shlock.h"
#include "vexa/status.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <cerrno>
#include <future>

namespace
{

using namespace vexa;

// One transaction at the module's device 0x50, with the lock as the tool's
// thread held it then.
struct Seen {
    sim::Transaction tx;
    bool mutex_held;
    unsigned long times_taken;
    int other_thread_trylock; // at a page select: what another thread's trylock gave
};

struct PagesCase {
    const char *name;
    sim::Model model;
    int port, bus;
    sim::images::ModuleKind kind;
    std::vector<int> selects; // byte 127 written, in order
};

void PrintTo(const PagesCase &c, std::ostream *os)
{
    *os << c.name;
}

const PagesCase pages_cases[] = {
    {"ModelAQsfp", sim::Model::a, 49, 5, sim::images::ModuleKind::qsfp, {3, 0}},
    {"ModelACmis", sim::Model::a, 51, 5, sim::images::ModuleKind::cmis, {1, 2, 0}},
    {"ModelBQsfp", sim::Model::b, 7, 12, sim::images::ModuleKind::qsfp, {3, 0}},
    {"ModelBCmis", sim::Model::b, 20, 13, sim::images::ModuleKind::cmis, {1, 2, 0}},
    {"ModelAFlat", sim::Model::a, 52, 5, sim::images::ModuleKind::qsfp_flat, {}},
    {"ModelBFlatCmis", sim::Model::b, 21, 13, sim::images::ModuleKind::cmis_flat, {}},
};

class ModulePages : public testing::TestWithParam<PagesCase>
{
  protected:
    void SetUp() override
    {
        const PagesCase &c = GetParam();
        chassis = sim::Chassis::make(c.model);
        driver = std::make_unique<host::Driver>(c.model == sim::Model::a
                                                    ? tool_test::build::model_a_library
                                                    : tool_test::build::model_b_library);
        ASSERT_TRUE(driver->loaded()) << driver->error();
        host::set_active_driver(driver.get());
        platform = std::make_unique<tool::Platform>(*driver);
        images = sim::images::module_images(c.kind, {});
        chassis->insert_module(c.port, images);
        // The global lock's record, as every program of ours finds it.
        auto create = driver->function<int (*)(int, shlock_record **, const char *, ...)>(
            "vexa_shlock_create");
        ASSERT_NE(create, nullptr);
        ASSERT_GE(create(static_cast<int>(0xF00DF00D), &global, "vexa-global-lock"), 0);
        chassis->set_transaction_sink([this](const sim::Transaction &t) {
            if (t.address != 0x50 || t.bus != GetParam().bus)
                return;
            int trylock = 0;
            if (t.kind == sim::Kind::byte_data_write && t.reg == 127)
                trylock = std::async(std::launch::async, [this] {
                              const int rv = pthread_mutex_trylock(&global->mutex);
                              if (rv == 0)
                                  pthread_mutex_unlock(&global->mutex);
                              return rv;
                          }).get();
            seen.push_back(
                {t, tool::HardwareLock::mutex_held(), tool::HardwareLock::times_taken(), trylock});
        });
    }
    void TearDown() override
    {
        chassis->set_transaction_sink(nullptr);
        platform.reset();
        host::set_active_driver(nullptr);
        driver.reset();
        chassis.reset();
    }
    std::vector<int> selects() const
    {
        std::vector<int> out;
        for (const Seen &s : seen)
            if (s.tx.kind == sim::Kind::byte_data_write && s.tx.reg == 127)
                out.push_back(s.tx.data.at(0));
        return out;
    }

    std::unique_ptr<sim::Chassis> chassis;
    std::unique_ptr<host::Driver> driver;
    std::unique_ptr<tool::Platform> platform;
    sim::ModuleImages images;
    shlock_record *global = nullptr;
    std::vector<Seen> seen;
};

TEST_P(ModulePages, SelectReadAndReturnInOneHoldOfTheLock)
{
    const PagesCase &c = GetParam();
    const tool::ModuleMemory m = tool::read_module(*platform, c.port, true);
    ASSERT_EQ(m.status, ST_OK);
    EXPECT_TRUE(m.failures.empty());
    EXPECT_EQ(selects(), c.selects);
    // Every upper page the module declares, as the module holds it.
    ASSERT_EQ(m.pages.size(), images.pages.size());
    for (const tool::PageRead &p : m.pages) {
        ASSERT_TRUE(p.upper) << p.why_not;
        EXPECT_EQ(*p.upper, images.pages.at(p.page)) << p.page;
    }
    EXPECT_FALSE(tool::HardwareLock::held()) << "the lock is given back";
    if (c.selects.empty())
        return;
    // From the first page select to the return to page 00h: the mutex held,
    // taken once, and held for another thread at each select.
    size_t first = seen.size(), last = 0;
    for (size_t i = 0; i < seen.size(); ++i)
        if (seen[i].tx.kind == sim::Kind::byte_data_write && seen[i].tx.reg == 127) {
            first = std::min(first, i);
            last = i;
        }
    ASSERT_LT(first, last);
    EXPECT_EQ(seen[last].tx.data, std::vector<uint8_t>{0});
    size_t reads = 0;
    for (size_t i = first; i <= last; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(seen[i].mutex_held);
        EXPECT_EQ(seen[i].times_taken, seen[first].times_taken);
        if (seen[i].tx.reg == 127 && seen[i].tx.kind == sim::Kind::byte_data_write)
            EXPECT_EQ(seen[i].other_thread_trylock, EBUSY);
        else
            reads += seen[i].tx.data.size();
    }
    // Each selected page read whole, all 256 bytes of device 0x50.
    EXPECT_EQ(reads, 256 * (c.selects.size() - 1));
}

// show's read of a module (device 0x50 and an SFP's A2h page) selects no
// page, on paged memory as well.
TEST_P(ModulePages, ShowsReadSelectsNoPage)
{
    const PagesCase &c = GetParam();
    const tool::ModuleMemory m = tool::read_module(*platform, c.port, false);
    ASSERT_EQ(m.status, ST_OK);
    EXPECT_TRUE(selects().empty());
    EXPECT_TRUE(m.pages.empty());
    EXPECT_EQ(m.decode().verdict, optics::Verdict::decoded);
}

// A module of paged memory left on another page (a program ended between
// its select and its return) is returned to page 00h before it is decoded.
class ModuleLeftOnAPage : public ModulePages
{
};

TEST_P(ModuleLeftOnAPage, IsReturnedToPage00hBeforeItIsDecoded)
{
    const PagesCase &c = GetParam();
    auto memory =
        std::dynamic_pointer_cast<sim::ModuleMemory>(chassis->module_device(c.port, 0x50));
    ASSERT_TRUE(memory);
    memory->set(127, static_cast<uint8_t>(c.selects.front()));
    const tool::ModuleMemory m = tool::read_module(*platform, c.port, false);
    ASSERT_EQ(m.status, ST_OK);
    EXPECT_EQ(selects(), std::vector<int>{0});
    EXPECT_EQ(m.lower[127], 0);
    EXPECT_EQ(memory->selected_page(), 0);
    EXPECT_EQ(m.decode().verdict, optics::Verdict::decoded);
    ASSERT_EQ(m.notes.size(), 1u);
}

const auto case_name = [](const auto &p) { return std::string(p.param.name); };
INSTANTIATE_TEST_SUITE_P(Modules, ModulePages, testing::ValuesIn(pages_cases), case_name);
// The paged ones.
INSTANTIATE_TEST_SUITE_P(Modules, ModuleLeftOnAPage,
                         testing::ValuesIn(std::begin(pages_cases), std::begin(pages_cases) + 4),
                         case_name);

} // namespace
