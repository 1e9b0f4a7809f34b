// The table of the switch models (see models.hpp).
#include "models/models.hpp"

namespace vexa::sim::models
{

namespace
{

// Answers each model lookup by a linear scan of one constant table. The rows live as long as the
// program, so callers may keep the references, pointers and span they get.
const Row rows[] = {
    {Model::a, "a", "x86-64-tarn-m71-q5-r0", &layout::model_a},
    {Model::b, "b", "x86-64-tarn-m73-q6-r0", &layout::model_b},
    {Model::bare, "bare", nullptr, nullptr},
};

} // namespace

std::span<const Row> all()
{
    return rows;
}

const Row &of(Model model)
{
    for (const Row &row : rows)
        if (row.model == model)
            return row;
    throw SimError("no virtual chassis of model " + std::to_string(static_cast<int>(model)));
}

const Row *named(std::string_view name)
{
    for (const Row &row : rows)
        if (name == row.name)
            return &row;
    return nullptr;
}

const Row *of_platform(std::string_view platform)
{
    // The null test must come first: comparing a string_view with a null `const char *` is
    // undefined. The bare chassis is therefore never found by platform.
    for (const Row &row : rows)
        if (row.platform != nullptr && platform == row.platform)
            return &row;
    return nullptr;
}

std::string names()
{
    std::string list;
    for (const Row &row : rows)
        list += (list.empty() ? "" : ", ") + std::string(row.name);
    return list;
}

} // namespace vexa::sim::models
