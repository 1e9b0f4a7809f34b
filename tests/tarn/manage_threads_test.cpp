// Management passes of both driver libraries from several threads at once,
// as a core that schedules them on timers of their own may run them: the
// passes keep no lock, and the level kept between passes is shared by all.
#include "manage.hpp"

#include <atomic>
#include <mutex>
#include <thread>

namespace tarn_test
{
namespace
{

// Log lines taken from any thread.
struct LockedLines {
    static void sink(void *cookie, int, const char *line)
    {
        auto *self = static_cast<LockedLines *>(cookie);
        std::lock_guard lock(self->mutex);
        self->lines.emplace_back(line);
    }
    std::mutex mutex;
    std::vector<std::string> lines;
};

TEST_P(ManageTest, ConcurrentPassesEachSetAWholeLevel)
{
    set_watched({30000, 52000, 41000, 20000});
    // The supplies' FRU EEPROMs do not answer: a status-LED pass then reads
    // a handful of registers, on model B as on model A, and the passes
    // overlap as much as they can.
    chassis->set_not_answering(model().psu_bus, 0x51);
    chassis->set_not_answering(model().psu_bus, 0x50);
    LockedLines messages;
    hux_log *log_object = module_log(lib(), model());
    log_object->logf = &LockedLines::sink; // the fixture's capture puts it back
    log_object->logf_cookie = &messages;
    constexpr int passes = 10;
    std::atomic<int> failures{0};
    auto run = [&](int (*pass)()) {
        for (int i = 0; i < passes; ++i)
            if (pass() != ST_OK)
                ++failures;
    };
    std::thread fans_a(run, manage_fans);
    std::thread fans_b(run, manage_fans);
    std::thread leds(run, manage_leds);
    fans_a.join();
    fans_b.join();
    leds.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "13000"));
    EXPECT_EQ(chassis->psu_pmbus(1).fan_command(), 80);
    EXPECT_EQ(chassis->psu_pmbus(2).fan_command(), 80);
    // Both threads saw the move to level 2; a pass that read the level
    // before the other stored it announces it too.
    ASSERT_FALSE(messages.lines.empty());
    for (const std::string &line : messages.lines)
        EXPECT_EQ(line, tag(model()) + "Moving to thermal level 2 (max=52000)\n");
    EXPECT_LE(messages.lines.size(), 2u);
    EXPECT_EQ(led_mode(manage().power_led), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(manage().fan_led), LED_MODE_GREEN);
    for (int led : {6, 7, 8})
        EXPECT_EQ(led_mode(led), LED_MODE_GREEN) << led;
}

// The core's other users (a status display, a monitoring agent) read objects
// while the passes run: every read is a whole record of the object asked
// for, and the passes set what they set alone.
TEST_P(ManageTest, PassesBesideObjectReadsFromOtherThreads)
{
    set_watched({30000, 52000, 41000, 20000});
    auto fan_get = driver->function<int (*)(oid, fan_info_record *)>("vexa_fani_info_get");
    auto psu_get = driver->function<int (*)(oid, psu_info_record *)>("vexa_psui_info_get");
    auto led_get = driver->function<int (*)(oid, led_info_record *)>("vexa_ledi_info_get");
    ASSERT_NE(fan_get, nullptr);
    ASSERT_NE(psu_get, nullptr);
    ASSERT_NE(led_get, nullptr);
    LockedLines messages;
    hux_log *log_object = module_log(lib(), model());
    log_object->logf = &LockedLines::sink; // the fixture's capture puts it back
    log_object->logf_cookie = &messages;

    constexpr int passes = 6, reads = 12;
    std::atomic<int> pass_failures{0};
    std::mutex bad_mutex;
    std::vector<std::string> bad; // reads that were not whole
    auto note = [&](const std::string &what) {
        std::lock_guard lock(bad_mutex);
        bad.push_back(what);
    };
    auto run = [&](int (*pass)()) {
        for (int i = 0; i < passes; ++i)
            if (pass() != ST_OK)
                ++pass_failures;
    };
    auto reader = [&](int first) {
        for (int i = 0; i < reads; ++i) {
            const int fan = 1 + (first + i) % 8, psu = 1 + (first + i) % 2,
                      led = 1 + (first + i) % 8,
                      sensor = manage().watched[static_cast<std::size_t>((first + i) %
                                                                         manage().watched.size())];
            fan_info_record f{};
            if (fan_get(fan_oid(fan), &f) != ST_OK || f.hdr.id != fan_oid(fan) ||
                (f.status & STATUS_PRESENT) == 0 || (f.status & STATUS_FAILED) != 0)
                note("fan " + std::to_string(fan));
            psu_info_record p{};
            if (psu_get(psu_oid(psu), &p) != ST_OK || p.hdr.id != psu_oid(psu) ||
                p.status != STATUS_PRESENT || p.hdr.children[0] != fan_oid(6 + psu))
                note("power supply " + std::to_string(psu));
            led_info_record l{};
            // A setting is one write: a read sees the mode before it or after it.
            if (led_get(led_oid(led), &l) != ST_OK || l.hdr.id != led_oid(led))
                note("LED " + std::to_string(led));
            thermal_info_record t{};
            if (thermal_get(thermal_oid(sensor), &t) != ST_OK || t.hdr.id != thermal_oid(sensor) ||
                (t.status & STATUS_PRESENT) == 0)
                note("thermal sensor " + std::to_string(sensor));
        }
    };
    std::thread fans(run, manage_fans);
    std::thread leds(run, manage_leds);
    std::thread first_reader(reader, 0);
    std::thread second_reader(reader, 5);
    fans.join();
    leds.join();
    first_reader.join();
    second_reader.join();
    EXPECT_EQ(pass_failures.load(), 0);
    EXPECT_EQ(bad, std::vector<std::string>{});
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "13000"));
    EXPECT_EQ(chassis->psu_pmbus(1).fan_command(), 80);
    EXPECT_EQ(chassis->psu_pmbus(2).fan_command(), 80);
    ASSERT_EQ(messages.lines.size(), 1u);
    EXPECT_EQ(messages.lines[0], tag(model()) + "Moving to thermal level 2 (max=52000)\n");
    EXPECT_EQ(led_mode(manage().power_led), LED_MODE_GREEN);
    EXPECT_EQ(led_mode(manage().fan_led), LED_MODE_GREEN);
    for (int led : {6, 7, 8})
        EXPECT_EQ(led_mode(led), LED_MODE_GREEN) << led;
}

INSTANTIATE_TEST_SUITE_P(Models, ManageTest, ::testing::ValuesIn(models()), model_label);

} // namespace
} // namespace tarn_test
