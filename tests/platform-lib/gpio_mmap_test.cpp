// The sysfs GPIO interface and /dev/mem mappings on the virtual chassis's
// simulated /sys and /dev.
#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "chassis_support.hpp"
#include "vexa/gpio.h"
#include "vexa/mmap.h"
#include "vexa/status.h"

using vexalib_test::errno_text;
using vexalib_test::LogCapture;

namespace
{

class GpioTest : public vexa::sim::BareChassisTest
{
  protected:
    std::string sysfs(const std::string &path)
    {
        return chassis->read_sysfs(path).value_or("<none>");
    }
    LogCapture log;
};

TEST_F(GpioTest, ExportWritesTheNumberThenTheDirection)
{
    // The export attribute has to exist before the call, as the failure test below shows.
    chassis->write_sysfs("/sys/class/gpio/export", "");
    EXPECT_EQ(vexa_gpio_export(17, GPIO_DIR_NONE), 0);
    // Four bytes: two digits, the newline and the terminating NUL, which is written along with the
    // text. The explicit length keeps that NUL in the comparison.
    EXPECT_EQ(sysfs("/sys/class/gpio/export"), std::string("17\n\0", 4));
    EXPECT_EQ(sysfs("/sys/class/gpio/gpio17/direction"), "in\n") << "the export made the GPIO";
    // The GPIO exists as soon as the export is written, so its direction follows.
    EXPECT_EQ(vexa_gpio_export(18, GPIO_DIR_OUT_HIGH), 0);
    EXPECT_EQ(sysfs("/sys/class/gpio/export"), std::string("18\n\0", 4));
    EXPECT_EQ(sysfs("/sys/class/gpio/gpio18/direction"), "out\n");
    EXPECT_EQ(sysfs("/sys/class/gpio/gpio18/value"), "1\n");
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(GpioTest, ExportedGpioGetsOnlyItsDirection)
{
    // The direction attribute reads back "in" or "out", as the kernel's does;
    // "low" and "high" make the line an output at that level.
    struct Case {
        // The argument passed, then the texts expected afterwards in the direction and value
        // attributes.
        int direction;
        const char *reads;
        const char *value;
    };
    for (Case c :
         {Case{GPIO_DIR_IN, "in\n", "1\n"}, Case{GPIO_DIR_OUT, "out\n", "0\n"},
          Case{GPIO_DIR_OUT_LOW, "out\n", "0\n"}, Case{GPIO_DIR_OUT_HIGH, "out\n", "1\n"}}) {
        SCOPED_TRACE(c.direction);
        // Emptied on each pass, so that the last check of the loop would see any number written to
        // it.
        chassis->write_sysfs("/sys/class/gpio/export", "");
        chassis->write_sysfs("/sys/class/gpio/gpio5/direction", "");
        // Starting high makes the level changes visible: an input keeps the 1, plain "out" and
        // "low" bring it to 0, and "high" leaves it at 1.
        chassis->write_sysfs("/sys/class/gpio/gpio5/value", "1\n");
        EXPECT_EQ(vexa_gpio_export(5, c.direction), 0);
        EXPECT_EQ(sysfs("/sys/class/gpio/gpio5/direction"), c.reads);
        EXPECT_EQ(sysfs("/sys/class/gpio/gpio5/value"), c.value);
        EXPECT_EQ(sysfs("/sys/class/gpio/export"), "") << "already exported";
    }
}

TEST_F(GpioTest, InvalidDirectionStillExports)
{
    chassis->write_sysfs("/sys/class/gpio/export", "");
    // The direction is rejected only after the number has been written, so a caller that gets
    // ST_BAD_PARAM can still have a newly exported GPIO.
    EXPECT_EQ(vexa_gpio_export(9, 7), ST_BAD_PARAM);
    EXPECT_EQ(sysfs("/sys/class/gpio/export"), std::string("9\n\0", 3));
}

TEST_F(GpioTest, ExportAndDirectionFailures)
{
    EXPECT_EQ(vexa_gpio_export(4, GPIO_DIR_IN), -1) << "no export attribute";
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] Exporting gpio 4 failed.\n");
    EXPECT_EQ(log.lines()[0].flag, HUX_LOG_FLAG_ERROR);

    log.clear();
    // Creating the value attribute is enough to make gpio6 count as exported. The call then goes
    // straight to the direction, whose absence gives ENOENT.
    chassis->write_sysfs("/sys/class/gpio/gpio6/value", "0\n"); // exported, no direction
    EXPECT_EQ(vexa_gpio_export(6, GPIO_DIR_OUT), -1);
    ASSERT_EQ(log.lines().size(), 1u);
    // This failure is logged with the MSG flag, unlike the failed export above, which uses ERROR.
    // The expected text also has a newline before the errno part.
    EXPECT_EQ(log.lines()[0].flag, HUX_LOG_FLAG_MSG);
    EXPECT_EQ(log.lines()[0].text,
              "[vexalib] Failed to set gpio6 direction=out\n: " + errno_text(ENOENT) + "\n");
}

TEST_F(GpioTest, LevelIsOneOrZeroAndReadsBack)
{
    chassis->write_sysfs("/sys/class/gpio/gpio8/value", "");
    // Any nonzero level is meant to be written as 1, tried here with 5.
    EXPECT_EQ(vexa_gpio_set(8, 5), ST_OK);
    EXPECT_EQ(sysfs("/sys/class/gpio/gpio8/value"), "1\n");
    EXPECT_EQ(vexa_gpio_set(8, 0), ST_OK);
    EXPECT_EQ(sysfs("/sys/class/gpio/gpio8/value"), "0\n");

    chassis->write_sysfs("/sys/class/gpio/gpio8/value", "1\n");
    int level = -1;
    EXPECT_EQ(vexa_gpio_get(8, &level), ST_OK);
    EXPECT_EQ(level, 1);
    // GPIO 99 has no value attribute. Neither get nor set exports it first; both report it as
    // missing.
    EXPECT_EQ(vexa_gpio_get(99, &level), ST_MISSING);
    EXPECT_EQ(vexa_gpio_set(99, 1), ST_MISSING);
}

class MmapTest : public vexa::sim::BareChassisTest
{
  protected:
    void SetUp() override
    {
        // The base set-up runs first, then the real page size replaces the default, since offsets
        // and lengths below are computed from it.
        vexa::sim::BareChassisTest::SetUp();
        page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    }
    // /dev/mem of the simulated /dev: a regular file of three pages.
    std::string make_dev_mem() { return chassis->add_dev_mem(3 * page); }
    // Reads the backing file through an ordinary stream, independent of the mapping, so that a
    // store is seen only if it reached the file.
    std::string file_bytes(const std::string &path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    size_t page = 4096;
    LogCapture log;
};

TEST_F(MmapTest, MapsSharedAndWritable)
{
    std::string mem = make_dev_mem();
    // The volatile pointer keeps the compiler from dropping a store that nothing in the program
    // reads back.
    auto *p = static_cast<volatile char *>(vexa_mmap(0, 0, "scratch"));
    ASSERT_NE(p, nullptr) << log.text();
    // Only a shared mapping carries this byte into the file; a private one would keep it in
    // memory.
    p[7] = 'x';
    EXPECT_EQ(msync(const_cast<char *>(p), page, MS_SYNC), 0) << "size 0 maps one page";
    EXPECT_EQ(file_bytes(mem)[7], 'x');
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(MmapTest, WholePageSizeMapsOneMorePage)
{
    std::string mem = make_dev_mem();
    // A size of one full page yields two pages, and size 0 yields one, which fits size / page + 1.
    // Starting at the second page, the mapping ends exactly at the end of the three-page file.
    auto *p = static_cast<volatile char *>(vexa_mmap(page, static_cast<uint32_t>(page), "fpga"));
    ASSERT_NE(p, nullptr) << log.text();
    p[page + 3] = 'y'; // inside the second page of the mapping
    EXPECT_EQ(msync(const_cast<char *>(p), 2 * page, MS_SYNC), 0);
    // With 4096-byte pages, the store at offset 4099 of the mapping lands at 4096 + 4099 = 8195 in
    // the file.
    EXPECT_EQ(file_bytes(mem)[2 * page + 3], 'y') << "mapped from the physical address";
}

TEST_F(MmapTest, FailuresAreNullWithMessage)
{
    // No /dev/mem has been created yet, so the open itself fails.
    EXPECT_EQ(vexa_mmap(0, 16, "none"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] open(/dev/mem) failed: " + errno_text(ENOENT) + "\n");

    log.clear();
    // With the file in place the open succeeds and the next failure comes from mmap(), which
    // requires an offset that is a multiple of the page size; 0x10 is not.
    make_dev_mem();
    EXPECT_EQ(vexa_mmap(0x10, 16, "unaligned"), nullptr);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] mmap() pa=0x10 size=16 name=unaligned failed: " +
                                       errno_text(EINVAL) + "\n");
}

} // namespace
