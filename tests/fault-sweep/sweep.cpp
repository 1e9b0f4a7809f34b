// The runner of the fault sweep: the healthy call, the faults its traffic
// allows, the checks every run owes, and the rules' building blocks.
#include "sweep.hpp"

#include "driver.hpp"
#include "vexa_test/log_capture.hpp"

#include <gtest/gtest.h>

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <sstream>
#include <thread>
#include <tuple>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace sweep
{

const char *to_string(FaultKind kind)
{
    switch (kind) {
    case FaultKind::no_ack:
        return "no acknowledge";
    case FaultKind::error:
        return "EIO";
    case FaultKind::short_count:
        return "a byte short";
    case FaultKind::long_count:
        return "a byte too long";
    case FaultKind::wrong_value:
        return "a wrong value";
    case FaultKind::file_missing:
        return "missing";
    case FaultKind::file_empty:
        return "empty";
    case FaultKind::file_unreadable:
        return "unreadable";
    case FaultKind::file_garbage:
        return "garbage";
    case FaultKind::file_unwritable:
        return "unwritable";
    }
    // A kind without a case above ends here, so callers still get a printable string and the
    // function never runs off its end.
    return "?";
}

// The path alone decides: faults_of sets it for file faults only, and those leave position and
// target at their defaults.
bool Fault::on_file() const
{
    return !path.empty();
}

// A wrong value and garbage text let the transfer or the open succeed and change only the data, so
// they are the two kinds that do not count as failures. An empty file and a block count off by one
// do count.
bool Fault::failure() const
{
    return kind != FaultKind::wrong_value && kind != FaultKind::file_garbage;
}

std::string Fault::describe() const
{
    if (on_file())
        return std::string(to_string(kind)) + ": " + path;
    // position counts from 0 and the text from 1, so position 0 is printed as "transaction 1".
    return std::string(to_string(kind)) + ": transaction " + std::to_string(position + 1) + " (" +
           vexa_test::bus_line(target) + ")";
}

// The buffer is a guard zone of 0xA5, then size bytes of fill, then a second guard zone. The fill
// lets finish() tell whether the call wrote to the payload, the guards whether it wrote past
// either end.
Guarded::Guarded(std::size_t size, uint8_t fill)
    : size_(size), fill_(fill), bytes_(size + 2 * guard, 0xA5)
{
    std::memset(bytes_.data() + guard, fill, size);
}

// Copies the payload into the outcome and sets both flags that the checks read later. A call that
// writes exactly the fill byte everywhere still counts as untouched, and so does a payload of size
// 0.
void Guarded::finish(Outcome &o) const
{
    const uint8_t *begin = bytes_.data() + guard;
    o.out.assign(begin, begin + size_);
    o.out_untouched = true;
    for (uint8_t b : o.out)
        o.out_untouched = o.out_untouched && b == fill_;
    o.guards_intact = true;
    // The rear guard starts right after the payload: with size_ 10, its byte i is at guard + 10 +
    // i.
    for (std::size_t i = 0; i < guard; ++i)
        o.guards_intact = o.guards_intact && bytes_[i] == 0xA5 && bytes_[guard + size_ + i] == 0xA5;
}

// ---- matches

Match operator&&(Match a, Match b)
{
    // The operands are captured by value, so the combined match does not depend on the temporaries
    // it was built from. The second one is not asked when the first says no.
    return {[a, b](const Fault &f, const Ctx &c) { return a(f, c) && b(f, c); }};
}

Match operator||(Match a, Match b)
{
    return {[a, b](const Fault &f, const Ctx &c) { return a(f, c) || b(f, c); }};
}

Match operator!(Match a)
{
    return {[a](const Fault &f, const Ctx &c) { return !a(f, c); }};
}

namespace
{

bool is_block_read(Kind k)
{
    return k == Kind::block_read || k == Kind::i2c_block_read;
}

} // namespace

// The runner applies the first rule that matches, so a rule with this match belongs last: rules
// after it are not reached.
const Match any = {[](const Fault &, const Ctx &) { return true; }};
const Match failure = {[](const Fault &f, const Ctx &) { return f.failure(); }};
// The exact complement of failure: it takes a wrong value on the bus and garbage in a file alike.
// Combine it with transaction or file to pick one of them.
const Match wrong = {[](const Fault &f, const Ctx &) { return !f.failure(); }};
const Match transaction = {[](const Fault &f, const Ctx &) { return !f.on_file(); }};
const Match file = {[](const Fault &f, const Ctx &) { return f.on_file(); }};
// on_file() is tested first because a file fault carries only a default target, whose kind means
// nothing.
const Match read = {
    [](const Fault &f, const Ctx &) { return !f.on_file() && !is_write(f.target.kind); }};
const Match write = {
    [](const Fault &f, const Ctx &) { return !f.on_file() && is_write(f.target.kind); }};
// The bus comes from the model's facts when the match is asked, so one row can serve models with
// different buses. The address range 0x31 to 0x33 includes both ends.
const Match cpld = {[](const Fault &f, const Ctx &c) {
    return !f.on_file() && f.target.bus == c.model.cpld_bus && f.target.address >= 0x31 &&
           f.target.address <= 0x33;
}};
// Every fault matched here is also matched by cpld, so a rule using this one must stand before a
// rule using cpld.
const Match master_cpld = {[](const Fault &f, const Ctx &c) {
    return !f.on_file() && f.target.bus == c.model.cpld_bus && f.target.address == 0x32;
}};

Match kind(FaultKind k)
{
    return {[k](const Fault &f, const Ctx &) { return f.kind == k; }};
}

// The bus is given as a function and is resolved against the model's facts at match time, not when
// the row is written.
Match at(std::function<int(const tarn_test::ModelFacts &)> bus, uint16_t address)
{
    return {[bus, address](const Fault &f, const Ctx &c) {
        return !f.on_file() && f.target.bus == bus(c.model) && f.target.address == address;
    }};
}

Match reg(int r)
{
    return {[r](const Fault &f, const Ctx &) { return !f.on_file() && f.target.reg == r; }};
}

// Groups are runs of consecutive transactions at one address, numbered from 1 for each address by
// faults_of. Traffic A A B A puts A in groups 1, 1 and 2, and B in its own group 1.
Match group(int n)
{
    return {[n](const Fault &f, const Ctx &) { return !f.on_file() && f.group == n; }};
}

Match file_named(const std::string &suffix)
{
    return {[suffix](const Fault &f, const Ctx &) {
        // The size test must come first: for a path shorter than the suffix, the unsigned
        // subtraction below would wrap round.
        return f.on_file() && f.path.size() >= suffix.size() &&
               f.path.compare(f.path.size() - suffix.size(), suffix.size(), suffix) == 0;
    }};
}

// ---- checks

Check all(std::initializer_list<Check> checks)
{
    // The list is copied into a vector because the array behind an initializer_list is gone by the
    // time the returned check runs.
    std::vector<Check> list(checks);
    return [list](const Fault &f, const Outcome &got, const Outcome &healthy, const Ctx &c) {
        // A failed check does not stop the ones after it; even an ASSERT leaves only its own
        // lambda. One run therefore reports everything that is off.
        for (const Check &check : list)
            check(f, got, healthy, c);
    };
}

// Looks at the result only. To also hold the output to something, combine it with untouched() or
// another check through all().
Check status_in(std::initializer_list<int> codes)
{
    std::vector<int> list(codes);
    return [list](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
        std::string want;
        // Builds the text for the message: the codes -1 and -5 give "-1 or -5".
        for (int code : list)
            want += (want.empty() ? "" : " or ") + std::to_string(code);
        const bool documented = std::find(list.begin(), list.end(), got.status) != list.end();
        EXPECT_TRUE(documented) << "result " << got.status << ", documented: " << want;
    };
}

Check succeeds()
{
    return [](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
        EXPECT_GE(got.status, 0);
    };
}

// For faults the call has to ride out: the same result and the same output bytes as the reference.
// Log messages and text are not compared.
Check as_healthy()
{
    return [](const Fault &, const Outcome &got, const Outcome &healthy, const Ctx &) {
        EXPECT_EQ(got.status, healthy.status);
        EXPECT_EQ(got.out, healthy.out) << "the output differs from the healthy call's";
    };
}

// Allows two endings: one of the listed codes, after which the output is not looked at, or the
// healthy result with the healthy output. A success with other data fails.
Check fails_or_as_healthy(std::initializer_list<int> codes)
{
    std::vector<int> list(codes);
    return [list](const Fault &, const Outcome &got, const Outcome &healthy, const Ctx &) {
        if (std::find(list.begin(), list.end(), got.status) != list.end())
            return;
        EXPECT_EQ(got.status, healthy.status)
            << "neither a documented failure nor the healthy result";
        EXPECT_EQ(got.out, healthy.out) << "success, but the output is not the healthy call's";
    };
}

// Reads the flag that Guarded::finish() sets, so the row's call must have passed its outcome
// through it.
Check untouched()
{
    return [](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
        EXPECT_TRUE(got.out_untouched) << "the output buffer was changed";
    };
}

Check header_kept()
{
    return [](const Fault &, const Outcome &got, const Outcome &healthy, const Ctx &) {
        // These two must be fatal: with a shorter output, begin() plus the header size below would
        // point past the end of the vector.
        ASSERT_GE(got.out.size(), sizeof(oid_header));
        ASSERT_GE(healthy.out.size(), sizeof(oid_header));
        EXPECT_EQ(
            std::vector<uint8_t>(got.out.begin(), got.out.begin() + sizeof(oid_header)),
            std::vector<uint8_t>(healthy.out.begin(), healthy.out.begin() + sizeof(oid_header)))
            << "the object header is not the template's";
    };
}

// Searches the messages of both captured logs for a case-sensitive substring. It does not say
// which log or how often.
Check logged(const std::string &needle)
{
    return [needle](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
        bool found = false;
        for (const std::string &m : got.messages)
            found = found || m.find(needle) != std::string::npos;
        EXPECT_TRUE(found) << "no message with \"" << needle << "\"";
    };
}

namespace
{

using Shape = std::tuple<int, uint16_t, Kind, int>;

// Identifies a transaction by where it goes and how, leaving out data and result. Two runs can
// then be compared even when a fault changed the values that were read or written.
Shape shape(const Transaction &t)
{
    return {t.bus, t.address, t.kind, t.reg};
}

} // namespace

// Compares counts, not order: each write of the healthy call adds one to its shape and each write
// of this run takes one off. Two healthy writes to a register and one here leave 1, which fails; a
// retry goes below 0, which is allowed.
Check every_write_tried()
{
    return [](const Fault &f, const Outcome &got, const Outcome &healthy, const Ctx &) {
        std::map<Shape, int> missing;
        for (std::size_t p = 0; p < healthy.log.size(); ++p) {
            const Transaction &t = healthy.log[p];
            if (!is_write(t.kind))
                continue;
            // A modify writes nothing after its read failed.
            const bool read_failed = !f.on_file() && f.failure() && f.position + 1 == p &&
                                     f.target.bus == t.bus && f.target.address == t.address &&
                                     f.target.reg == t.reg;
            // With a failed read at position 3, only a write at position 4 to the same bus,
            // address and register is excused. After a wrong value the read succeeded, so its
            // write is still expected.
            if (!read_failed)
                ++missing[shape(t)];
        }
        // The result of a write is not looked at: one that failed was still tried.
        for (const Transaction &t : got.log)
            if (is_write(t.kind))
                --missing[shape(t)];
        for (const auto &[s, n] : missing)
            EXPECT_LE(n, 0) << "a write of the healthy call was not tried: bus " << std::get<0>(s)
                            << ", address " << std::get<1>(s) << ", register " << std::get<3>(s);
        // The files it stores, but the one that is not there to store.
        std::set<std::string> stored;
        for (const auto &a : got.files)
            if (a.write)
                stored.insert(a.path);
        for (const auto &a : healthy.files) {
            // For a transaction fault f.path is empty, so no file is excused and all the healthy
            // stores are expected.
            if (a.write && a.path != f.path) {
                EXPECT_EQ(stored.count(a.path), 1u) << "not stored: " << a.path;
            }
        }
    };
}

// Hands both texts to the row's function, which states its own expectations; nothing is compared
// here.
Check text(std::function<void(const std::string &, const std::string &)> fn)
{
    return [fn](const Fault &, const Outcome &got, const Outcome &healthy, const Ctx &) {
        fn(got.text, healthy.text);
    };
}

// ---- the runner

namespace
{

// Starts with a letter, so a numeric parse finds no digits to convert.
constexpr const char *garbage_text = "not a number\n";

// The descriptors of the process.
std::set<int> open_fds()
{
    std::set<int> fds;
    DIR *dir = ::opendir("/proc/self/fd");
    if (dir == nullptr)
        return fds;
    // Reading the directory takes a descriptor itself. It would show up in the listing although it
    // is closed again below, so it is left out.
    const int own = ::dirfd(dir);
    while (const dirent *e = ::readdir(dir))
        if (e->d_name[0] != '.' && std::atoi(e->d_name) != own)
            fds.insert(std::atoi(e->d_name));
    ::closedir(dir);
    return fds;
}

// What a descriptor points to.
std::string fd_target(int fd)
{
    char target[512];
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    // readlink() adds no terminator, so the string is built from the returned length. A descriptor
    // closed since the listing gives an empty string.
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

// The switch temperature file has its own set of chassis calls; the helpers below use this test to
// choose between them and the sysfs ones.
bool is_switch_file(const std::string &path)
{
    return path == Chassis::switch_temperature_path;
}

// Sweeps one row on one model. The healthy call's record yields the list of faults, and each is
// injected into the same chassis, run and judged against that record. The chassis is replaced only
// when a run may have left it in another state.
class Runner
{
  public:
    // driver_ is built from lib_.path(), so lib_ must stay declared before it. The row is held by
    // reference and has to outlive the runner.
    Runner(const Row &row, Model model)
        : row_(row), model_(model), lib_(tarn_test::library(model)),
          facts_(tarn_test::facts(model)), driver_(lib_.path())
    {
    }

    void run()
    {
        ASSERT_TRUE(lib_.loaded()) << lib_.error();
        ASSERT_TRUE(driver_.loaded()) << driver_.error();
        vexa::host::set_active_driver(&driver_);
        tarn_test::LibraryDatatypes datatypes(lib_);
        hux_log *module = tarn_test::module_log(lib_, facts_);
        auto *vexalib = static_cast<hux_log *>(lib_.symbol("__hux_log_vexalib__"));
        ASSERT_NE(module, nullptr);
        ASSERT_NE(vexalib, nullptr);
        vexa_test::LogCapture module_log(*module);
        vexa_test::LogCapture vexalib_log(*vexalib);
        // Both captures are locals of run(), so these pointers are good only until it returns. An
        // outcome lists the module's messages first, then vexalib's, not in the order of time.
        logs_ = {&module_log, &vexalib_log};

        build();
        Outcome healthy = reference();
        // Without a good reference neither the list of faults nor the comparisons mean anything,
        // so the sweep does not start.
        if (::testing::Test::HasFailure())
            return;
        const std::vector<Fault> faults = faults_of(healthy);
        for (const Fault &f : faults) {
            SCOPED_TRACE(f.describe());
            sweep_one(f, healthy);
            // A fatal failure inside sweep_one only returns from there, so it has to be asked for
            // here. Other failures let the sweep go on to the next fault.
            if (::testing::Test::HasFatalFailure())
                break;
        }
        std::printf("swept %zu faults: %zu transactions, %zu file opens, %d fresh chassis\n",
                    faults.size(), healthy.log.size(), healthy.files.size(), rebuilds_);
        ::testing::Test::RecordProperty("faults", static_cast<int>(faults.size()));
        // No further call can be made from here on without build(), since the helpers work through
        // chassis_.
        chassis_.reset();
        // The active driver is a member of this object; clearing the pointer keeps it from
        // outliving the runner.
        vexa::host::set_active_driver(nullptr);
#if defined(__SANITIZE_ADDRESS__)
        // The check covers the process up to this point, not one fault, so a leak found here is
        // not tied to a fault's trace.
        EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << "the calls leaked memory";
#endif
        logs_.clear();
    }

  private:
    void build()
    {
        // Resetting first destroys the old chassis before the new one is made; a plain assignment
        // would have both alive for a moment.
        chassis_.reset();
        chassis_ = Chassis::make(model_);
        // The context is made from the chassis, so it has to be renewed together with it.
        ctx_ = std::make_unique<Ctx>(Ctx{*chassis_, lib_, facts_});
    }

    // Two healthy calls: the first brings the chassis into the state every
    // later call starts from (a call may change what it finds), the second
    // is the reference.
    Outcome reference()
    {
        Outcome warm = call();
        Outcome healthy = call();
        EXPECT_TRUE(healthy.guards_intact) << "the healthy call wrote outside its output buffer";
        // A row's healthy check has the same signature as a rule's check, so it gets an empty
        // fault and the same outcome twice. A comparison with the healthy call would compare it
        // with itself.
        const Fault none{};
        const int failures_before = failure_count();
        if (row_.healthy)
            row_.healthy(none, healthy, healthy, *ctx_);
        else
            EXPECT_GE(healthy.status, 0) << "the healthy call failed";
        // A transaction that fails already in the healthy call could not show what an injected
        // failure does.
        for (const Transaction &t : healthy.log)
            EXPECT_EQ(t.result, 0) << "the healthy call met a failure: " << vexa_test::bus_line(t);
        if (failure_count() != failures_before)
            ADD_FAILURE() << "the healthy call: result " << healthy.status << "\n"
                          << traffic(healthy);
        (void)warm;
        return healthy;
    }

    // The preparation runs before collect() clears the records, so its own traffic and messages
    // are not part of the outcome.
    Outcome call()
    {
        if (row_.prepare)
            row_.prepare(*ctx_);
        return collect();
    }

    // The call from the state the chassis is in.
    Outcome collect()
    {
        // Clearing first makes the log start at 0 with the call itself; Fault::position and
        // ordinal() count from there.
        chassis_->clear_transactions();
        chassis_->clear_file_accesses();
        for (vexa_test::LogCapture *l : logs_)
            l->clear();
        // The row fills in what it knows of the call; the traffic, file accesses and messages are
        // added below.
        Outcome o = row_.call(*ctx_);
        o.log = chassis_->transactions();
        o.files = chassis_->file_accesses();
        for (vexa_test::LogCapture *l : logs_)
            for (const auto &line : l->lines())
                o.messages.push_back(line.text);
        return o;
    }

    // The faults the healthy call's traffic allows.
    std::vector<Fault> faults_of(const Outcome &healthy) const
    {
        std::vector<Fault> faults;
        std::map<std::pair<int, uint16_t>, int> groups;
        // Bus -1 equals no real bus, so the first transaction always opens group 1 of its address.
        std::pair<int, uint16_t> previous{-1, 0};
        std::size_t in_group = 0;
        for (std::size_t p = 0; p < healthy.log.size(); ++p) {
            const Transaction &t = healthy.log[p];
            const std::pair<int, uint16_t> where{t.bus, t.address};
            if (where != previous) {
                ++groups[where];
                in_group = 0;
            } else {
                ++in_group;
            }
            previous = where;
            Fault f;
            f.position = p;
            f.target = t;
            f.group = groups[where];
            f.in_group = in_group;
            std::vector<FaultKind> kinds = {FaultKind::no_ack, FaultKind::error};
            // A block read without data is left out, as one byte less than 0 is no count.
            if (is_block_read(t.kind) && !t.data.empty())
                kinds.insert(kinds.end(), {FaultKind::short_count, FaultKind::long_count});
            // A write brings back no value that could be falsified.
            if (!is_write(t.kind))
                kinds.push_back(FaultKind::wrong_value);
            // A block read with data yields five faults, another read three and a write two.
            for (FaultKind k : kinds) {
                f.kind = k;
                faults.push_back(f);
            }
        }
        std::set<std::string> seen;
        for (const auto &a : healthy.files) {
            // Repeated accesses to a file give its faults once for each direction. A file that is
            // both read and stored gets the four read faults and the two store faults.
            if (!seen.insert((a.write ? "w " : "r ") + a.path).second)
                continue;
            std::vector<FaultKind> kinds;
            if (a.write)
                kinds = {FaultKind::file_missing, FaultKind::file_unwritable};
            else
                kinds = {FaultKind::file_missing, FaultKind::file_empty, FaultKind::file_unreadable,
                         FaultKind::file_garbage};
            for (FaultKind k : kinds) {
                Fault f;
                f.kind = k;
                f.path = a.path;
                faults.push_back(f);
            }
        }
        return faults;
    }

    // The fault's transaction is the k-th at its address of the call.
    unsigned ordinal(const Fault &f, const Outcome &healthy) const
    {
        // Faults are armed by address, not by position in the log. With traffic A B A, the fault
        // at position 2 is the second at A, so k is 2; the fault's own transaction is counted, so
        // k is at least 1.
        unsigned k = 0;
        for (std::size_t p = 0; p <= f.position; ++p)
            if (healthy.log[p].bus == f.target.bus && healthy.log[p].address == f.target.address)
                ++k;
        return k;
    }

    std::optional<std::string> file_text(const std::string &path) const
    {
        return is_switch_file(path) ? chassis_->read_switch_temperature()
                                    : chassis_->read_sysfs(path);
    }

    void put_file(const std::string &path, const std::string &text) const
    {
        if (is_switch_file(path))
            chassis_->write_switch_temperature(text);
        else
            chassis_->write_sysfs_binary(path, std::vector<uint8_t>(text.begin(), text.end()));
    }

    // File faults change the file at once and need restore() afterwards. Transaction faults are
    // only armed here and strike when the call reaches the k-th transaction at the address.
    void inject(const Fault &f, const Outcome &healthy)
    {
        Chassis &c = *chassis_;
        if (f.on_file()) {
            // The content must be saved before the switch, which removes or overwrites it.
            saved_ = file_text(f.path);
            switch (f.kind) {
            case FaultKind::file_missing:
                if (is_switch_file(f.path))
                    c.remove_switch_temperature();
                else
                    c.remove_sysfs(f.path);
                break;
            case FaultKind::file_empty:
                put_file(f.path, "");
                break;
            case FaultKind::file_garbage:
                put_file(f.path, garbage_text);
                break;
            // Both kinds use the same chassis call; they differ in whether the healthy call read
            // the file or stored it.
            case FaultKind::file_unreadable:
            case FaultKind::file_unwritable:
                if (is_switch_file(f.path))
                    c.set_switch_temperature_unreadable();
                else
                    c.set_sysfs_unreadable(f.path);
                break;
            default:
                break;
            }
            return;
        }
        const int bus = f.target.bus;
        const uint16_t addr = f.target.address;
        const unsigned k = ordinal(f, healthy);
        const int count = static_cast<int>(f.target.data.size());
        switch (f.kind) {
        case FaultKind::no_ack:
            c.fail_transaction(bus, addr, k, ENXIO);
            break;
        case FaultKind::error:
            c.fail_transaction(bus, addr, k, EIO);
            break;
        case FaultKind::short_count:
            // A healthy answer of 8 bytes claims 7 here, and 9 for the long count.
            c.set_transaction_block_count(bus, addr, k, count - 1);
            break;
        case FaultKind::long_count:
            c.set_transaction_block_count(bus, addr, k, count + 1);
            break;
        case FaultKind::wrong_value:
            c.corrupt_transaction(bus, addr, k, 0xFF);
            break;
        default:
            break;
        }
    }

    void restore(const Fault &f)
    {
        // Also brings back a file that was removed. If there was no content to save, nothing is
        // written.
        if (f.on_file() && saved_)
            put_file(f.path, *saved_);
        saved_.reset();
        // Disarms a transaction fault the call never got to, which could otherwise strike in a
        // later run.
        chassis_->clear_faults();
    }

    // The traffic before the fault is the healthy call's, and the fault hit
    // the transaction it was meant for.
    static bool reached(const Fault &f, const Outcome &got, const Outcome &healthy)
    {
        // A file fault has no position in the bus traffic to compare.
        if (f.on_file())
            return true;
        if (got.log.size() <= f.position)
            return false;
        // The fault's own transaction is included. Only shapes are compared, so other values read
        // on the way do not count as a deviation.
        for (std::size_t p = 0; p <= f.position; ++p)
            if (shape(got.log[p]) != shape(healthy.log[p]))
                return false;
        return true;
    }

    Outcome attempt(const Fault &f, const Outcome &healthy)
    {
        if (row_.prepare)
            row_.prepare(*ctx_);
        // Comes after the preparation, since ordinal() counts the call's transactions only and the
        // preparation's would shift k.
        inject(f, healthy);
        // Taken right before the call, so descriptors opened by the preparation or the injection
        // are not held against it.
        const std::set<int> before = open_fds();
        Outcome got = collect();
        leaked_ = leaked(before);
        // Answers of the chassis's own loop may hold a descriptor for a moment.
        for (int tries = 0; tries < 20 && !leaked_.empty(); ++tries) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            leaked_ = leaked(before);
        }
        // A transaction fault that the call met is spent; any other is
        // cleared, with the file it changed.
        if (f.on_file() || !reached(f, got, healthy))
            restore(f);
        return got;
    }

    // Descriptors opened by the call on the chassis's nodes and files, left open.
    std::string leaked(const std::set<int> &before) const
    {
        std::string out;
        const std::string root = chassis_->root();
        for (int fd : open_fds()) {
            if (before.count(fd) != 0)
                continue;
            const std::string target = fd_target(fd);
            // Other new descriptors of the process are ignored; only targets under these two
            // prefixes count.
            if (target.starts_with(root) || target.starts_with("/var/run/broadcom"))
                out += std::to_string(fd) + " -> " + target + "; ";
        }
        return out;
    }

    // A wrong value that a read-modify-write stored back leaves the
    // hardware in another state than the healthy call found it.
    static bool stored_other_data(const Fault &f, const Outcome &got, const Outcome &healthy)
    {
        if (f.kind != FaultKind::wrong_value)
            return false;
        // Writes before the fault cannot depend on it, so the search starts behind it. A write
        // with other data, of another shape or past the end of the healthy log counts as a change.
        for (std::size_t p = f.position + 1; p < got.log.size(); ++p) {
            if (!is_write(got.log[p].kind))
                continue;
            if (p >= healthy.log.size() || shape(got.log[p]) != shape(healthy.log[p]) ||
                got.log[p].data != healthy.log[p].data)
                return true;
        }
        return false;
    }

    // Brings the chassis into the starting state, makes the attempt, confirms that the fault took
    // effect and then applies the row's first matching rule.
    void sweep_one(const Fault &f, const Outcome &healthy)
    {
        // The call after build() is not judged: like the first call in reference(), it brings a
        // new chassis into the state the healthy call started from.
        if (dirty_) {
            ++rebuilds_;
            build();
            call();
            dirty_ = false;
        }
        Outcome got = attempt(f, healthy);
        dirty_ = stored_other_data(f, got, healthy);
        if (!reached(f, got, healthy)) {
            // An earlier run left the chassis in another state: start again
            // from a fresh one.
            ++rebuilds_;
            build();
            call();
            got = attempt(f, healthy);
            // There is one retry only. If the traffic deviates again on a fresh chassis, this
            // fatal failure ends the whole sweep, as run() stops on it.
            ASSERT_TRUE(reached(f, got, healthy))
                << "the traffic before the fault is not the healthy call's";
        }
        // Without this, an injection that had no effect would look like a call that copes with the
        // fault.
        if (!f.on_file()) {
            const Transaction &t = got.log[f.position];
            switch (f.kind) {
            case FaultKind::no_ack:
            case FaultKind::error:
                EXPECT_NE(t.result, 0) << "the fault did not take";
                break;
            case FaultKind::short_count:
            case FaultKind::long_count:
                // A wrong count may show as a failed transaction or as one with another length
                // than the healthy answer; either will do.
                EXPECT_TRUE(t.result != 0 || t.data.size() != f.target.data.size())
                    << "the fault did not take";
                break;
            default:
                break;
            }
        }
        const int failures_before = failure_count();
        EXPECT_TRUE(got.guards_intact) << "written outside the output buffer";
        EXPECT_EQ(leaked_, "") << "descriptors left open";
        bool ruled = false;
        // The first match decides, so a row lists its special cases before its general ones.
        for (const Rule &rule : row_.rules) {
            if (rule.match(f, *ctx_)) {
                rule.check(f, got, healthy, *ctx_);
                ruled = true;
                break;
            }
        }
        // A fault nobody has ruled on is a failure, so a row must cover all the faults its traffic
        // produces.
        if (!ruled)
            ADD_FAILURE() << "no rule of the row says what this fault gives (result " << got.status
                          << ")";
        // Setting the variable, to whatever value, prints the traffic of each run, and marks the
        // test as failed by doing so.
        if (failure_count() != failures_before || std::getenv("VEXA_SWEEP_SHOW") != nullptr)
            ADD_FAILURE() << "the run: result " << got.status << "\n" << traffic(got);
    }

    // Counts the recorded parts of the running test. A passing EXPECT records none, so a higher
    // number after some checks means that one of them failed. It needs a test in progress.
    static int failure_count()
    {
        return ::testing::UnitTest::GetInstance()
            ->current_test_info()
            ->result()
            ->total_part_count();
    }

    static std::string traffic(const Outcome &o)
    {
        std::string out;
        for (const Transaction &t : o.log)
            out += "  " + vexa_test::bus_line(t) + "\n";
        for (const auto &a : o.files)
            out += std::string(a.write ? "  store " : "  read ") + a.path + "\n";
        for (const std::string &m : o.messages)
            out += "  log: " + m;
        return out;
    }

    const Row &row_;
    Model model_;
    const tarn_test::Library &lib_;
    const tarn_test::ModelFacts &facts_;
    vexa::host::Driver driver_;
    std::unique_ptr<Chassis> chassis_;
    std::unique_ptr<Ctx> ctx_;
    std::vector<vexa_test::LogCapture *> logs_;
    // The file's content between inject() and restore().
    std::optional<std::string> saved_;
    // Belongs to the latest attempt; sweep_one reads it after a retry has replaced it.
    std::string leaked_;
    int rebuilds_ = 0;
    // Set by one run and acted on at the start of the next, so the last fault does not cause a
    // needless rebuild.
    bool dirty_ = false;
};

} // namespace

void run(const Row &row, Model model)
{
    // The skip returns before a Runner exists, so neither the library nor a chassis is asked for.
    if (row.needs_switch_file && !Chassis::switch_temperature_available())
        GTEST_SKIP() << Chassis::switch_temperature_unavailable_reason();
    Runner(row, model).run();
}

} // namespace sweep
