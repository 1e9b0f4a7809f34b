// Optical-module cages of a model: modules inserted and removed, the CPLD
// status registers that follow the cages, the module buses on which the
// selected modules answer, and the module reset.
//
// A QSFP module (SFF-8636, CMIS) answers only while it is selected and out
// of reset; its memory at 0x50 is paged (ModuleMemory). Asserting its reset
// line (a pulse or held) returns the volatile control bytes of its lower
// page (bytes 86 to 106: TX disable, rate and application select, power
// control, CDR and signal controls, interrupt masks; byte 127: page select,
// back to page 00h) to their values at power-up.
#include "chassis/chassis_impl.hpp"

#include "sim/images.hpp"

namespace vexa::sim
{

namespace
{

// Keeps the modules in a map of cages by port number and ties it to the CPLD registers in both
// directions. Inserting or removing a module changes its cage and then calls refresh_modules,
// which writes the status bits. A register change arrives in cpld_changed, which restores module
// memory when a reset bit falls. Transfers on a module bus go through module_route, which finds
// the answering device from the registers and cages of that moment. The public methods that change
// cages hold sim_lock() and call each other, so that lock has to be re-entrant.
bool volatile_control(int byte)
{
    return (byte >= 86 && byte <= 106) || byte == 127;
}

void check_port(const layout::Model &m, int port)
{
    if (port < 0 || port >= m.ports)
        throw SimError("no port " + std::to_string(port));
}

// Null means that nothing answers: the cage is empty, its module has failed, or the address is
// unused. Address 0x51 is also null for a QSFP module and for an SFP module without diagnostics.
std::shared_ptr<Device> cage_device(const Cage &cage, uint16_t addr)
{
    if (!cage.present || cage.failed)
        return nullptr;
    return addr == 0x50 ? cage.a0 : addr == 0x51 ? cage.a2 : nullptr;
}

// Bits run on through consecutive registers, lowest bit first: index 10 is bit 2 of register base
// + 1.
bool bit(const CpldRegisters &cpld, int base, int index)
{
    return (cpld.get(static_cast<uint8_t>(base + index / 8)) >> (index % 8)) & 1;
}

} // namespace

// The range is half open: first 48 with count 4 covers ports 48 to 51. A port outside all groups
// gives null, which callers treat as an SFP cage.
const layout::PortGroup *Chassis::Impl::port_group(int port) const
{
    if (layout == nullptr)
        return nullptr;
    for (const auto &g : layout->port_groups)
        if (port >= g.first && port < g.first + g.count)
            return &g;
    return nullptr;
}

std::shared_ptr<Device> Chassis::Impl::module_route(int bus, uint16_t addr) const
{
    if (layout == nullptr)
        return nullptr;
    for (const auto &g : layout->port_groups) {
        if (g.bus != bus)
            continue;
        // A CPLD that has been removed selects nothing.
        auto select = model_device<CpldRegisters>(g.select_cpld);
        auto signals = model_device<CpldRegisters>(g.cpld);
        if (!select || !signals)
            continue;
        for (int i = 0; i < g.count; ++i) {
            // With mux_value the register holds the port number plus one, so port 48 is selected
            // by 49 and 0 selects no port. Otherwise each port has its own select bit, active low.
            bool selected = g.selection == layout::Selection::mux_value
                                ? select->get(g.select_reg) == g.first + i + 1
                                : !bit(*select, g.select_reg, i);
            // Reset is active low too: a 0 bit keeps the module silent. A negative g.reset means
            // the group has no reset lines, and selection alone decides.
            if (!selected || (g.reset >= 0 && !bit(*signals, g.reset, i)))
                continue;
            // A selected cage with no answering device does not end the search. If several select
            // bits are low, the lowest port of the group that can answer wins.
            auto it = cages.find(g.first + i);
            if (it != cages.end())
                if (auto d = cage_device(it->second, addr))
                    return d;
        }
    }
    return nullptr;
}

void Chassis::Impl::refresh_modules(const std::string &what)
{
    if (layout == nullptr)
        return;
    for (const auto &g : layout->port_groups) {
        // Looked up before the bits are gathered; `what` names the unit for the error if the test
        // has removed this CPLD.
        auto &cpld = needed<CpldRegisters>(layout->cpld_bus, g.cpld, what);
        // Per signal register: the value of the group's bits and their mask.
        std::map<int, std::pair<uint8_t, uint8_t>> regs;
        // A negative base means the group lacks that signal. Bits are gathered first, so each
        // register is written once and signals sharing it are merged. The mask leaves bits outside
        // the group alone: index 10 touches only 0x04 of register base + 1.
        auto put = [&](int base, int i, bool on) {
            if (base < 0)
                return;
            auto &[value, mask] = regs[base + i / 8];
            uint8_t b = static_cast<uint8_t>(1u << (i % 8));
            mask |= b;
            if (on)
                value |= b;
        };
        for (int i = 0; i < g.count; ++i) {
            auto it = cages.find(g.first + i);
            bool present = it != cages.end() && it->second.present;
            bool failed = present && it->second.failed;
            // The presence bit is active low, so an empty cage reads 1. Loss of signal is 1 for an
            // empty or failed cage, transmit fault only for a failed one.
            put(g.presence, i, !present);
            put(g.rx_los, i, !present || failed);
            put(g.tx_fault, i, failed);
        }
        for (const auto &[reg, vm] : regs)
            cpld.set_bits(static_cast<uint8_t>(reg), vm.second, vm.first);
    }
}

void Chassis::Impl::cpld_changed(uint16_t cpld, uint8_t reg, uint8_t old_value, uint8_t new_value)
{
    if (layout == nullptr)
        return;
    for (const auto &g : layout->port_groups) {
        // The group's reset bits fill its count rounded up to whole registers: 10 ports take 2
        // registers.
        if (g.cpld != cpld || g.reset < 0 || reg < g.reset || reg >= g.reset + (g.count + 7) / 8)
            continue;
        // Only a falling bit counts: 0xFF to 0xFB gives 0x04, port index 2 in the first register.
        // Releasing reset restores nothing.
        uint8_t asserted = static_cast<uint8_t>(old_value & ~new_value); // 1 -> 0: in reset
        for (int b = 0; b < 8; ++b) {
            int i = (reg - g.reset) * 8 + b;
            // The last register may have spare bits beyond the group's ports; these are passed
            // over.
            if (!((asserted >> b) & 1) || i >= g.count)
                continue;
            auto it = cages.find(g.first + i);
            // Only QSFP modules have a power-up image. It is empty for SFP modules and for cages
            // that never held a module.
            if (it == cages.end() || it->second.power_up.empty())
                continue;
            auto memory = std::dynamic_pointer_cast<CpldRegisters>(it->second.a0);
            for (int byte = 0; memory && byte < 256; ++byte)
                if (volatile_control(byte))
                    memory->set(static_cast<uint8_t>(byte),
                                it->second.power_up[static_cast<std::size_t>(byte)]);
        }
    }
}

void Chassis::set_module(int port, UnitState state)
{
    std::lock_guard lock(sim_lock());
    check_port(impl_->model_layout("set_module"), port);
    auto &cage = impl_->cages[port];
    if (state == UnitState::removed) {
        cage.present = false;
        cage.failed = false;
    } else {
        // Removal leaves the devices in the cage, so setting it present again brings back the same
        // module with its memory as it was. Only a cage that never held one gets a default module.
        if (!cage.a0) {
            const auto *g = impl_->port_group(port);
            insert_module(port, g ? g->type : ModuleType::sfp);
        }
        cage.present = true;
        cage.failed = state == UnitState::failed;
    }
    impl_->refresh_modules("optical module " + std::to_string(port));
}

// The type only picks the generated images; how they are stored follows from the cage's own type.
// With no serial given, port 5 gets TS100005.
void Chassis::insert_module(int port, ModuleType type, const std::string &serial)
{
    images::ModuleIdentity id;
    id.serial = serial.empty() ? "TS" + std::to_string(100000 + port) : serial;
    if (type == ModuleType::sfp) {
        insert_module(port, images::module_images(images::ModuleKind::sfp, id));
    } else {
        id.part_number = "QSFP-100G-SR4";
        insert_module(port, images::module_images(images::ModuleKind::qsfp, id));
    }
}

void Chassis::insert_module(int port, std::vector<uint8_t> eeprom, std::vector<uint8_t> dom)
{
    insert_module(port, ModuleImages{std::move(eeprom), std::move(dom), {}});
}

// All checks come before the cage is touched, so a rejected module leaves the previous one in
// place.
void Chassis::insert_module(int port, const ModuleImages &images)
{
    std::lock_guard lock(sim_lock());
    check_port(impl_->model_layout("insert_module"), port);
    const ModuleType type = cage_type(port);
    const std::string cage = "port " + std::to_string(port) + " is " +
                             (type == ModuleType::qsfp ? "a QSFP cage" : "an SFP+ cage");
    if (type == ModuleType::qsfp && !images.dom.empty())
        throw SimError(cage + ": its module has no diagnostics page at 0x51");
    if (type == ModuleType::sfp && !images.pages.empty())
        throw SimError(cage + ": its module has no upper pages at 0x50");
    // Page 00h is refused because it is the upper half of the 256-byte eeprom image.
    for (const auto &[page, bytes] : images.pages)
        if (page < 1 || page > 255 || bytes.size() > 128)
            throw SimError("page " + std::to_string(page) + " of " + std::to_string(bytes.size()) +
                           " bytes: upper pages are 01h to ffh, of 128 bytes");
    auto &cage_state = impl_->cages[port];
    cage_state.type = type;
    std::vector<uint8_t> eeprom = images.eeprom;
    // Shorter images are padded with zeros and longer ones cut. cpld_changed relies on this size
    // when it indexes power_up by byte number.
    eeprom.resize(256, 0);
    if (type == ModuleType::qsfp) {
        // Lower memory with its control bytes writable, upper page 00h read-only.
        auto mem = std::make_shared<ModuleMemory>(eeprom);
        for (int i = 0; i < 256; ++i)
            mem->set_read_only(static_cast<uint8_t>(i), volatile_control(i) ? 0x00 : 0xFF);
        for (const auto &[page, bytes] : images.pages)
            mem->set_page(static_cast<uint8_t>(page), bytes);
        cage_state.a0 = mem;
        cage_state.a2 = nullptr;
        cage_state.power_up = eeprom;
    } else {
        auto a0 = std::make_shared<Eeprom>(256, 1, true);
        a0->set_contents(eeprom);
        cage_state.a0 = a0;
        if (images.dom.empty()) {
            cage_state.a2 = nullptr;
        } else {
            std::vector<uint8_t> dom = images.dom;
            dom.resize(256, 0);
            auto a2 = std::make_shared<Eeprom>(256, 1, false);
            a2->set_contents(dom);
            cage_state.a2 = a2;
        }
        cage_state.power_up.clear();
    }
    cage_state.present = true;
    cage_state.failed = false;
    impl_->refresh_modules("optical module " + std::to_string(port));
}

ModuleType Chassis::cage_type(int port) const
{
    std::lock_guard lock(sim_lock());
    check_port(impl_->model_layout("cage_type"), port);
    const auto *g = impl_->port_group(port);
    return g ? g->type : ModuleType::sfp;
}

void Chassis::remove_module(int port)
{
    set_module(port, UnitState::removed);
}

// A failed module still counts as present. A port that has no cage entry gives false, not an
// error.
bool Chassis::module_present(int port) const
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->cages.find(port);
    return it != impl_->cages.end() && it->second.present;
}

// Returns the device whatever the select, reset and presence state, so a test can reach even a
// removed module's memory. It is null only if the cage has no such device.
std::shared_ptr<Device> Chassis::module_device(int port, uint16_t addr) const
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->cages.find(port);
    if (it == impl_->cages.end())
        return nullptr;
    return addr == 0x50 ? it->second.a0 : addr == 0x51 ? it->second.a2 : nullptr;
}

} // namespace vexa::sim
