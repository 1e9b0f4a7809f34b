// Both driver libraries in one process, loaded with RTLD_LOCAL as the core
// loads one: each keeps to its own code and its own runtime. The chassis is
// model B's with a model-A master CPLD added on bus 2, so that a call that
// strayed into the other library would show on the other bus.
#include "vexa_test/models.hpp"

#include "hux/log.h"
#include "vexa/status.h"

#include <dlfcn.h>

namespace tarn_test
{
namespace
{

class IsolationTest : public vexa::sim::ModelBTest
{
  protected:
    void SetUp() override
    {
        vexa::sim::ModelBTest::SetUp();
        ASSERT_TRUE(a().loaded()) << a().error();
        ASSERT_TRUE(b().loaded()) << b().error();
        a_master = std::make_shared<vexa::sim::CpldRegisters>("model A master", 256);
        a_master->set(0x01, 0x47);
        a_master->set(0x0C, 0xFB); // QSFP 50 present
        chassis->add_device(2, 0x32, a_master);
        chassis->clear_transactions();
    }
    const Library &a() const { return library(Model::a); }
    const Library &b() const { return library(Model::b); }
    std::vector<std::string> bus_log() const
    {
        return vexa_test::bus_lines(chassis->transactions());
    }

    std::shared_ptr<vexa::sim::CpldRegisters> a_master;
};

std::string defining_file(void *address)
{
    Dl_info info{};
    if (address == nullptr || dladdr(address, &info) == 0 || info.dli_fname == nullptr)
        return {};
    return info.dli_fname;
}

TEST_F(IsolationTest, EachLibraryAnswersWithItsOwnIdentity)
{
    auto a_name = a().fn<const char *(*)()>("vexa_sysi_platform_get");
    auto b_name = b().fn<const char *(*)()>("vexa_sysi_platform_get");
    ASSERT_TRUE(a_name && b_name);
    EXPECT_STREQ(a_name(), "x86-64-tarn-m71-q5-r0");
    EXPECT_STREQ(b_name(), "x86-64-tarn-m73-q6-r0");
    EXPECT_EQ(defining_file(reinterpret_cast<void *>(a_name)), a().path());
    EXPECT_EQ(defining_file(reinterpret_cast<void *>(b_name)), b().path());
    // The exports only one model has.
    EXPECT_NE(a().symbol("vexa_sfpi_rx_los_bitmap_get"), nullptr);
    EXPECT_NE(a().symbol("vexa_sfpi_dom_read"), nullptr);
    EXPECT_EQ(a().symbol("vexa_sfpi_port_map"), nullptr);
    EXPECT_EQ(b().symbol("vexa_sfpi_rx_los_bitmap_get"), nullptr);
    EXPECT_EQ(b().symbol("vexa_sfpi_dom_read"), nullptr);
    EXPECT_NE(b().symbol("vexa_sfpi_port_map"), nullptr);
}

TEST_F(IsolationTest, CpldReadsReachEachLibrarysOwnBus)
{
    auto a_read = a().fn<int (*)(int)>("master_cpld_read");
    auto b_read = b().fn<int (*)(int)>("master_cpld_read");
    ASSERT_TRUE(a_read && b_read);
    EXPECT_EQ(a_read(1), 0x47);
    EXPECT_EQ(b_read(1), 0x21);
    EXPECT_EQ(a_read(1), 0x47);
    EXPECT_EQ(bus_log(), (std::vector<std::string>{"2/32 rd 01", "10/32 rd 01", "2/32 rd 01"}));
}

TEST_F(IsolationTest, CallsInsideALibraryStayInsideIt)
{
    // Start-up: model B's eight writes go to its CPLDs on bus 10; model A's
    // start-up touches nothing.
    auto a_init = a().fn<int (*)()>("vexa_sysi_init");
    auto b_init = b().fn<int (*)()>("vexa_sysi_init");
    ASSERT_TRUE(a_init && b_init);
    EXPECT_EQ(b_init(), ST_OK);
    EXPECT_EQ(a_init(), ST_OK);
    auto log = bus_log();
    ASSERT_EQ(log.size(), 8u);
    for (const std::string &line : log)
        EXPECT_EQ(line.substr(0, 3), "10/") << line;

    // Presence of one port: the port code calls the CPLD code of its own
    // library. Model A's port 50 is a QSFP port of its master CPLD; model B
    // has no port 50 and reads nothing for it.
    chassis->clear_transactions();
    auto a_present = a().fn<int (*)(int)>("vexa_sfpi_is_present");
    auto b_present = b().fn<int (*)(int)>("vexa_sfpi_is_present");
    ASSERT_TRUE(a_present && b_present);
    EXPECT_EQ(a_present(50), 1);
    EXPECT_EQ(b_present(50), ST_INVALID);
    EXPECT_EQ(b_present(20), 1);
    EXPECT_EQ(a_present(54), ST_BAD_PARAM);
    EXPECT_EQ(bus_log(), (std::vector<std::string>{"2/32 rd 0c", "10/32 rd 0e"}));
}

TEST_F(IsolationTest, EachLibraryHasItsOwnRuntime)
{
    auto a_init = a().fn<int (*)()>("hux_modules_init");
    auto a_find = a().fn<hux_log *(*)(const char *)>("hux_log_find");
    auto b_find = b().fn<hux_log *(*)(const char *)>("hux_log_find");
    ASSERT_TRUE(a_init && a_find && b_find);
    EXPECT_EQ(a_init(), 2);
    EXPECT_NE(a_find("x86_64_tarn_m71_q5"), nullptr);
    EXPECT_NE(a_find("vexalib"), nullptr);
    // Model A's start-up registered nothing in model B's registry.
    EXPECT_EQ(b_find("x86_64_tarn_m71_q5"), nullptr);
    EXPECT_EQ(b_find("vexalib"), nullptr);

    auto b_init = b().fn<int (*)()>("hux_modules_init");
    ASSERT_NE(b_init, nullptr);
    EXPECT_EQ(b_init(), 2);
    EXPECT_EQ(b_find("x86_64_tarn_m73_q6"), b().symbol("__hux_log_x86_64_tarn_m73_q6__"));
    EXPECT_EQ(a_find("x86_64_tarn_m73_q6"), nullptr);
    // Each support library's log object is its own.
    EXPECT_NE(a_find("vexalib"), b_find("vexalib"));
    EXPECT_EQ(b_find("vexalib"), b().symbol("__hux_log_vexalib__"));
}

} // namespace
} // namespace tarn_test
