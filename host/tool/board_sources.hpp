// Where each platform keeps the raw state that its driver library reads and
// does not name in its exported tables (the I2C devices and the files of the
// thermal sensors): the board facts of the host's row of the model
// (library_lookup.hpp), made at build time from the model's board tables.
#pragma once

#include "library_lookup.hpp"

#include <string>

namespace vexa::tool
{

using host::BoardSources;
using host::I2cSource;
using host::SourceKind;

// The table of the platform, or null.
const BoardSources *board_sources(const std::string &platform);

} // namespace vexa::tool
