// Field-replaceable units of a model's chassis: fan trays, power supplies,
// fans and thermal sensors, and the shortcuts to its devices. Where a unit
// lives comes from the model's layout; a unit change that needs a device the
// test has removed fails with a SimError that says so.
#include "chassis/chassis_impl.hpp"

namespace vexa::sim
{

// Turns a change of a unit's state into what software on the switch would see: CPLD status bits,
// sysfs files, devices that stop answering and fan readings. The layout says where each of these
// lives, and model_layout is the gate that turns the bare chassis away. Setters check their
// arguments and find the devices they need before they write, so a missing device leaves the unit
// unchanged. They hold sim_lock() for the whole change, while the device shortcuts at the end take
// no lock in their own bodies.
const layout::Model &Chassis::Impl::model_layout(const char *what) const
{
    if (layout == nullptr)
        throw SimError(std::string(what) + ": the bare chassis has no units");
    return *layout;
}

void Chassis::set_fan_tray(int tray, UnitState state)
{
    std::lock_guard lock(sim_lock());
    const auto &m = impl_->model_layout("set_fan_tray");
    if (tray < 0 || static_cast<std::size_t>(tray) >= m.trays.size())
        throw SimError("fan tray 0.." + std::to_string(m.trays.size() - 1));
    const auto &row = m.trays[static_cast<std::size_t>(tray)];
    // As the fans' descriptions name it ("Fan Tray 1" is tray 0).
    std::string what =
        "Fan Tray " + std::to_string(tray + 1) + " (tray " + std::to_string(tray) + ")";
    auto &master = impl_->needed<CpldRegisters>(m.cpld_bus, m.master_cpld, what);
    // The presence bit is active low: 1 means removed. A failed tray still reads as present.
    master.set_bits(row.presence_reg, row.presence_bit,
                    state == UnitState::removed ? row.presence_bit : 0);
    std::string fru = std::string(m.sysfs_devices) + "/" + row.fru_device + "/eeprom";
    // A removed tray loses its EEPROM file; a present or failed one gets it written from the image
    // kept since the build.
    if (state == UnitState::removed)
        remove_sysfs(fru);
    else
        write_sysfs_binary(fru, impl_->tray_images[static_cast<std::size_t>(tray)]);
    // A tray with first_fan 3 and 2 fans covers fans 3 and 4.
    for (int n = row.first_fan; n < row.first_fan + row.fans; ++n) {
        LiveFan *fan = impl_->live->fan(n);
        if (fan == nullptr)
            continue;
        // Removed and failed trays both stop their fans, but only failure raises the alarm by
        // itself. An alarm set through set_fan_alarm stays on in any state. update_fan comes last
        // so that it works from the new stopped value.
        fan->stopped = state != UnitState::present;
        std::string alarm = (state == UnitState::failed || fan->alarm_on) ? "1\n" : "0\n";
        write_sysfs(fan->alarm, alarm);
        impl_->live->update_fan(n);
    }
    impl_->tray_state[tray] = state;
}

void Chassis::set_psu(int psu, UnitState state)
{
    std::lock_guard lock(sim_lock());
    const auto &m = impl_->model_layout("set_psu");
    // Supplies count from 1, so index 0 of the table is refused.
    if (psu < 1 || static_cast<std::size_t>(psu) >= m.psus.size())
        throw SimError("power supply 1.." + std::to_string(m.psus.size() - 1));
    const auto &row = m.psus[static_cast<std::size_t>(psu)];
    std::string what = "power supply " + std::to_string(psu);
    auto &master = impl_->needed<CpldRegisters>(m.cpld_bus, m.master_cpld, what);
    auto &pmbus = impl_->needed<PmbusPsu>(m.psu_bus, row.pmbus, what);
    // Both bits are written on each call, so no old state lingers: removed gives absent 1 and bad
    // 0, failed gives 0 and 1, present clears both.
    master.set_bits(m.psu_status_reg, row.absent_bit,
                    state == UnitState::removed ? row.absent_bit : 0);
    master.set_bits(m.psu_status_reg, row.bad_bit, state == UnitState::failed ? row.bad_bit : 0);
    // Only removal silences the supply, at its PMBus and FRU addresses alike. A failed one keeps
    // answering, with its fan at 0 rpm. Other settings in the same fault entries are left as they
    // are.
    bool silent = state == UnitState::removed;
    impl_->faults[{m.psu_bus, row.pmbus}].not_answering = silent;
    impl_->faults[{m.psu_bus, row.fru}].not_answering = silent;
    pmbus.set_fan_rpm(state == UnitState::failed ? 0 : -1);
    impl_->psu_state[psu] = state;
}

void Chassis::set_fan_rpm(int fan, int rpm)
{
    std::lock_guard lock(sim_lock());
    LiveFan *live = impl_->live->fan(fan);
    if (live == nullptr)
        throw SimError("no chassis fan " + std::to_string(fan));
    // Stored before update_fan, which has to see the new speed.
    live->fixed_rpm = rpm;
    impl_->live->release(live->input);
    impl_->live->update_fan(fan);
}

std::vector<Chassis::FanAttributes> Chassis::fan_attributes() const
{
    std::lock_guard lock(sim_lock());
    std::vector<FanAttributes> out;
    // Without live fans the list is empty, not an error.
    if (!impl_->live)
        return out;
    for (const auto &[n, fan] : impl_->live->fans())
        out.push_back({n, fan.input, fan.target, fan.alarm});
    return out;
}

int Chassis::ports() const
{
    std::lock_guard lock(sim_lock());
    return impl_->layout ? impl_->layout->ports : 0;
}

void Chassis::set_fan_alarm(int fan, bool on)
{
    std::lock_guard lock(sim_lock());
    LiveFan *live = impl_->live->fan(fan);
    if (live == nullptr)
        throw SimError("no chassis fan " + std::to_string(fan));
    // Remembered as well as written, so that a later set_fan_tray keeps the alarm on.
    live->alarm_on = on;
    write_sysfs(live->alarm, on ? "1\n" : "0\n");
}

void Chassis::set_temperature(int sensor, int millidegrees)
{
    std::lock_guard lock(sim_lock());
    const auto &m = impl_->model_layout("set_temperature");
    // Sensors count from 1. Index 0, a negative number or one past the table gives null, which the
    // switch treats like a row without a source, so both end in the same error.
    const layout::Thermal *t = sensor >= 1 && static_cast<std::size_t>(sensor) < m.thermals.size()
                                   ? &m.thermals[static_cast<std::size_t>(sensor)]
                                   : nullptr;
    std::string what = "thermal sensor " + std::to_string(sensor);
    auto in_range = [&](int lo, int hi, const char *reads) {
        if (millidegrees < lo || millidegrees > hi)
            throw SimError(what + " " + reads + ": " + std::to_string(lo) + " to " +
                           std::to_string(hi) + " millidegrees, not " +
                           std::to_string(millidegrees));
    };
    switch (t ? t->source : layout::Source::none) {
    case layout::Source::none:
        throw SimError("the model has no " + what);
    // For 45000 the other core's file gets 43000.
    case layout::Source::coretemp:
        // The sensor is the hotter of two cores: the other reads 2 degrees less.
        write_sysfs(t->other, std::to_string(millidegrees - 2000) + "\n");
        write_sysfs(t->path, std::to_string(millidegrees) + "\n");
        break;
    case layout::Source::board_file:
        write_sysfs(t->path, std::to_string(millidegrees) + "\n");
        break;
    case layout::Source::tmp75:
        // The register counts in steps of 0.0625 degrees, so its highest reading is 127.9375, cut
        // here to whole millidegrees.
        in_range(-128000, 127937, "reads a TMP75's register");
        impl_->needed<Tmp75Sensor>(m.cpld_bus, m.sensor_chip_address, what)
            .set_temperature(millidegrees);
        break;
    case layout::Source::sensor_chip:
        // The division drops the fraction: 255999 gives 255, the largest value a byte holds, and
        // 256000 would no longer fit.
        in_range(0, 255999, "reads a byte register in whole degrees");
        impl_->needed<MultiTempSensor>(m.cpld_bus, m.sensor_chip_address, what)
            .set_degrees(t->reg, millidegrees / 1000);
        break;
    case layout::Source::switch_asic:
        // Where the switch temperature is not available the call does nothing and raises no error.
        if (switch_temperature_available())
            set_switch_temperature(millidegrees);
        break;
    }
}

// The three CPLD shortcuts use fixed addresses, 0x31 to 0x33, and take only the bus from the
// layout. They work only for layouts that place CPLDs there.
CpldRegisters &Chassis::system_cpld() const
{
    return device<CpldRegisters>(cpld_bus(), 0x31);
}

CpldRegisters &Chassis::master_cpld() const
{
    return device<CpldRegisters>(cpld_bus(), 0x32);
}

CpldRegisters &Chassis::slave_cpld() const
{
    return device<CpldRegisters>(cpld_bus(), 0x33);
}

Eeprom &Chassis::system_eeprom() const
{
    return device<Eeprom>(cpld_bus(), impl_->model_layout("system_eeprom").system_eeprom);
}

// Takes the same numbers as set_psu, from 1 up.
PmbusPsu &Chassis::psu_pmbus(int psu) const
{
    const auto &m = impl_->model_layout("psu_pmbus");
    if (psu < 1 || static_cast<std::size_t>(psu) >= m.psus.size())
        throw SimError("power supply 1.." + std::to_string(m.psus.size() - 1));
    return device<PmbusPsu>(m.psu_bus, m.psus[static_cast<std::size_t>(psu)].pmbus);
}

Eeprom &Chassis::psu_fru(int psu) const
{
    const auto &m = impl_->model_layout("psu_fru");
    if (psu < 1 || static_cast<std::size_t>(psu) >= m.psus.size())
        throw SimError("power supply 1.." + std::to_string(m.psus.size() - 1));
    return device<Eeprom>(m.psu_bus, m.psus[static_cast<std::size_t>(psu)].fru);
}

// On the bare chassis this throws, and so do the CPLD shortcuts that call it.
int Chassis::cpld_bus() const
{
    return impl_->model_layout("cpld_bus").cpld_bus;
}

} // namespace vexa::sim
