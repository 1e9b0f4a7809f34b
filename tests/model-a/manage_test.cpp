// Platform management passes run as a platform-management core runs them:
// the driver library loaded with dlopen by the core stand-in (host/core),
// which serves the five core functions through the driver's own interface,
// on the virtual chassis.
#include <string>
#include <vector>

#include "manage_fixture.hpp"

using namespace model_a_test;
using vexa::sim::UnitState;

namespace
{

TEST_F(ManageTest, FanSpeedsFollowTheHottestBoardSensor)
{
    set_board_temperatures(30000, 52000, 41000);
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "13000"));
    // 14400 RPM is 80 % on the power-supply fans; the rest of the pass is
    // sysfs only.
    EXPECT_EQ(steps(chassis->transactions()), duty_commands(80));
    EXPECT_EQ(chassis->psu_pmbus(1).fan_command(), 80);
    EXPECT_EQ(log_lines(), std::vector<std::string>{info("Moving to thermal level 2 (max=52000)")});
}

TEST_F(ManageTest, OneLevelMessageForTwoPassesAtTheSameLevel)
{
    set_board_temperatures(60000, 20000, 56000);
    EXPECT_EQ(manage_fans(), ST_OK);
    for (const char *path : fan_targets)
        chassis->write_sysfs(path, "1\n"); // the fans are set again in the next pass
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "16000"));
    EXPECT_EQ(steps(chassis->transactions()), duty_commands(90) + duty_commands(90));
    EXPECT_EQ(log_lines(), std::vector<std::string>{info("Moving to thermal level 3 (max=60000)")});

    // No hysteresis: the next cooler pass moves down at once.
    set_board_temperatures(30000, 20000, 20000);
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "10000"));
    EXPECT_EQ(log_lines().back(), info("Moving to thermal level 1 (max=30000)"));
}

TEST_F(ManageTest, FailedSensorForcesTheTopLevelWithItsWarning)
{
    // The core reports sensor 5 failed (model A's sensors never report it
    // themselves); its temperature is cool.
    vexa::host::core_overrides().thermal_info_get = [this](oid id, thermal_info_record *r) {
        const int rv = thermal_get(id, r);
        if (id == 0x02000005)
            r->status |= STATUS_FAILED;
        return rv;
    };
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "19000"));
    EXPECT_EQ(steps(chassis->transactions()), duty_commands(100));
    EXPECT_EQ(log_lines(), std::vector<std::string>{warning("Thermal sensor 5 has failed.")})
        << "no level message for a forced level";

    // Healthy again: the level of the previous pass was 5, so level 0 is news.
    vexa::host::core_overrides() = {};
    log->clear();
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "7000"));
    EXPECT_EQ(log_lines(), std::vector<std::string>{info("Moving to thermal level 0 (max=20000)")});
}

TEST_F(ManageTest, UnreadableAndAbsentSensorsLeaveLevelZero)
{
    set_board_temperatures(90000, 90000, 90000);
    chassis->remove_sysfs(board_files[0]);         // absent
    chassis->remove_sysfs(board_files[1]);         // absent
    chassis->set_sysfs_unreadable(board_files[2]); // the call fails
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "7000"));
    EXPECT_EQ(steps(chassis->transactions()), duty_commands(40));
    EXPECT_TRUE(log->lines().empty()) << "still level 0";
}

TEST_F(ManageTest, TopLevelAboveEightyDegrees)
{
    set_board_temperatures(20000, 80001, 20000);
    EXPECT_EQ(manage_fans(), ST_OK);
    EXPECT_EQ(chassis_targets(), std::vector<std::string>(6, "19000"));
    EXPECT_EQ(steps(chassis->transactions()), duty_commands(100));
    EXPECT_EQ(log_lines(), std::vector<std::string>{info("Moving to thermal level 5 (max=80001)")});
}

