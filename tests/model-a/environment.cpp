// The model-A tests print with the runtime's built-in datatypes registered
// (%{errno}, %{8bits}), as a loaded driver library does once the host has
// initialised the runtime.
#include <gtest/gtest.h>

#include "hux/builtin_datatypes.h"

namespace
{

class DatatypesEnvironment : public ::testing::Environment
{
  public:
    void SetUp() override { hux_datatypes_init(); }
};

[[maybe_unused]] ::testing::Environment *const datatypes =
    ::testing::AddGlobalTestEnvironment(new DatatypesEnvironment);

} // namespace
