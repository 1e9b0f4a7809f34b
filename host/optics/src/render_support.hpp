// Pieces the text and the JSON renderers share.
#pragma once

#include <string>

namespace vexa::optics::detail
{

// A statement or note as a sentence: first letter capital, a full stop.
std::string sentence(const std::string &text);

} // namespace vexa::optics::detail
