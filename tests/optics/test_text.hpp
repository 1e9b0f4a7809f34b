// Expected text built the way the renderer lays out a line: label and colon,
// the value from column 22.
#pragma once

#include <string>

namespace optics_test
{

inline std::string line(const std::string &label, const std::string &value, size_t indent = 2)
{
    std::string l = std::string(indent, ' ') + label + ":";
    l.append(l.size() < 22 ? 22 - l.size() : 1, ' ');
    return l + value + "\n";
}

// Whether `text` holds `part`, for EXPECT_PRED2.
inline bool holds(const std::string &text, const std::string &part)
{
    return text.find(part) != std::string::npos;
}

} // namespace optics_test
