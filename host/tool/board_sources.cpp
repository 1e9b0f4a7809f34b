/*
 * Finds the platform's model row and returns a pointer into it, uncopied.
 */
#include "board_sources.hpp"

namespace vexa::tool
{

const BoardSources *board_sources(const std::string &platform)
{
    const host::ModelRow *row = host::model_of_platform(platform);
    return row != nullptr ? &row->board : nullptr;
}

} // namespace vexa::tool
