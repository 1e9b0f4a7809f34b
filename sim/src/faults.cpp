// Faults of the virtual chassis's buses, settable at any moment: addresses
// that do not answer, failing transactions, wrong block counts.
#include "chassis_impl.hpp"

#include <climits>

namespace vexa::sim
{

void Chassis::set_not_answering(int bus, uint16_t addr, bool on)
{
    std::lock_guard lock(sim_lock());
    impl_->faults[{bus, addr}].not_answering = on;
}

void Chassis::fail_transaction(int bus, uint16_t addr, unsigned k, int err, unsigned count)
{
    if (k == 0 || count == 0 || err <= 0)
        throw SimError("fail_transaction: k and count from 1, a positive errno");
    std::lock_guard lock(sim_lock());
    auto &f = impl_->faults[{bus, addr}];
    unsigned first = f.seen + k;
    // A count that runs past the counter's range means "from then on".
    unsigned last = count - 1 > UINT_MAX - first ? UINT_MAX : first + (count - 1);
    f.failures.push_back({first, last, err});
}

void Chassis::set_block_count(int bus, uint16_t addr, int count)
{
    std::lock_guard lock(sim_lock());
    impl_->faults[{bus, addr}].block_count = count;
}

void Chassis::clear_faults()
{
    std::lock_guard lock(sim_lock());
    for (auto &[key, f] : impl_->faults) {
        (void)key;
        f.not_answering = false;
        f.block_count = -1;
        f.failures.clear();
    }
    // Held sysfs attributes are computed again.
    impl_->live->release_all();
    impl_->live->settle();
    // Units keep their state: a removed power supply stays silent.
    for (auto &[psu, state] : impl_->psu_state) {
        if (state != UnitState::removed || impl_->layout == nullptr)
            continue;
        const auto &m = *impl_->layout;
        const auto &row = m.psus[static_cast<std::size_t>(psu)];
        impl_->faults[{m.psu_bus, row.pmbus}].not_answering = true;
        impl_->faults[{m.psu_bus, row.fru}].not_answering = true;
    }
}

} // namespace vexa::sim
