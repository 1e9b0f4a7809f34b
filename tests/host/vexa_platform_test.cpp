// vexa-platform loads a driver library with dlopen, as the core does, into a
// process that defines nothing of the library but the five core functions.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>

namespace {

struct Outcome {
    int status;
    std::string out;
};

Outcome run(const std::string &command)
{
    Outcome r{-1, {}};
    FILE *p = popen((command + " 2>&1").c_str(), "r");
    if (p == nullptr) {
        return r;
    }
    std::array<char, 4096> buf{};
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0) {
        r.out.append(buf.data(), n);
    }
    int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

const std::string program = VEXA_PLATFORM_BIN;
const std::string model_a_library = MODEL_A_LIBRARY;

size_t count_matches(const std::string &text, const std::regex &re)
{
    return static_cast<size_t>(
        std::distance(std::sregex_iterator(text.begin(), text.end(), re), std::sregex_iterator()));
}

TEST(VexaPlatformShow, PrintsIdentityConfigurationAndObjects)
{
    Outcome r = run(program + " --library " + model_a_library + " show");
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("platform:          x86-64-tarn-m71-q5-r0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("interface version: 1\n"), std::string::npos);
    EXPECT_NE(r.out.find("modules started:   2\n"), std::string::npos);
    EXPECT_EQ(count_matches(r.out, std::regex("\nX86_64_TARN_M71_Q5_CONFIG_[A-Z_]+ = [^\n]+")), 12u)
        << r.out;
    EXPECT_NE(r.out.find("(12 settings)"), std::string::npos);
    EXPECT_NE(r.out.find("objects (22):"), std::string::npos);
    EXPECT_EQ(count_matches(r.out, std::regex("\n  0x0[2-5]0000[0-9a-f]{2}  ")), 22u) << r.out;
    EXPECT_NE(r.out.find("  0x04000002  psu     2\n"), std::string::npos);
    EXPECT_NE(r.out.find("  0x05000008  led     8\n"), std::string::npos);
}

TEST(VexaPlatformShow, DefaultLibraryIsFoundBesideTheProgram)
{
    Outcome r = run(program);
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find("x86-64-tarn-m71-q5-r0"), std::string::npos);
}

TEST(VexaPlatformShow, MissingLibraryAndBadArgumentsAreReported)
{
    Outcome r = run(program + " --library /nonexistent/libvexa.so show");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("cannot load /nonexistent/libvexa.so"), std::string::npos) << r.out;

    r = run(program + " --model c");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("unknown model 'c'"), std::string::npos) << r.out;

    r = run(program + " --library " + model_a_library + " frobnicate");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("unknown command 'frobnicate'"), std::string::npos) << r.out;
}

} // namespace
