// Every test program of the support library prints with the runtime's
// built-in datatypes registered, as a loaded driver library does once the
// host has initialised the runtime.
#include "support.hpp"

namespace
{
[[maybe_unused]] ::testing::Environment *const datatypes =
    ::testing::AddGlobalTestEnvironment(new vexalib_test::DatatypesEnvironment);
}
