// The healthy default chassis of model A (48 SFP+ and 6 QSFP ports) and
// model B (32 QSFP ports): buses, CPLDs, sensors, power supplies, fan trays,
// optical modules and sysfs trees.
#include "chassis_impl.hpp"

#include "sim/images.hpp"

namespace vexa::sim
{

namespace
{

// Builds each model in code, step by step, with the board's addresses and register values written
// in place. A builder first fills impl.layout, which the fan and FRU helpers read, then adds
// buses, devices and sysfs files. It then installs closures in Impl for setting temperatures,
// typing ports and recomputing module status, and routes that pick the module answering on a bus.
// Those closures share the CPLD objects with the chassis, so register contents steer the routes,
// while the cages in Impl decide what the status registers show. Modules go in last, followed by
// one refresh.
constexpr uint16_t SYS_CPLD = 0x31;
constexpr uint16_t MASTER_CPLD = 0x32;
constexpr uint16_t SLAVE_CPLD = 0x33;
constexpr uint16_t SYS_EEPROM = 0x53;

// One chassis fan: controller directory and attribute prefix (row 0 empty).
struct FanRow {
    const char *device;
    const char *attr;
};

// The index is the chassis fan number, which differs from the number in the attribute: fan 5 is
// fan1 of controller 3-0029, because that controller serves fans 3 to 6.
constexpr FanRow model_a_fans[7] = {
    {nullptr, nullptr}, {"3-002a", "fan1"}, {"3-002a", "fan2"}, {"3-0029", "fan3"},
    {"3-0029", "fan4"}, {"3-0029", "fan1"}, {"3-0029", "fan2"},
};

constexpr FanRow model_b_fans[7] = {
    {nullptr, nullptr},  {"11-002a", "fan1"}, {"11-002a", "fan2"}, {"11-0029", "fan3"},
    {"11-0029", "fan4"}, {"11-0029", "fan1"}, {"11-0029", "fan2"},
};

constexpr int default_fan_rpm = 10000;

// Takes the table by reference to an array of exactly seven rows, so a table of another size does
// not compile and the loop over 1 to 6 stays in range. impl.layout.sysfs_i2c must be set before
// the call.
void add_fans(Chassis &c, Chassis::Impl &impl, const FanRow (&rows)[7])
{
    // The loop thread answers the fans' targets: change them only under the lock.
    std::lock_guard lock(sim_lock());
    for (int n = 1; n <= 6; ++n) {
        std::string dir = impl.layout.sysfs_i2c + "/" + rows[n].device + "/";
        LiveFan fan;
        fan.input = dir + rows[n].attr + "_input";
        fan.target = dir + rows[n].attr + "_target";
        fan.alarm = dir + rows[n].attr + "_alarm";
        std::string rpm = std::to_string(default_fan_rpm) + "\n";
        c.write_sysfs(fan.input, rpm);
        c.write_sysfs(fan.target, rpm);
        c.write_sysfs(fan.alarm, "0\n");
        c.write_sysfs(dir + "name", "max6620\n");
        // Registered once its files are written. fixed_rpm stays at -1, so the speed follows the
        // target, which starts equal to it at 10000.
        impl.live->add_fan(n, fan);
    }
}

// Fan-tray and power-supply FRU EEPROMs: both formats across the units.
void add_fru(Chassis &c, Chassis::Impl &impl, const std::string &tray_pn, const std::string &psu_pn)
{
    // Reads the bus numbers, addresses and tray directories from the layout, so a builder must
    // fill those first. Trays count from 0 and power supplies from 1.
    auto &l = impl.layout;
    for (int tray = 0; tray < 3; ++tray) {
        std::string serial = "FT" + std::to_string(26140001 + tray);
        // Tray 1 gets the TLV format and trays 0 and 2 the fixed one. The serial goes only into
        // the TLV image; a fixed image has the sequence instead, 1000 for tray 0 and 1002 for tray
        // 2.
        if (tray == 1) {
            l.tray_image[tray] = images::fru_tlv_fan_tray(tray_pn, serial, 1, 19000, 2);
        } else {
            images::FruFixed f;
            f.part_number = tray_pn;
            f.sequence = std::to_string(1000 + tray);
            f.unit[0] = 2;                 // fans
            f.unit[1] = tray == 0 ? 1 : 2; // fan type (airflow)
            l.tray_image[tray] = images::fru_fixed(f);
        }
        // The image also stays in the layout, so the file's initial contents remain available
        // after the file changes.
        c.write_sysfs_binary(l.sysfs_i2c + "/" + l.tray_fru[tray] + "/eeprom", l.tray_image[tray]);
        c.write_sysfs(l.sysfs_i2c + "/" + l.tray_fru[tray] + "/name", "24c02\n");
    }
    for (int psu = 1; psu <= 2; ++psu) {
        auto pm = std::make_shared<PmbusPsu>(18000);
        // 0x9E is the PMBus MFR_SERIAL command. Supply 2 reports PS26140002 here and carries the
        // same serial in its TLV image.
        pm->set_block(0x9E, "PS" + std::to_string(26140000 + psu));
        c.add_device(l.psu_bus, l.psu_pmbus[psu], pm);
        auto fru = std::make_shared<Eeprom>(256, 1, true);
        std::string serial = "PS" + std::to_string(26140000 + psu);
        if (psu == 1) {
            images::FruFixed f;
            f.part_number = psu_pn;
            f.unit[0] = 1;    // PSU type
            f.unit[1] = 0x01; // fab
            f.unit[2] = 0x02;
            f.unit[3] = 0xFF;
            auto img = images::fru_fixed(f);
            fru->set_contents(img);
        } else {
            auto img = images::fru_tlv_psu(psu_pn, serial, 0, 18000, 1);
            fru->set_contents(img);
        }
        c.add_device(l.psu_bus, l.psu_fru[psu], fru);
        impl.psu_state[psu] = UnitState::present;
    }
    for (int tray = 0; tray < 3; ++tray)
        impl.tray_state[tray] = UnitState::present;
}

// Returns the shared object so that the builder can load registers after attaching it, and so that
// the refresh and route closures can keep using the very device that the bus reaches.
std::shared_ptr<CpldRegisters> add_cpld(Chassis &c, int bus, uint16_t addr, const char *name)
{
    auto cpld = std::make_shared<CpldRegisters>(name, 256, 0x00);
    c.add_device(bus, addr, cpld);
    return cpld;
}

// Null means that nothing answers: the cage is empty, the module has failed, or the address is
// neither 0x50 nor 0x51. The QSFP routes then go on to the next selected port.
std::shared_ptr<Device> cage_device(const Cage &cage, uint16_t addr)
{
    if (!cage.present || cage.failed)
        return nullptr;
    return addr == 0x50 ? cage.a0 : addr == 0x51 ? cage.a2 : nullptr;
}

// The bit must be 0 to 7. Other bits are kept: setting bit 2 of 0xC0 gives 0xC4. The casts are
// needed because the operators widen the byte to a larger integer type.
void set_bit(uint8_t &byte, int bit, bool on)
{
    if (on)
        byte = static_cast<uint8_t>(byte | (1u << bit));
    else
        byte = static_cast<uint8_t>(byte & ~(1u << bit));
}

} // namespace

// ---- model A

void build_model_a(Chassis &c, Chassis::Impl &impl)
{
    // The layout comes first because add_fans(), add_fru() and the temperature files below take
    // their paths and addresses from it.
    auto &l = impl.layout;
    l.cpld_bus = 2;
    l.psu_bus = 6;
    l.psu_pmbus[1] = 0x59;
    l.psu_pmbus[2] = 0x58;
    l.psu_fru[1] = 0x51;
    l.psu_fru[2] = 0x50;
    l.sysfs_i2c = "/sys/bus/i2c/devices";
    l.tray_fru[0] = "3-0053";
    l.tray_fru[1] = "3-0052";
    l.tray_fru[2] = "3-0051";
    // Presence bits in the master CPLD, where a set bit means the tray is absent. The start values
    // 0x15 and 0x10 leave all three clear. The read-only masks set on 0x08 and 0x09 below cover
    // these same bits, so they must change together.
    l.tray_reg[0] = 0x08, l.tray_bit[0] = 0x40;
    l.tray_reg[1] = 0x08, l.tray_bit[1] = 0x80;
    l.tray_reg[2] = 0x09, l.tray_bit[2] = 0x01;
    // Both pairs refer to master register 0x03, whose start value 0x00 means present and good for
    // both supplies.
    l.psu_absent_bit[1] = 0x80, l.psu_bad_bit[1] = 0x40;
    l.psu_absent_bit[2] = 0x08, l.psu_bad_bit[2] = 0x04;
    // Indexed by sensor number. Sensors 1 and 2 have no entry because impl.set_temperature handles
    // them, and sensor 3 is the switch.
    l.thermal_files[4] = "/sys/bus/i2c/devices/3-004c/temp1_input";
    l.thermal_files[5] = "/sys/bus/i2c/devices/3-004d/temp1_input";
    l.thermal_files[6] = "/sys/bus/i2c/devices/3-004e/temp1_input";
    l.switch_sensor = 3;
    l.ports = 54;

    for (int bus : {2, 3, 4, 5, 6})
        c.add_bus(bus);

    auto sys = add_cpld(c, 2, SYS_CPLD, "system");
    sys->set(0x00, 0x12); // board revision: CPLD version 2
    sys->set(0x02, 0xFF);
    sys->set(0x03, 0xFF);
    sys->set(0x04, 0xFF);
    sys->set(0x05, 0xFF);
    // The mask works by bit, and 0xFF protects the whole register. Registers 0x02 and 0x03 are
    // left out and stay writable.
    for (uint8_t r : {0x00, 0x04, 0x05, 0x06})
        sys->set_read_only(r, 0xFF);

    auto master = add_cpld(c, 2, MASTER_CPLD, "master");
    master->set(0x01, 0x21); // CPLD version 1
    master->set(0x03, 0x00); // both supplies present, power good
    master->set(0x07, 0x62); // master green, health green, power green, locator off
    master->set(0x08, 0x15); // fan-tray LEDs green, trays present
    master->set(0x09, 0x10); // fan LED green, tray 2 present
    master->set(0x0A, 0x3F); // no QSFP selected
    master->set(0x0B, 0x00); // no QSFP in low-power mode
    master->set(0x0D, 0x3F); // QSFP modules out of reset
    master->set(0x11, 0x00); // no SFP+ on the module bus
    master->set_read_only(0x01, 0xFF);
    master->set_read_only(0x03, 0xFF);
    master->set_read_only(0x05, 0xFF);
    master->set_read_only(0x08, 0xC0);
    master->set_read_only(0x09, 0x01);
    master->set_read_only(0x0C, 0xFF);
    // A client clears a latched bit by writing 1 to it, so writing back the value it read clears
    // just the bits it saw.
    master->set_write_one_to_clear(0x0E, 0xFF);

    auto slave = add_cpld(c, 2, SLAVE_CPLD, "slave");
    slave->set(0x00, 0x03); // CPLD version 3
    slave->set_read_only(0x00, 0xFF);
    // Six registers of eight ports cover the 48 SFP+ cages. Their values are not set here because
    // refresh_modules() computes them from the cages.
    for (uint8_t r = 2; r <= 7; ++r)
        slave->set_read_only(r, 0xFF); // module absent
    // Registers 14 to 19 hold RX loss and 20 to 25 TX fault, the same bases that refresh_modules()
    // adds its group index to.
    for (uint8_t r = 14; r <= 25; ++r)
        slave->set_read_only(r, 0xFF); // RX loss, TX fault

    auto eeprom = std::make_shared<Eeprom>(256, 1, false);
    eeprom->set_contents(
        images::system_eeprom("x86-64-tarn-m71-q5-r0", "TARN-M71-Q5", "M71Q5A26140001"));
    c.add_device(2, SYS_EEPROM, eeprom);
    // impl.set_temperature looks this sensor up again by bus 2 and address 0x4D, so the two places
    // must agree.
    c.add_device(2, 0x4D, std::make_shared<Tmp75Sensor>(28000));

    // Bus 3 carries the fan controllers, board sensors and tray EEPROMs, all
    // bound to kernel drivers and seen through sysfs.
    for (uint16_t a : {0x29, 0x2A, 0x4C, 0x4D, 0x4E, 0x51, 0x52, 0x53})
        c.set_address_busy(3, a);

    add_fans(c, impl, model_a_fans);
    add_fru(c, impl, "FT-M71F2B", "PS-650AC-F");

    c.write_sysfs("/sys/devices/platform/coretemp.0/temp1_input", "45000\n");
    c.write_sysfs("/sys/devices/platform/coretemp.0/temp1_label", "Package id 0\n");
    // The start values follow the rule of impl.set_temperature: core 0 is 2000 below core 1, which
    // holds sensor 1's reading of 43000.
    c.write_sysfs("/sys/devices/platform/coretemp.0/temp2_input", "41000\n");
    c.write_sysfs("/sys/devices/platform/coretemp.0/temp2_label", "Core 0\n");
    c.write_sysfs("/sys/devices/platform/coretemp.0/temp3_input", "43000\n");
    c.write_sysfs("/sys/devices/platform/coretemp.0/temp3_label", "Core 1\n");
    c.write_sysfs(l.thermal_files[4], "36000\n");
    c.write_sysfs(l.thermal_files[5], "31000\n");
    c.write_sysfs(l.thermal_files[6], "29000\n");
    for (const char *d : {"3-004c", "3-004d", "3-004e"})
        c.write_sysfs(std::string("/sys/bus/i2c/devices/") + d + "/name", "lm75\n");
    c.write_sysfs("/sys/class/gpio/export", "");
    c.write_sysfs("/sys/class/gpio/unexport", "");
    if (Chassis::switch_temperature_available())
        c.set_switch_temperature(34000);

    // The closures hold Impl by plain pointer, so it must outlive every route and callback
    // installed below.
    Chassis::Impl *ip = &impl;
    // Sensor 1 is the hotter of two cores: the other core reads 2 degrees less.
    impl.set_temperature = [&c](int sensor, int mdeg) {
        if (sensor == 1) {
            c.write_sysfs("/sys/devices/platform/coretemp.0/temp2_input",
                          std::to_string(mdeg - 2000) + "\n");
            c.write_sysfs("/sys/devices/platform/coretemp.0/temp3_input",
                          std::to_string(mdeg) + "\n");
        } else if (sensor == 2) {
            c.device<Tmp75Sensor>(2, 0x4D).set_temperature(mdeg);
        } else {
            // Sensors 3 to 6 are refused here too: the switch and the file-backed sensors are
            // described by the layout instead.
            throw SimError("model A has no thermal sensor " + std::to_string(sensor));
        }
    };
    impl.port_type = [](int port) { return port < 48 ? ModuleType::sfp : ModuleType::qsfp; };
    // Rebuilds each status bit from the cages instead of adjusting single ones, so calling it
    // again is harmless. It has to run after a change to the cages, or the registers keep showing
    // the old state.
    impl.refresh_modules = [ip, slave, master] {
        uint8_t abs[6], los[6], fault[6];
        for (int g = 0; g < 6; ++g)
            abs[g] = los[g] = fault[g] = 0;
        for (int p = 0; p < 48; ++p) {
            auto it = ip->cages.find(p);
            bool present = it != ip->cages.end() && it->second.present;
            bool failed = present && it->second.failed;
            // A set bit means absent. Port 17 falls in group 2, bit 1, so it appears in registers
            // 0x04 (absent), 0x10 (RX loss) and 0x16 (TX fault).
            set_bit(abs[p / 8], p % 8, !present);
            // An empty cage has no light either, so it reports loss as well. A TX fault needs a
            // module that is present and failed.
            set_bit(los[p / 8], p % 8, !present || failed);
            set_bit(fault[p / 8], p % 8, failed);
        }
        for (int g = 0; g < 6; ++g) {
            slave->set(static_cast<uint8_t>(2 + g), abs[g]);
            slave->set(static_cast<uint8_t>(14 + g), los[g]);
            slave->set(static_cast<uint8_t>(20 + g), fault[g]);
        }
        // Bits 6 and 7 have no port and stay at 1. With modules in 48, 50 and 53 the result is
        // 0xDA; with none it is 0xFF.
        uint8_t qsfp = 0xC0;
        for (int p = 48; p < 54; ++p) {
            auto it = ip->cages.find(p);
            set_bit(qsfp, p - 48, !(it != ip->cages.end() && it->second.present));
        }
        master->set(0x0C, qsfp);
    };
    // SFP+ modules: the multiplexer steered by master register 0x11 (port + 1).
    c.set_route(4, [ip, master](uint16_t addr) -> std::shared_ptr<Device> {
        // Read at each lookup, so a new mux value counts from the next one. The value 18 selects
        // port 17; 0 and anything above 48 select no module.
        int v = master->get(0x11);
        if (v < 1 || v > 48)
            return nullptr;
        auto it = ip->cages.find(v - 1);
        return it == ip->cages.end() ? nullptr : cage_device(it->second, addr);
    });
    // QSFP modules: a module answers while its select bit (master 0x0A) is 0
    // and it is out of reset (master 0x0D bit 1).
    c.set_route(5, [ip, master](uint16_t addr) -> std::shared_ptr<Device> {
        uint8_t select = master->get(0x0A), reset = master->get(0x0D);
        for (int p = 0; p < 6; ++p) {
            // With select 0x3B and reset 0x3F only bit 2 passes, which is port 50. The shifted
            // reset bit must be 1, since 0 holds the module in reset.
            if ((select >> p) & 1 || !((reset >> p) & 1))
                continue;
            auto it = ip->cages.find(48 + p);
            // A selected cage that has no device at this address does not end the search. If
            // several ports are selected, the lowest one that can answer does.
            if (it != ip->cages.end())
                if (auto d = cage_device(it->second, addr))
                    return d;
        }
        return nullptr;
    });
    for (int p : {0, 1, 2, 3, 8, 17, 30, 46, 47})
        c.insert_module(p, ModuleType::sfp);
    for (int p : {48, 50, 53})
        c.insert_module(p, ModuleType::qsfp);
    // Brings the registers in line with the modules just inserted. It matters for empty cages,
    // since a zero presence bit reads as a module being there.
    impl.refresh_modules();
}

// ---- model B

void build_model_b(Chassis &c, Chassis::Impl &impl)
{
    // The same order as for model A, with the layout filled before the helpers use it. The
    // supplies are on bus 2 here and the CPLDs on bus 10, the reverse of what model A's use of bus
    // 2 suggests.
    auto &l = impl.layout;
    l.cpld_bus = 10;
    l.psu_bus = 2;
    l.psu_pmbus[1] = 0x59;
    l.psu_pmbus[2] = 0x58;
    l.psu_fru[1] = 0x51;
    l.psu_fru[2] = 0x50;
    l.sysfs_i2c = "/sys/bus/i2c/devices";
    l.tray_fru[0] = "11-0053";
    l.tray_fru[1] = "11-0052";
    l.tray_fru[2] = "11-0051";
    l.tray_reg[0] = 0x08, l.tray_bit[0] = 0x40;
    l.tray_reg[1] = 0x08, l.tray_bit[1] = 0x80;
    l.tray_reg[2] = 0x09, l.tray_bit[2] = 0x01;
    l.psu_absent_bit[1] = 0x80, l.psu_bad_bit[1] = 0x40;
    l.psu_absent_bit[2] = 0x08, l.psu_bad_bit[2] = 0x04;
    const std::string hwmon = "/sys/devices/pci0000:00/0000:00:1f.0/isch_smbus.3168/i2c-0/i2c-11/";
    // The file order does not follow the addresses: sensor 6 is 11-004e and sensor 7 is 11-004d.
    // Sensors 1 to 3 are in the sensor chip and 4 is the switch, so they have no file.
    l.thermal_files[5] = hwmon + "11-004c/temp1_input";
    l.thermal_files[6] = hwmon + "11-004e/temp1_input";
    l.thermal_files[7] = hwmon + "11-004d/temp1_input";
    l.switch_sensor = 4;
    l.ports = 32;

    for (int bus : {2, 10, 11, 12, 13})
        c.add_bus(bus);

    auto sys = add_cpld(c, 10, SYS_CPLD, "system");
    sys->set(0x00, 0x12);
    for (uint8_t r : {0x00, 0x04, 0x05, 0x06})
        sys->set_read_only(r, 0xFF);

    auto master = add_cpld(c, 10, MASTER_CPLD, "master");
    master->set(0x01, 0x21);
    master->set(0x03, 0x00);
    master->set(0x07, 0x25); // system green, power green, master lit, locate off
    master->set(0x08, 0x15);
    master->set(0x09, 0x10);
    master->set(0x0A, 0xFF); // ports 16..23 not selected
    master->set(0x0B, 0xFF); // ports 24..31 not selected
    master->set(0x0C, 0x00);
    master->set(0x0D, 0x00);
    master->set(0x10, 0xFF); // out of reset
    master->set(0x11, 0xFF);
    master->set_read_only(0x01, 0xFF);
    master->set_read_only(0x03, 0xFF);
    master->set_read_only(0x08, 0xC0);
    master->set_read_only(0x09, 0x01);
    // Presence of ports 16 to 31. As with slave registers 0x04 and 0x05, refresh_modules()
    // supplies the values.
    master->set_read_only(0x0E, 0xFF);
    master->set_read_only(0x0F, 0xFF);

    auto slave = add_cpld(c, 10, SLAVE_CPLD, "slave");
    slave->set(0x00, 0xFF); // ports 0..7 not selected
    slave->set(0x01, 0xFF); // ports 8..15 not selected
    slave->set(0x06, 0xFF);
    slave->set(0x07, 0xFF);
    slave->set(0x08, 0xFF);
    slave->set(0x09, 0xFF);
    slave->set(0x0A, 0x03); // board revision
    slave->set_read_only(0x04, 0xFF);
    slave->set_read_only(0x05, 0xFF);
    slave->set_read_only(0x0A, 0xFF);

    auto eeprom = std::make_shared<Eeprom>(256, 1, false);
    eeprom->set_contents(
        images::system_eeprom("x86-64-tarn-m73-q6-r0", "TARN-M73-Q6", "M73Q6B26140001"));
    c.add_device(10, SYS_EEPROM, eeprom);
    auto chip = std::make_shared<MultiTempSensor>();
    // Each temperature register is paired with a check register set to 0: 0x01 with 0x10, 0x23
    // with 0x24, and 0x00 with 0x29.
    chip->set_degrees(0x01, 40);
    chip->set(0x10, 0x00);
    chip->set_degrees(0x23, 42);
    chip->set(0x24, 0x00);
    chip->set_degrees(0x00, 38);
    chip->set(0x29, 0x00);
    c.add_device(10, 0x4D, chip);

    for (uint16_t a : {0x29, 0x2A, 0x4C, 0x4D, 0x4E, 0x51, 0x52, 0x53})
        c.set_address_busy(11, a);

    add_fans(c, impl, model_b_fans);
    add_fru(c, impl, "FT-M73F2B", "PS-650AC-F");
    c.write_sysfs(l.thermal_files[5], "36000\n");
    c.write_sysfs(l.thermal_files[6], "27000\n");
    c.write_sysfs(l.thermal_files[7], "33000\n");
    for (const char *d : {"11-004c", "11-004d", "11-004e"})
        c.write_sysfs(hwmon + d + "/name", "lm75\n");
    c.write_sysfs("/sys/class/gpio/export", "");
    c.write_sysfs("/sys/class/gpio/unexport", "");
    if (Chassis::switch_temperature_available())
        c.set_switch_temperature(35000);

    impl.set_temperature = [chip](int sensor, int mdeg) {
        // Maps sensor 1, 2 or 3 to its chip register. Entry 0 only fills the unused index, and the
        // range check must come before the lookup.
        static constexpr uint8_t regs[4] = {0, 0x01, 0x23, 0x00};
        if (sensor < 1 || sensor > 3)
            throw SimError("model B has no thermal sensor " + std::to_string(sensor));
        // The chip takes whole degrees, and the division drops the fraction towards zero: 42500 is
        // stored as 42.
        chip->set_degrees(regs[sensor], mdeg / 1000);
    };
    impl.port_type = [](int) { return ModuleType::qsfp; };
    Chassis::Impl *ip = &impl;
    impl.refresh_modules = [ip, slave, master] {
        // Only presence is reported here, so a failed module still shows as present although
        // cage_device() gives no device for it. Modules in ports 0, 1 and 3 make the first byte
        // 0xF4.
        uint8_t abs[4] = {0, 0, 0, 0};
        for (int p = 0; p < 32; ++p) {
            auto it = ip->cages.find(p);
            set_bit(abs[p / 8], p % 8, !(it != ip->cages.end() && it->second.present));
        }
        slave->set(0x04, abs[0]);
        slave->set(0x05, abs[1]);
        master->set(0x0E, abs[2]);
        master->set(0x0F, abs[3]);
    };
    // Ports 0..15 on bus 12, selected by slave registers 0 and 1 (bit 0 =
    // selected), reset by slave registers 6 and 7 (bit 0 = held in reset);
    // ports 16..31 on bus 13 with master registers 10, 11 and 16, 17.
    auto route = [ip](std::shared_ptr<CpldRegisters> cpld, uint8_t select_reg, uint8_t reset_reg,
                      int first) {
        // Captures by value because the parameters of the outer function are gone when the bus
        // calls this. The shared pointer also keeps the CPLD alive.
        return [ip, cpld, select_reg, reset_reg, first](uint16_t addr) -> std::shared_ptr<Device> {
            // Each bus has 16 ports in two groups of eight, with the select and reset registers of
            // the second group right after those of the first.
            for (int g = 0; g < 2; ++g) {
                uint8_t select = cpld->get(static_cast<uint8_t>(select_reg + g));
                uint8_t reset = cpld->get(static_cast<uint8_t>(reset_reg + g));
                for (int b = 0; b < 8; ++b) {
                    if ((select >> b) & 1 || !((reset >> b) & 1))
                        continue;
                    // On bus 13, group 1 and bit 7 give 16 + 8 + 7, port 31. As on model A, a port
                    // without a device at this address lets the search go on.
                    auto it = ip->cages.find(first + g * 8 + b);
                    if (it != ip->cages.end())
                        if (auto d = cage_device(it->second, addr))
                            return d;
                }
            }
            return nullptr;
        };
    };
    // The last argument is the first port on the bus. The register pairs must match the start
    // values above, where all ports are deselected and out of reset.
    c.set_route(12, route(slave, 0x00, 0x06, 0));
    c.set_route(13, route(master, 0x0A, 0x10, 16));
    for (int p : {0, 1, 3, 10, 20, 31})
        c.insert_module(p, ModuleType::qsfp);
    impl.refresh_modules();
}

} // namespace vexa::sim
