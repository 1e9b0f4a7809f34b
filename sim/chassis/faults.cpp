// Faults of the virtual chassis's buses, settable at any moment: addresses
// that do not answer, failing transactions, wrong block counts and values.
#include "chassis/chassis_impl.hpp"

#include <climits>
#include <utility>

namespace vexa::sim
{

namespace
{

// Indexes of the k-th transaction from now at the address and of the
// count-1 after it; a count that runs past the counter's range means "from
// then on".
std::pair<unsigned, unsigned> transactions_from(const AddressFaults &f, unsigned k, unsigned count)
{
    unsigned first = f.seen + k;
    unsigned last = count - 1 > UINT_MAX - first ? UINT_MAX : first + (count - 1);
    return {first, last};
}

} // namespace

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
    auto [first, last] = transactions_from(f, k, count);
    f.failures.push_back({first, last, err});
}

void Chassis::set_block_count(int bus, uint16_t addr, int count)
{
    std::lock_guard lock(sim_lock());
    impl_->faults[{bus, addr}].block_count = count;
}

void Chassis::set_transaction_block_count(int bus, uint16_t addr, unsigned k, int count)
{
    if (k == 0 || count < 0 || count > 255)
        throw SimError("set_transaction_block_count: k from 1, a count of 0 to 255");
    std::lock_guard lock(sim_lock());
    auto &f = impl_->faults[{bus, addr}];
    f.block_counts[f.seen + k] = count;
}

void Chassis::corrupt_transaction(int bus, uint16_t addr, unsigned k, uint8_t mask, unsigned count)
{
    if (k == 0 || count == 0 || mask == 0)
        throw SimError("corrupt_transaction: k and count from 1, a mask that changes a bit");
    std::lock_guard lock(sim_lock());
    auto &f = impl_->faults[{bus, addr}];
    auto [first, last] = transactions_from(f, k, count);
    f.corruptions.push_back({first, last, mask});
}

void Chassis::clear_faults()
{
    std::lock_guard lock(sim_lock());
    for (auto &[key, f] : impl_->faults) {
        (void)key;
        f.not_answering = false;
        f.block_count = -1;
        f.failures.clear();
        f.corruptions.clear();
        f.block_counts.clear();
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
