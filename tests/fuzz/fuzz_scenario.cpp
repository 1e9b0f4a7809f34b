// Arbitrary text as a scenario file of the virtual chassis, read and checked
// without a chassis: a scenario is taken or refused with a message (a
// SimError that says what is wrong), never anything else: no other
// exception, no read outside the text, no leak, no stack overflow from deep
// nesting.
#include "sim/scenario.hpp"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const std::string text(reinterpret_cast<const char *>(data), size);
    try {
        vexa::sim::check_scenario(text);
    } catch (const vexa::sim::SimError &e) {
        if (e.what()[0] == '\0')
            __builtin_trap(); // a refusal says why
    }
    return 0;
}
