// Field-replaceable units of a model's chassis: fan trays, power supplies,
// optical modules, fans and thermal sensors, and the shortcuts to its devices.
#include "chassis_impl.hpp"

#include "sim/images.hpp"

namespace vexa::sim
{

namespace
{

void need_model(const Chassis::Impl &impl, const char *what)
{
    if (impl.model == Model::bare)
        throw SimError(std::string(what) + ": the bare chassis has no units");
}

} // namespace

// A failed tray is still plugged in: it keeps its presence bit and EEPROM, but its fans stop and
// raise their alarms. A removed tray loses the EEPROM, and its fans stop without an alarm of their
// own.
void Chassis::set_fan_tray(int tray, UnitState state)
{
    std::lock_guard lock(sim_lock());
    need_model(*impl_, "set_fan_tray");
    if (tray < 0 || tray > 2)
        throw SimError("fan tray 0..2");
    auto &l = impl_->layout;
    auto master = impl_->cpld(0x32);
    // The bit is active for absence: set for a removed tray, clear for a present or failed one.
    master->set_bits(l.tray_reg[tray], l.tray_bit[tray],
                     state == UnitState::removed ? l.tray_bit[tray] : 0);
    std::string fru = l.sysfs_i2c + "/" + l.tray_fru[tray] + "/eeprom";
    if (state == UnitState::removed)
        remove_sysfs(fru);
    else
        write_sysfs_binary(fru, l.tray_image[tray]);
    for (int k = 1; k <= l.fans_per_tray; ++k) {
        // Trays count from 0 and fans from 1. With two fans per tray, tray 1 has fans 3 and 4.
        int n = tray * l.fans_per_tray + k;
        LiveFan *fan = impl_->live->fan(n);
        if (fan == nullptr)
            continue;
        fan->stopped = state != UnitState::present;
        // alarm_on remembers what set_fan_alarm asked for, so bringing a tray back does not clear
        // that alarm.
        std::string alarm = (state == UnitState::failed || fan->alarm_on) ? "1\n" : "0\n";
        write_sysfs(fan->alarm, alarm);
        // Called once stopped has its new value, so that the speed is worked out from it.
        impl_->live->update_fan(n);
    }
    impl_->tray_state[tray] = state;
}

// Supplies are numbered from 1, and the layout tables are indexed by that number directly.
void Chassis::set_psu(int psu, UnitState state)
{
    std::lock_guard lock(sim_lock());
    need_model(*impl_, "set_psu");
    if (psu < 1 || psu > 2)
        throw SimError("power supply 1 or 2");
    auto &l = impl_->layout;
    auto master = impl_->cpld(0x32);
    master->set_bits(0x03, l.psu_absent_bit[psu],
                     state == UnitState::removed ? l.psu_absent_bit[psu] : 0);
    // Absent and bad are separate bits of one register: a removed supply sets the first, a failed
    // one the second, a present one neither.
    master->set_bits(0x03, l.psu_bad_bit[psu], state == UnitState::failed ? l.psu_bad_bit[psu] : 0);
    bool silent = state == UnitState::removed;
    // Both of the supply's addresses fall silent when it is removed; a failed supply still
    // answers. The flags are assigned, so any other state also lifts a not-answering fault set on
    // these addresses before.
    impl_->faults[{l.psu_bus, l.psu_pmbus[psu]}].not_answering = silent;
    impl_->faults[{l.psu_bus, l.psu_fru[psu]}].not_answering = silent;
    psu_pmbus(psu).set_fan_rpm(state == UnitState::failed ? 0 : -1);
    impl_->psu_state[psu] = state;
}

// Removal clears the flags but keeps the cage's devices, so a module set present again comes back
// with the same contents.
void Chassis::set_module(int port, UnitState state)
{
    std::lock_guard lock(sim_lock());
    need_model(*impl_, "set_module");
    if (port < 0 || port >= impl_->layout.ports)
        throw SimError("no port " + std::to_string(port));
    auto &cage = impl_->cages[port];
    if (state == UnitState::removed) {
        cage.present = false;
        cage.failed = false;
    } else {
        // A cage that never held a module gets a default one. This comes before the flags are set,
        // because insert_module clears failed.
        if (!cage.a0)
            insert_module(port, impl_->port_type(port));
        cage.present = true;
        cage.failed = state == UnitState::failed;
    }
    impl_->refresh_modules();
}

void Chassis::insert_module(int port, ModuleType type, const std::string &serial)
{
    images::ModuleIdentity id;
    // The default serial differs from port to port: port 3 gets "TS100003".
    id.serial = serial.empty() ? "TS" + std::to_string(100000 + port) : serial;
    if (type == ModuleType::sfp) {
        insert_module(port, images::sff8472_a0(id), images::sff8472_a2());
    } else {
        id.part_number = "QSFP-100G-SR4";
        insert_module(port, images::sff8636(id));
    }
}

void Chassis::insert_module(int port, std::vector<uint8_t> eeprom, std::vector<uint8_t> dom)
{
    std::lock_guard lock(sim_lock());
    need_model(*impl_, "insert_module");
    if (port < 0 || port >= impl_->layout.ports)
        throw SimError("no port " + std::to_string(port));
    auto &cage = impl_->cages[port];
    // The cage's type follows the port, not the image given: an SFP image in a QSFP port is served
    // as a QSFP memory.
    cage.type = impl_->port_type(port);
    // Shorter contents are padded with zeros and longer ones cut, so the loop below can index all
    // 256 bytes.
    eeprom.resize(256, 0);
    if (cage.type == ModuleType::qsfp) {
        // Lower memory with its control bytes writable, upper page 00h read-only.
        auto mem = std::make_shared<CpldRegisters>("qsfp", 256);
        // The counter is an int because a uint8_t would wrap from 255 to 0 and the loop would not
        // end.
        for (int i = 0; i < 256; ++i) {
            mem->set(static_cast<uint8_t>(i), eeprom[static_cast<std::size_t>(i)]);
            bool writable = i == 86 || i == 87 || i == 88 || i == 93 || i == 98 || i == 99 ||
                            i == 127 || (i >= 100 && i <= 106);
            mem->set_read_only(static_cast<uint8_t>(i), writable ? 0x00 : 0xFF);
        }
        cage.a0 = mem;
        // A QSFP module has no second device here, so dom is not used.
        cage.a2 = nullptr;
    } else {
        auto a0 = std::make_shared<Eeprom>(256, 1, true);
        a0->set_contents(eeprom);
        cage.a0 = a0;
        // Tested before the resize, which would turn an empty dom into 256 zero bytes and make a
        // device of it.
        if (dom.empty()) {
            cage.a2 = nullptr;
        } else {
            dom.resize(256, 0);
            auto a2 = std::make_shared<Eeprom>(256, 1, false);
            a2->set_contents(dom);
            cage.a2 = a2;
        }
    }
    cage.present = true;
    cage.failed = false;
    impl_->refresh_modules();
}

void Chassis::remove_module(int port)
{
    set_module(port, UnitState::removed);
}

bool Chassis::module_present(int port) const
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->cages.find(port);
    // A port without a cage counts as empty rather than as an error.
    return it != impl_->cages.end() && it->second.present;
}

