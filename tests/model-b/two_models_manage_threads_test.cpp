// Management passes of both driver libraries from several threads at once,
// as a core that schedules them on timers of their own may run them: the
// passes keep no lock, and the level kept between passes is shared by all.
#include "two_models_manage.hpp"

#include <atomic>
#include <mutex>
#include <thread>

namespace two_models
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

INSTANTIATE_TEST_SUITE_P(Models, ManageTest, ::testing::Values(Model::a, Model::b), model_label);

} // namespace
} // namespace two_models
