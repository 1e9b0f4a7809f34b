// Problems of many passes: said when they begin (and again when their text
// changes), once a pass at most, and their end said once, at the severity
// info.
#include "problem_log.hpp"

#include <gtest/gtest.h>

namespace
{

using namespace vexa::tool;

TEST(ProblemLog, SaysABeginningAndAnEndOnce)
{
    ProblemLog problems;
    std::vector<std::string> said;
    const auto note = [&](const std::string &key, const std::string &text) {
        problems.note(
            key, text, [&] { said.push_back(text); }, key + " ended");
    };
    testing::internal::CaptureStderr();
    // Pass 1: two problems, one of them met twice.
    note("a", "a: failing");
    note("b", "b: failing");
    note("a", "a: failing");
    problems.pass_done();
    // Pass 2: the same again, and b's text changes.
    note("a", "a: failing");
    note("b", "b: failing worse");
    problems.pass_done();
    // Pass 3: a has ended.
    note("b", "b: failing worse");
    problems.pass_done();
    // Pass 4: b has ended; a comes back.
    note("a", "a: failing");
    problems.pass_done();
    const std::string ended = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, (std::vector<std::string>{"a: failing", "b: failing", "b: failing worse",
                                              "a: failing"}));
    EXPECT_EQ(ended, "vexa-platform: info: a ended\nvexa-platform: info: b ended\n");
}

} // namespace
