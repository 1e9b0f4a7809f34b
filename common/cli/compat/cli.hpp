// The command-line conventions under the include name and namespace they had
// when they lived with the host programs ("cli.hpp", vexa::host), for
// chassis-sim until it includes "cli/cli.hpp" and names vexa::cli. Reached
// only through the CMake target vexa_host_common.
#pragma once

#include "cli/cli.hpp"

namespace vexa::host
{

using cli::exit_failure;
using cli::exit_ok;
using cli::exit_usage;
using cli::usage_error;
using cli::UsageError;

using cli::cli_conventions;
using cli::cli_parse;
using cli::split_at_separator;
using cli::SplitArguments;

} // namespace vexa::host