// Presence is not checked: after a removal this still returns the devices kept in the cage. It
// returns null for an unknown port, an address other than 0x50 and 0x51, or a module without a
// second device.
std::shared_ptr<Device> Chassis::module_device(int port, uint16_t addr) const
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->cages.find(port);
    if (it == impl_->cages.end())
        return nullptr;
    return addr == 0x50 ? it->second.a0 : addr == 0x51 ? it->second.a2 : nullptr;
}

void Chassis::set_fan_rpm(int fan, int rpm)
{
    std::lock_guard lock(sim_lock());
    LiveFan *live = impl_->live->fan(fan);
    if (live == nullptr)
        throw SimError("no chassis fan " + std::to_string(fan));
    live->fixed_rpm = rpm;
    impl_->live->release(live->input);
    impl_->live->update_fan(fan);
}

void Chassis::set_fan_alarm(int fan, bool on)
{
    std::lock_guard lock(sim_lock());
    LiveFan *live = impl_->live->fan(fan);
    if (live == nullptr)
        throw SimError("no chassis fan " + std::to_string(fan));
    // Remembered as well as written, since set_fan_tray rewrites the alarm file from it.
    live->alarm_on = on;
    write_sysfs(live->alarm, on ? "1\n" : "0\n");
}

void Chassis::set_temperature(int sensor, int millidegrees)
{
    std::lock_guard lock(sim_lock());
    need_model(*impl_, "set_temperature");
    // The switch sensor has its own path. Where its reading is not available, the call does
    // nothing.
    if (sensor == impl_->layout.switch_sensor) {
        if (switch_temperature_available())
            set_switch_temperature(millidegrees);
        return;
    }
    // Sensors with a sysfs file get the value as text, 45000 becoming "45000\n"; the rest are
    // passed to the implementation.
    auto file = impl_->layout.thermal_files.find(sensor);
    if (file != impl_->layout.thermal_files.end()) {
        write_sysfs(file->second, std::to_string(millidegrees) + "\n");
        return;
    }
    impl_->set_temperature(sensor, millidegrees);
}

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
    return device<Eeprom>(cpld_bus(), 0x53);
}

PmbusPsu &Chassis::psu_pmbus(int psu) const
{
    // Checked before the number is used as an index into the layout.
    if (psu < 1 || psu > 2)
        throw SimError("power supply 1 or 2");
    return device<PmbusPsu>(impl_->layout.psu_bus, impl_->layout.psu_pmbus[psu]);
}

Eeprom &Chassis::psu_fru(int psu) const
{
    if (psu < 1 || psu > 2)
        throw SimError("power supply 1 or 2");
    return device<Eeprom>(impl_->layout.psu_bus, impl_->layout.psu_fru[psu]);
}

// The CPLD and system EEPROM accessors get their bus here, so on a bare chassis they fail with
// this message.
int Chassis::cpld_bus() const
{
    if (impl_->model == Model::bare)
        throw SimError("the bare chassis has no CPLDs");
    return impl_->layout.cpld_bus;
}

} // namespace vexa::sim
