// The fault sweep of the driver libraries' hardware-facing functions.
//
// A row names one call of one exported function (with its arguments and
// output buffers) and the rules that say what the function must answer
// when its hardware fails. The runner makes the call once on a healthy
// chassis and takes its transaction log and the files it opened, then
// makes it again for every fault that log allows, one at a time:
//
//   each transaction   no acknowledge (ENXIO), an error (EIO), and, for a
//                      block read, a count one short and one too long; for
//                      a read, a wrong value (every byte inverted)
//   each file read     missing, empty, unreadable (EISDIR), garbage text
//   each file written  missing, unwritable (a directory)
//
// Every run is checked for what every function owes, whatever its rules:
// the fault hit the transaction it was meant for (the traffic before it is
// the healthy call's), nothing was written outside the output buffers
// (guard bytes around them), no descriptor was left open and, in the
// address-sanitizer build, nothing leaked. Then the first rule whose match
// takes the fault checks the outcome; a fault that no rule takes fails the
// row, so that a row says what happens for every fault it can meet.
#pragma once

#include "vexa_test/models.hpp"

#include "sim/chassis.hpp"
#include "sim/transaction.hpp"
#include "vexa/records.h"
#include "vexa/status.h"

#include <cstddef>
#include <cstdint>
#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace sweep
{

using tarn_test::Model;
using vexa::sim::Chassis;
using vexa::sim::Kind;
using vexa::sim::Transaction;

enum class FaultKind {
    no_ack,          // the address is not acknowledged (ENXIO)
    error,           // the transfer fails (EIO)
    short_count,     // a block read delivers one byte less than asked
    long_count,      // a block read delivers one byte more than asked
    wrong_value,     // a read delivers every byte inverted
    file_missing,    // the file is not there
    file_empty,      // the file is empty
    file_unreadable, // the file opens but every read fails
    file_garbage,    // the file holds text that is no value
    file_unwritable, // a directory stands where the file belongs
};

const char *to_string(FaultKind kind);

struct Fault {
    FaultKind kind = FaultKind::no_ack;
    // Transaction faults: the transaction of the healthy log that fails,
    // its position there, the run of consecutive transactions at its
    // address it belongs to (1 = the first such run of the call) and its
    // position in that run (0-based).
    std::size_t position = 0;
    Transaction target;
    int group = 0;
    std::size_t in_group = 0;
    // File faults.
    std::string path;

    bool on_file() const;
    // A fault that makes the hardware fail (anything but a wrong value and
    // garbage text).
    bool failure() const;
    std::string describe() const;
};

// What a call gave.
struct Outcome {
    int status = ST_OK;           // the result (ST_OK for a function that returns nothing)
    std::vector<uint8_t> out;     // the output buffer as the call left it
    bool out_untouched = false;   // the output buffer holds what it held before the call
    bool guards_intact = true;    // the guard bytes around the output buffer are intact
    std::string text;             // what the call printed
    std::vector<Transaction> log; // what reached the bus
    std::vector<Chassis::FileAccess> files;
    std::vector<std::string> messages; // the libraries' log lines
};

struct Ctx {
    Chassis &chassis;
    const tarn_test::Library &lib;
    const tarn_test::ModelFacts &model;
    Model id() const { return model.model; }
    template <class F> F fn(const std::string &name) const { return lib.fn<F>(name); }
};

// An output buffer of `size` bytes between guard bytes, filled with `fill`
// before the call.
class Guarded
{
  public:
    explicit Guarded(std::size_t size, uint8_t fill = 0x5C);
    void *get() { return bytes_.data() + guard; }
    template <class T> T *as() { return static_cast<T *>(get()); }
    // Records the buffer in the outcome.
    void finish(Outcome &o) const;

  private:
    static constexpr std::size_t guard = 64;
    std::size_t size_;
    uint8_t fill_;
    std::vector<uint8_t> bytes_;
};

// The output buffer as a record of type T (zero where the buffer is shorter).
template <class T> T record(const Outcome &o)
{
    T copy;
    std::memset(&copy, 0, sizeof copy);
    std::memcpy(&copy, o.out.data(), std::min(sizeof copy, o.out.size()));
    return copy;
}

// ---- rules

using MatchFn = std::function<bool(const Fault &, const Ctx &)>;
struct Match {
    MatchFn fn;
    bool operator()(const Fault &f, const Ctx &c) const { return fn(f, c); }
};
Match operator&&(Match a, Match b);
Match operator||(Match a, Match b);
Match operator!(Match a);

// Every fault; those that make the hardware fail; wrong values and garbage.
extern const Match any, failure, wrong;
// Faults of transactions, of files.
extern const Match transaction, file;
Match kind(FaultKind k);
// The transaction is a read, a write.
extern const Match read, write;
// The transaction is one at this bus and address (the bus from the model).
Match at(std::function<int(const tarn_test::ModelFacts &)> bus, uint16_t address);
// One with the model's CPLDs (0x31, 0x32, 0x33) or of the master CPLD alone.
extern const Match cpld, master_cpld;
// At this register (any device).
Match reg(int r);
// The n-th run of consecutive transactions at its address.
Match group(int n);
// A file whose path ends in the text.
Match file_named(const std::string &suffix);

using Check =
    std::function<void(const Fault &, const Outcome &got, const Outcome &healthy, const Ctx &)>;
Check all(std::initializer_list<Check> checks);
// The result is one of these.
Check status_in(std::initializer_list<int> codes);
// The result is not negative.
Check succeeds();
// The result and the output as the healthy call gave them.
Check as_healthy();
// A failure among these codes, or the healthy call's result and output
// (a fault the function may get past: the result is then the healthy one).
Check fails_or_as_healthy(std::initializer_list<int> codes);
// The output buffer is as it was before the call.
Check untouched();
// The output holds a record of type T: a check of it against the healthy one.
template <class T> Check record_check(std::function<void(const T &, const T &)> fn)
{
    return [fn](const Fault &, const Outcome &got, const Outcome &healthy, const Ctx &) {
        fn(record<T>(got), record<T>(healthy));
    };
}
// The record's object header (id, description, parent, children) is the
// healthy call's.
Check header_kept();
// A library message holds the text.
Check logged(const std::string &text);
// Every write of the healthy call was tried, but a modify's write after its
// failed read (the call goes on past a failure).
Check every_write_tried();
// The printed text as a function of the healthy one.
Check text(std::function<void(const std::string &got, const std::string &healthy)> fn);

struct Rule {
    Match match;
    Check check;
};

struct Row {
    std::string name;
    std::vector<Model> models;
    // Run before every call (the healthy ones too), to put the chassis into
    // the state the call starts from.
    std::function<void(const Ctx &)> prepare;
    std::function<Outcome(const Ctx &)> call;
    // What the healthy call gives (default: a result that is not negative).
    Check healthy;
    std::vector<Rule> rules;
    // The call needs the switch-temperature file.
    bool needs_switch_file = false;
};

// Every row of the sweep.
const std::vector<Row> &rows();

// Runs the sweep of one row on a fresh chassis of the model (gtest
// failures name the row, the model and the fault).
void run(const Row &row, Model model);

// Sizes of each model's FRU records.
struct FruSizes {
    std::size_t fan, psu;
};
FruSizes fru_sizes(Model model);

} // namespace sweep
