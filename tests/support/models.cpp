// The facts of each model and its library.
#include "vexa_test/models.hpp"

#include <map>
#include <stdexcept>
#include <memory>

namespace tarn_test
{

namespace
{

// Holds the expected facts of each model and loads the driver libraries that the tests run
// against. The generated list of libraries decides which models are tested and in what order, and
// a model's name joins its list entry to its facts. A model found on only one side is refused with
// std::logic_error when it is asked for. Facts live in static objects and libraries in a static
// map, so the references handed out stay valid while tests run.
std::vector<oid> oids(std::initializer_list<std::pair<uint32_t, int>> runs)
{
    std::vector<oid> list;
    // The type goes in the top byte and a count from 1 in the rest: {2, 6} gives 0x02000001 to
    // 0x02000006. A count of 0 adds nothing.
    for (auto [type, count] : runs)
        for (int n = 1; n <= count; ++n)
            list.push_back((type << 24) | static_cast<uint32_t>(n));
    return list;
}

const ModelFacts model_a_facts = {
    Model::a,
    "a",
    "model_a",
    "x86-64-tarn-m71-q5-r0",
    "x86_64_tarn_m71_q5",
    2,
    54,
    {
        {"X86_64_TARN_M71_Q5_CONFIG_INCLUDE_LOGGING", "1"},
        {"X86_64_TARN_M71_Q5_CONFIG_LOG_OPTIONS_DEFAULT", "HUX_LOG_OPTIONS_DEFAULT"},
        {"X86_64_TARN_M71_Q5_CONFIG_LOG_BITS_DEFAULT", "HUX_LOG_BITS_DEFAULT"},
        {"X86_64_TARN_M71_Q5_CONFIG_LOG_CUSTOM_BITS_DEFAULT", "0"},
        {"X86_64_TARN_M71_Q5_CONFIG_PORTING_STDLIB", "1"},
        {"X86_64_TARN_M71_Q5_CONFIG_PORTING_INCLUDE_STDLIB_HEADERS", "1"},
        {"X86_64_TARN_M71_Q5_CONFIG_INCLUDE_RUVO", "0"},
        {"X86_64_TARN_M71_Q5_CONFIG_INCLUDE_DEBUG", "0"},
        {"X86_64_TARN_M71_Q5_CONFIG_LPMODE_DEFAULT", "0"},
        {"X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_MAX", "19000"},
        {"X86_64_TARN_M71_Q5_CONFIG_SYS_FAN_RPM_FAILED", "1000"},
        {"X86_64_TARN_M71_Q5_CONFIG_PSU_FAN_RPM_MAX", "18000"},
    },
    // Thermal sensors 1..6, fans 1..6, power supplies 1..2, LEDs 1..8.
    oids({{2, 6}, {3, 6}, {4, 2}, {5, 8}}),
    EepromRead::blocks,
    6,
    "3-",
    0x00,
};

// The settings match model A's apart from their prefix, but the last two here, debug and low-power
// mode, come before the fan speeds there. Keep each list in its own order.
const ModelFacts model_b_facts = {
    Model::b,
    "b",
    "model_b",
    "x86-64-tarn-m73-q6-r0",
    "x86_64_tarn_m73_q6",
    10,
    32,
    {
        {"X86_64_TARN_M73_Q6_CONFIG_INCLUDE_LOGGING", "1"},
        {"X86_64_TARN_M73_Q6_CONFIG_LOG_OPTIONS_DEFAULT", "HUX_LOG_OPTIONS_DEFAULT"},
        {"X86_64_TARN_M73_Q6_CONFIG_LOG_BITS_DEFAULT", "HUX_LOG_BITS_DEFAULT"},
        {"X86_64_TARN_M73_Q6_CONFIG_LOG_CUSTOM_BITS_DEFAULT", "0"},
        {"X86_64_TARN_M73_Q6_CONFIG_PORTING_STDLIB", "1"},
        {"X86_64_TARN_M73_Q6_CONFIG_PORTING_INCLUDE_STDLIB_HEADERS", "1"},
        {"X86_64_TARN_M73_Q6_CONFIG_INCLUDE_RUVO", "0"},
        {"X86_64_TARN_M73_Q6_CONFIG_SYS_FAN_RPM_MAX", "19000"},
        {"X86_64_TARN_M73_Q6_CONFIG_SYS_FAN_RPM_FAILED", "1000"},
        {"X86_64_TARN_M73_Q6_CONFIG_PSU_FAN_RPM_MAX", "18000"},
        {"X86_64_TARN_M73_Q6_CONFIG_INCLUDE_DEBUG", "0"},
        {"X86_64_TARN_M73_Q6_CONFIG_LPMODE_DEFAULT", "0"},
    },
    // Thermal sensors 1..7, fans 1..6, power supplies 1..2, LEDs 1..8.
    oids({{2, 7}, {3, 6}, {4, 2}, {5, 8}}),
    EepromRead::bytes,
    2,
    "11-",
    0x0A,
};

// facts() and models() search only this array, so a new model's facts take effect once their
// address is added here.
const ModelFacts *const known_facts[] = {&model_a_facts, &model_b_facts};

// The driver library of every model of the list of models, by name
// (generated from the list: platform/CMakeLists.txt).
struct LibraryPath {
    // Must equal a ModelFacts name, such as "a", since both models() and library() match on that
    // text.
    const char *model;
    const char *path;
};
constexpr LibraryPath library_paths[] = {
#include "vexa_test/model_libraries.inc"
};

// Every library of the list, loaded at once.
struct Loaded {
    // Library can be neither copied nor moved, so the map owns each one through a pointer.
    std::map<std::string, std::unique_ptr<Library>> by_name;
    Loaded()
    {
        // A library that fails to load does not throw here. It is stored with its error text, and
        // the fixtures report it through loaded() and error().
        for (const LibraryPath &l : library_paths)
            by_name.emplace(l.model, std::make_unique<Library>(l.path));
    }
};

} // namespace

const ModelFacts &facts(Model model)
{
    for (const ModelFacts *f : known_facts)
        if (f->model == model)
            return *f;
    throw std::logic_error("no facts of this model (tests/support/models.cpp)");
}

const std::vector<Model> &models()
{
    // If the lambda throws, the static stays uninitialised and the next call tries again.
    static const std::vector<Model> list = [] {
        std::vector<Model> in_order;
        for (const LibraryPath &l : library_paths) {
            const ModelFacts *found = nullptr;
            for (const ModelFacts *f : known_facts)
                if (std::string(f->name) == l.model)
                    found = f;
            // A model of the list needs its facts here before its library
            // can run the tables of cases.
            if (found == nullptr)
                throw std::logic_error(std::string("no facts of model ") + l.model +
                                       " (tests/support/models.cpp)");
            // The order follows the list of libraries, not known_facts.
            in_order.push_back(found->model);
        }
        return in_order;
    }();
    return list;
}

const Library &library(Model model)
{
    // Built once, on the first call from any thread. The libraries stay loaded until the program
    // ends, when the map's destruction closes them.
    static const auto loaded = std::make_unique<Loaded>();
    const auto it = loaded->by_name.find(facts(model).name);
    // Reached by a model that has facts but no entry in the generated list.
    if (it == loaded->by_name.end())
        throw std::logic_error(std::string("model ") + facts(model).name +
                               " is not in the list of models");
    return *it->second;
}

std::vector<std::string> eeprom_reads(const ModelFacts &model, int bus, int address)
{
    return model.eeprom_read == EepromRead::bytes ? vexa_test::eeprom_byte_reads(bus, address)
                                                  : vexa_test::eeprom_block_reads(bus, address);
}

std::string model_label(const ::testing::TestParamInfo<Model> &info)
{
    // Used as the suffix of a test's name, so a label may hold only letters, digits and
    // underscores and must differ between models.
    return facts(info.param).label;
}

} // namespace tarn_test
