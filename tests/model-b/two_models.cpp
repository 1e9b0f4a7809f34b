// The two libraries and the facts of each model.
#include "two_models.hpp"

#include <memory>

namespace two_models
{

namespace
{

// Supplies the expected values and the loaded driver library for whichever model a test is run
// with. The tables are constant, and facts() and library() hand out references to objects shared
// by all tests. An object list is built from {type, count} runs, with the type in the top byte and
// numbers from 1: {2, 6} gives 0x02000001 to 0x02000006, in the order of the runs.
std::vector<oid> oids(std::initializer_list<std::pair<uint32_t, int>> runs)
{
    std::vector<oid> list;
    for (auto [type, count] : runs)
        for (int n = 1; n <= count; ++n)
            list.push_back((type << 24) | static_cast<uint32_t>(n));
    return list;
}

// Initialized by position, so the values must follow the field order of ModelFacts; two swapped
// integers would still compile.
const ModelFacts model_a_facts = {
    Model::a,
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

// The configuration rows are in this model's own table order: INCLUDE_DEBUG and LPMODE_DEFAULT
// come last here, but before the fan speeds in model A.
const ModelFacts model_b_facts = {
    Model::b,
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

// Library cannot be copied, so both are constructed in place, a before b. A failed load does not
// throw; it is kept in the object for loaded() and error().
struct Loaded {
    Library a{MODEL_A_LIBRARY};
    Library b{MODEL_B_LIBRARY};
};

} // namespace

// Every value other than Model::a gets model B's facts. The tables are built during static
// initialization, so do not call this from another file's static initializers.
const ModelFacts &facts(Model model)
{
    return model == Model::a ? model_a_facts : model_b_facts;
}

const Library &library(Model model)
{
    // Built once, on the first call for either model, and kept until the program exits, so
    // returned references and looked-up symbols stay valid throughout the tests.
    static const auto loaded = std::make_unique<Loaded>();
    return model == Model::a ? loaded->a : loaded->b;
}

std::vector<std::string> eeprom_reads(const ModelFacts &model, int bus, int address)
{
    return model.eeprom_read == EepromRead::bytes ? vexa_test::eeprom_byte_reads(bus, address)
                                                  : vexa_test::eeprom_block_reads(bus, address);
}

std::string model_label(const ::testing::TestParamInfo<Model> &info)
{
    // GoogleTest accepts only letters, digits and underscores in this suffix, so the label is used
    // and not the dashed platform name.
    return facts(info.param).label;
}

} // namespace two_models
