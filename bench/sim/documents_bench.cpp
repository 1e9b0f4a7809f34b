// What reading the simulator's JSON documents costs, as chassis-sim reads
// them: a dump of model A with 100,000 file entries (about 3 MB) read from
// its file and checked whole, and a scenario that is one object of 80,000
// empty objects, read and refused. Neither needs a chassis.
#include "sim/chassis.hpp"
#include "sim/dump.hpp"
#include "sim/scenario.hpp"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

namespace
{

// Builds the whole document in memory. In the raw string the backslash and the n stay two
// characters, which JSON reads as a newline, so each entry's text is "1" and a line end.
std::string generated_dump(int files)
{
    std::string text =
        R"({"schema_version": 1, "platform": {"name": "x86-64-tarn-m71-q5-r0"}, "raw": {"files": {)";
    for (int i = 0; i < files; ++i) {
        if (i > 0)
            text += ", ";
        text += "\"/sys/x/f" + std::to_string(i) + R"(": {"text": "1\n"})";
    }
    return text + "}}}";
}

// For a count of 2 the result is {"k0": {}, "k1": {}}; the index in each key keeps the keys
// distinct.
std::string empty_objects(int count)
{
    std::string text = "{";
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? ", \"k" : "\"k") + std::to_string(i) + "\": {}";
    return text + "}";
}

// A temporary file that lives as long as the object. Copying is deleted because two owners would
// unlink the same path.
class File
{
  public:
    explicit File(const std::string &text)
    {
        // mkstemp replaces the X's in place, so the array must be writable and path_ can be set
        // only after the call.
        char name[] = "/tmp/vexa-documents-bench-XXXXXX";
        const int fd = ::mkstemp(name);
        if (fd < 0)
            throw std::runtime_error("mkstemp failed");
        path_ = name;
        // A short write counts as a failure too, since a truncated dump would not be the document
        // to measure.
        const bool whole = ::write(fd, text.data(), text.size()) == ssize_t(text.size());
        ::close(fd);
        if (!whole)
            throw std::runtime_error("cannot write " + path_);
    }
    ~File() { ::unlink(path_.c_str()); }
    File(const File &) = delete;
    File &operator=(const File &) = delete;
    const std::string &path() const { return path_; }

  private:
    std::string path_;
};

// The text and its file are made before the loop, so the timing covers reading and the entry
// count, not generation.
void LoadDump(benchmark::State &state)
{
    const int files = static_cast<int>(state.range(0));
    const std::string text = generated_dump(files);
    const File file(text);
    for (auto _ : state) {
        vexa::sim::DumpState dump = vexa::sim::read_dump_file(file.path());
        if (dump.files().size() != static_cast<std::size_t>(files)) {
            state.SkipWithError("the dump lost entries");
            break;
        }
        benchmark::DoNotOptimize(dump);
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(LoadDump)->Arg(100000)->UseRealTime()->Unit(benchmark::kMillisecond);

// The SimError is the expected outcome here, so an iteration measures the work up to the refusal,
// including the throw and the catch; acceptance ends the benchmark with an error.
void ScenarioOfEmptyObjects(benchmark::State &state)
{
    const std::string text = empty_objects(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        try {
            vexa::sim::check_scenario(text);
            state.SkipWithError("a scenario of unknown keys was accepted");
            break;
        } catch (const vexa::sim::SimError &e) {
            benchmark::DoNotOptimize(e.what());
        }
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(ScenarioOfEmptyObjects)->Arg(80000)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
