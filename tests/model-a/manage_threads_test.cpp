// Management passes from two threads at once, as a core that schedules
// them on timers of their own may run them: the passes keep no lock, and
// the level kept between passes is shared by both.
#include <atomic>
#include <mutex>
#include <thread>

#include "manage_fixture.hpp"

using namespace model_a_test;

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

TEST_F(ManageTest, ConcurrentPassesEachSetAWholeLevel)
{
    set_board_temperatures(30000, 52000, 41000);
    LockedLines messages;
    auto *module_log = static_cast<hux_log *>(driver->symbol("__hux_log_x86_64_tarn_m71_q5__"));
    module_log->logf = &LockedLines::sink; // the fixture's capture puts it back
    module_log->logf_cookie = &messages;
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
        EXPECT_EQ(line, "[x86_64_tarn_m71_q5] Moving to thermal level 2 (max=52000)\n");
    EXPECT_LE(messages.lines.size(), 2u);
    EXPECT_EQ(chassis->master_cpld().get(0x07) & 0x66, 0x62) << "power and health LEDs green";
}

} // namespace