TEST_F(ManageTest, LedPassOnAHealthyChassis)
{
    chassis->master_cpld().set(0x07, 0x67); // health blinking amber, master off
    chassis->master_cpld().set(0x08, 0x2A); // tray LEDs yellow
    chassis->master_cpld().set(0x09, 0x18); // fan LED blinking yellow
    EXPECT_EQ(manage_leds(), ST_OK);
    const std::vector<std::string> expected =
        std::vector<std::string>{"2 0x32 byte-data-read 0x03"} + eeprom_block_reads(6, 0x51) +
        std::vector<std::string>{"2 0x32 byte-data-read 0x03"} + eeprom_block_reads(6, 0x50) +
        std::vector<std::string>{// Power LED 3 green
                                 "2 0x32 byte-data-read 0x07", "2 0x32 byte-data-write 0x07 = 67",
                                 // fans 1, 2, then their tray LED 6 green
                                 "2 0x32 byte-data-read 0x08", "2 0x32 byte-data-read 0x08",
                                 "2 0x32 byte-data-read 0x08", "2 0x32 byte-data-write 0x08 = 29",
                                 // fans 3, 4, LED 7
                                 "2 0x32 byte-data-read 0x08", "2 0x32 byte-data-read 0x08",
                                 "2 0x32 byte-data-read 0x08", "2 0x32 byte-data-write 0x08 = 25",
                                 // fans 5, 6, LED 8
                                 "2 0x32 byte-data-read 0x09", "2 0x32 byte-data-read 0x09",
                                 "2 0x32 byte-data-read 0x08", "2 0x32 byte-data-write 0x08 = 15",
                                 // System Fan LED 4, Health LED 2
                                 "2 0x32 byte-data-read 0x09", "2 0x32 byte-data-write 0x09 = 10",
                                 "2 0x32 byte-data-read 0x07", "2 0x32 byte-data-write 0x07 = 63"};
    EXPECT_EQ(steps(chassis->transactions()), expected);
    EXPECT_EQ(field(0x07, 0x01), 0x01) << "the master LED is not managed";
}

TEST_F(ManageTest, AbsentSupplyBlinksOnlyThePowerLed)
{
    chassis->set_psu(2, UnitState::removed);
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(field(0x07, 0x60), 0x40) << "Power LED blinking yellow";
    EXPECT_EQ(field(0x07, 0x06), 0x02) << "Health LED green";
    EXPECT_EQ(field(0x09, 0x18), 0x10) << "System Fan LED green";
    EXPECT_EQ(field(0x08, 0x3F), 0x15) << "tray LEDs green";

    chassis->set_psu(2, UnitState::failed);
    chassis->master_cpld().set(0x07, 0x62);
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(field(0x07, 0x60), 0x40) << "a failed supply too";
    EXPECT_EQ(field(0x07, 0x06), 0x02);
}

TEST_F(ManageTest, RemovedTrayTurnsItsLedYellowAndBlinksFanAndHealth)
{
    chassis->set_fan_tray(1, UnitState::removed); // fans 3 and 4
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(field(0x08, 0x03), 0x01) << "LED 6 green";
    EXPECT_EQ(field(0x08, 0x0C), 0x08) << "LED 7 yellow";
    EXPECT_EQ(field(0x08, 0x30), 0x10) << "LED 8 green";
    EXPECT_EQ(field(0x09, 0x18), 0x18) << "System Fan LED blinking yellow";
    EXPECT_EQ(field(0x07, 0x06), 0x06) << "Health LED blinking amber";
    EXPECT_EQ(field(0x07, 0x60), 0x60) << "Power LED green";
}

TEST_F(ManageTest, StoppedFanCountsAsAFailure)
{
    chassis->set_fan_rpm(6, 0);
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(field(0x08, 0x30), 0x20) << "LED 8 yellow";
    EXPECT_EQ(field(0x08, 0x0F), 0x05) << "LEDs 6 and 7 green";
    EXPECT_EQ(field(0x09, 0x18), 0x18);
    EXPECT_EQ(field(0x07, 0x06), 0x06);
}

TEST_F(ManageTest, PassesAbsorbEveryFailure)
{
    chassis->set_not_answering(2, 0x32);
    chassis->set_not_answering(6, 0x58);
    chassis->set_not_answering(6, 0x59);
    EXPECT_EQ(manage_leds(), ST_OK);
    EXPECT_EQ(manage_fans(), ST_OK);
}

} // namespace
