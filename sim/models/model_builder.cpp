// The healthy default chassis of a model, built from its layout: buses,
// CPLDs, system EEPROM, sensor chip, power supplies, fan controllers and
// trays, thermal files, the GPIO interface and the optical modules.
#include "chassis/chassis_impl.hpp"
#include "models/models.hpp"

#include "sim/images.hpp"

namespace vexa::sim
{

namespace
{

// Fills a chassis from a layout table, with build_model as the entry point. The layout is recorded
// in the Impl first, because the temperature and module calls that follow look it up there. Buses
// come before the devices on them, and CPLDs before the modules, whose insertion writes status
// bits into them. Fan tray images, unit states and live fans stay in the Impl for later unit
// changes.
constexpr int default_fan_rpm = 10000;
// Tray 0 gets serial FT26140001 and power supply 1 gets PS26140001: trays count from 0, supplies
// from 1.
constexpr int fru_serial_base = 26140000;

void add_cplds(Chassis &c, Chassis::Impl &impl, const layout::Model &m)
{
    for (const auto &row : m.cplds) {
        auto cpld = std::make_shared<CpldRegisters>(row.name, 256, 0x00);
        for (const auto &r : row.registers) {
            cpld->set(r.reg, r.value);
            cpld->set_read_only(r.reg, r.read_only);
            cpld->set_write_one_to_clear(r.reg, r.write_one_to_clear);
        }
        uint16_t address = row.address;
        Chassis::Impl *ip = &impl;
        // Installed after the starting values are in, so that filling the registers is not taken
        // for a module reset. The lambda holds a bare pointer, so the Impl must live as long as
        // the CPLD can change.
        cpld->add_change_hook([ip, address](uint8_t reg, uint8_t old_value, uint8_t new_value) {
            ip->cpld_changed(address, reg, old_value, new_value);
        });
        c.add_device(m.cpld_bus, row.address, cpld);
    }
}

void add_sensor_chip(Chassis &c, const layout::Model &m)
{
    if (m.sensor_chip == layout::SensorChip::tmp75) {
        int start = 30000;
        for (const auto &t : m.thermals)
            if (t.source == layout::Source::tmp75)
                start = t.millidegrees;
        c.add_device(m.cpld_bus, m.sensor_chip_address, std::make_shared<Tmp75Sensor>(start));
        return;
    }
    auto chip = std::make_shared<MultiTempSensor>();
    for (const auto &r : m.sensor_chip_registers)
        chip->set(r.reg, r.value);
    // Runs after the fixed registers, so a reading wins if both name the same register. The
    // division drops the fraction: 45500 millidegrees becomes 45.
    for (const auto &t : m.thermals)
        if (t.source == layout::Source::sensor_chip)
            chip->set_degrees(t.reg, t.millidegrees / 1000);
    c.add_device(m.cpld_bus, m.sensor_chip_address, chip);
}

void add_fans(Chassis &c, Chassis::Impl &impl, const layout::Model &m)
{
    std::string rpm = std::to_string(default_fan_rpm) + "\n";
    for (std::size_t n = 1; n < m.fans.size(); ++n) {
        std::string dir = std::string(m.sysfs_devices) + "/" + m.fans[n].device + "/";
        std::string prefix = dir + m.fans[n].attribute;
        LiveFan fan;
        fan.input = prefix + "_input";
        fan.target = prefix + "_target";
        fan.alarm = prefix + "_alarm";
        c.write_sysfs(fan.input, rpm);
        c.write_sysfs(fan.target, rpm);
        c.write_sysfs(fan.alarm, "0\n");
        c.write_sysfs(dir + "name", "max6620\n");
        std::lock_guard lock(sim_lock());
        impl.live->add_fan(static_cast<int>(n), fan);
    }
}

// Only the tlvinfo format uses the part number, serial and type passed here; the other format
// takes its whole content from `fixed`, so callers fill both.
std::vector<uint8_t> fru_image(layout::FruFormat format, const std::string &part_number,
                               const std::string &serial, const images::FruFixed &fixed, bool psu,
                               int type)
{
    if (format == layout::FruFormat::tlvinfo)
        return psu ? images::fru_tlv_psu(part_number, serial, type, 18000, 1)
                   : images::fru_tlv_fan_tray(part_number, serial, type, 19000, 2);
    return images::fru_fixed(fixed);
}

void add_fan_trays(Chassis &c, Chassis::Impl &impl, const layout::Model &m)
{
    // Kept after the build: set_fan_tray writes the EEPROM file again from this copy when a tray
    // comes back.
    impl.tray_images.resize(m.trays.size());
    for (std::size_t tray = 0; tray < m.trays.size(); ++tray) {
        const auto &row = m.trays[tray];
        images::FruFixed f;
        f.part_number = m.tray_part_number;
        f.sequence = std::to_string(1000 + tray);
        f.unit[0] = static_cast<uint8_t>(row.fans);
        f.unit[1] = row.fan_type;
        std::string serial = "FT" + std::to_string(fru_serial_base + 1 + tray);
        impl.tray_images[tray] =
            fru_image(row.fru, m.tray_part_number, serial, f, false, row.fan_type);
        std::string dir = std::string(m.sysfs_devices) + "/" + row.fru_device;
        c.write_sysfs_binary(dir + "/eeprom", impl.tray_images[tray]);
        c.write_sysfs(dir + "/name", "24c02\n");
        impl.tray_state[static_cast<int>(tray)] = UnitState::present;
    }
}

void add_psus(Chassis &c, Chassis::Impl &impl, const layout::Model &m)
{
    for (std::size_t psu = 1; psu < m.psus.size(); ++psu) {
        const auto &row = m.psus[psu];
        std::string serial = "PS" + std::to_string(fru_serial_base + psu);
        auto pm = std::make_shared<PmbusPsu>(18000);
        // 0x9E is the PMBus manufacturer serial (MFR_SERIAL). It matches the serial given to a
        // tlvinfo FRU image of the same supply.
        pm->set_block(0x9E, serial);
        c.add_device(m.psu_bus, row.pmbus, pm);
        images::FruFixed f;
        f.part_number = m.psu_part_number;
        f.unit[0] = row.psu_type;
        f.unit[1] = 0x01; // fab
        f.unit[2] = 0x02;
        f.unit[3] = 0xFF;
        auto fru = std::make_shared<Eeprom>(256, 1, true);
        fru->set_contents(
            fru_image(row.fru_format, m.psu_part_number, serial, f, true, row.psu_type));
        c.add_device(m.psu_bus, row.fru, fru);
        impl.psu_state[static_cast<int>(psu)] = UnitState::present;
    }
}

// Sensors count from 1, so row 0 is skipped. Rows read from the sensor chip are left out because
// add_sensor_chip has already given the chip their values.
void add_thermal_files(Chassis &c, const layout::Model &m)
{
    for (std::size_t n = 1; n < m.thermals.size(); ++n) {
        const auto &t = m.thermals[n];
        if (t.source == layout::Source::board_file || t.source == layout::Source::coretemp)
            c.set_temperature(static_cast<int>(n), t.millidegrees);
        else if (t.source == layout::Source::switch_asic && Chassis::switch_temperature_available())
            c.set_switch_temperature(t.millidegrees);
    }
}

} // namespace

// The row must have a layout, which the bare row lacks. Only a pointer to it is kept, so the
// layout has to outlive the chassis.
void build_model(Chassis &c, Chassis::Impl &impl, const models::Row &row)
{
    const layout::Model &m = *row.layout;
    {
        std::lock_guard lock(sim_lock());
        impl.layout = &m;
    }
    for (int bus : m.buses)
        c.add_bus(bus);
    add_cplds(c, impl, m);
    auto eeprom = std::make_shared<Eeprom>(256, 1, false);
    eeprom->set_contents(images::system_eeprom(row.platform, m.product, m.serial));
    c.add_device(m.cpld_bus, m.system_eeprom, eeprom);
    add_sensor_chip(c, m);
    for (uint16_t a : m.kernel_addresses)
        c.set_address_busy(m.kernel_bus, a);
    add_fans(c, impl, m);
    add_fan_trays(c, impl, m);
    add_psus(c, impl, m);
    add_thermal_files(c, m);
    for (const auto &f : m.files)
        c.write_sysfs(f.path, f.text);
    c.write_sysfs("/sys/class/gpio/export", "");
    c.write_sysfs("/sys/class/gpio/unexport", "");

    Chassis::Impl *ip = &impl;
    for (const auto &g : m.port_groups) {
        int bus = g.bus;
        // The route is worked out per call from the current select and reset registers. Groups
        // that share a bus install equivalent routes, since module_route goes through all groups
        // of its bus.
        c.set_route(bus, [ip, bus](uint16_t addr) { return ip->module_route(bus, addr); });
    }
    for (int port : m.modules) {
        const auto *g = impl.port_group(port);
        c.insert_module(port, g ? g->type : ModuleType::sfp);
    }
    // Needed when the layout lists no modules: no insertion has then written the status bits, and
    // empty cages must read as absent.
    std::lock_guard lock(sim_lock());
    impl.refresh_modules("the optical modules");
}

} // namespace vexa::sim
