// The transaction log of the virtual chassis: every transaction in the order
// the buses saw it, counters over all of them and an optional sink.
#include "chassis/chassis_impl.hpp"

namespace vexa::sim
{

// Numbers each transaction, adds it to running totals and keeps the newest ones up to a limit.
// Trimming or clearing the entries leaves the totals and the numbering as they are. record() takes
// no lock itself, so its caller must hold the simulator lock under which the Chassis methods read
// and change the log.
void TransactionLog::record(Transaction t)
{
    t.seq = ++seq;
    t.pid = origin;
    counters.transactions++;
    if (t.result != 0)
        counters.failed++;
    counters.wire_us_100k += t.wire_us_100k;
    counters.wire_us_400k += t.wire_us_400k;
    // Runs before the entry is stored, so even a limit of 0 still feeds the sink.
    if (sink)
        sink(t);
    entries.push_back(std::move(t));
    while (entries.size() > limit)
        entries.pop_front();
}

std::vector<Transaction> Chassis::transactions() const
{
    std::lock_guard lock(sim_lock());
    // A copy, which stays valid once the lock is released.
    return std::vector<Transaction>(impl_->log.entries.begin(), impl_->log.entries.end());
}

std::vector<Transaction> Chassis::transactions(int bus, uint16_t addr) const
{
    std::lock_guard lock(sim_lock());
    std::vector<Transaction> out;
    for (const auto &t : impl_->log.entries)
        if (t.bus == bus && t.address == addr)
            out.push_back(t);
    return out;
}

void Chassis::set_log_limit(std::size_t limit)
{
    std::lock_guard lock(sim_lock());
    impl_->log.limit = limit;
    while (impl_->log.entries.size() > limit)
        impl_->log.entries.pop_front();
}

void Chassis::clear_transactions()
{
    std::lock_guard lock(sim_lock());
    impl_->log.entries.clear();
}

Counters Chassis::counters() const
{
    std::lock_guard lock(sim_lock());
    return impl_->log.counters;
}

void Chassis::set_transaction_sink(std::function<void(const Transaction &)> sink)
{
    std::lock_guard lock(sim_lock());
    // An empty function turns the sink off.
    impl_->log.sink = std::move(sink);
}

} // namespace vexa::sim
