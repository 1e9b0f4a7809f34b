// Fixture of the I2C tests: a bare virtual chassis with bus 1, a register
// file at 0x40 and a 256-byte EEPROM at 0x50, and the library's log captured.
#pragma once

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "sim/chassis.hpp"
#include "sim/device.hpp"
#include "sim/testing.hpp"
#include "support.hpp"

namespace vexalib_test
{

constexpr int bus = 1;
constexpr uint8_t regs_addr = 0x40;
constexpr uint8_t eeprom_addr = 0x50;

class I2cBusTest : public vexa::sim::BareChassisTest
{
  protected:
    void SetUp() override
    {
        vexa::sim::BareChassisTest::SetUp();
        chassis->add_bus(bus);
        regs = std::make_shared<vexa::sim::CpldRegisters>("regs");
        eeprom = std::make_shared<vexa::sim::Eeprom>(256, 1);
        std::vector<uint8_t> pattern(256);
        for (int i = 0; i < 256; i++)
            pattern[static_cast<size_t>(i)] = static_cast<uint8_t>(i ^ 0xA5);
        eeprom->set_contents(pattern);
        chassis->add_device(bus, regs_addr, regs);
        chassis->add_device(bus, eeprom_addr, eeprom);
        descriptors = bus_descriptors();
        log = std::make_unique<LogCapture>();
    }
    void TearDown() override
    {
        log.reset();
        EXPECT_EQ(bus_descriptors(), descriptors) << "a bus descriptor was left open";
        vexa::sim::BareChassisTest::TearDown();
    }

    std::vector<vexa::sim::Transaction> bus_log() const { return chassis->transactions(); }

    std::shared_ptr<vexa::sim::CpldRegisters> regs;
    std::shared_ptr<vexa::sim::Eeprom> eeprom;
    std::unique_ptr<LogCapture> log;
    int descriptors = 0;
};

} // namespace vexalib_test
