// vexa-platform loads a driver library with dlopen, as the core does, into a
// process that defines nothing of the library but the five core functions.
#include "vexa_test/temp_dir.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

namespace
{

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

// A TlvInfo image published with its decoded values ("Wacky Widget", the
// encoder example of the kernelkit/infix documentation, doc/vpd.md).
const std::vector<unsigned char> wacky_widget = {
    0x54, 0x6c, 0x76, 0x49, 0x6e, 0x66, 0x6f, 0x00, 0x01, 0x00, 0x2d, 0x25, 0x13, 0x30,
    0x32, 0x2f, 0x31, 0x33, 0x2f, 0x32, 0x30, 0x32, 0x34, 0x20, 0x31, 0x31, 0x3a, 0x32,
    0x39, 0x3a, 0x35, 0x32, 0x21, 0x0c, 0x57, 0x61, 0x63, 0x6b, 0x79, 0x20, 0x57, 0x69,
    0x64, 0x67, 0x65, 0x74, 0x23, 0x02, 0x23, 0x31, 0xfe, 0x04, 0xdd, 0x69, 0x88, 0x97};

class VexaPlatformOnie : public ::testing::Test
{
  protected:
    std::string write(const std::string &name, const std::vector<unsigned char> &bytes)
    {
        return dir.put(name, std::string(bytes.begin(), bytes.end()));
    }
    vexa_test::TempDir dir;
};

TEST_F(VexaPlatformOnie, ShowsAPublishedImageAsTextAndJson)
{
    std::string image = write("wacky.bin", wacky_widget);
    Outcome text = run(program + " --library " + model_a_library + " onie " + image);
    ASSERT_EQ(text.status, 0) << text.out;
    EXPECT_NE(text.out.find("Product Name: Wacky Widget\n"), std::string::npos) << text.out;
    EXPECT_NE(text.out.find("Serial Number: #1\n"), std::string::npos);
    EXPECT_NE(text.out.find("Manufacture Date: 02/13/2024 11:29:52\n"), std::string::npos);
    // The host started the runtime, so typed conversions print values.
    EXPECT_EQ(text.out.find("{error:"), std::string::npos) << text.out;

    Outcome json = run(program + " --library " + model_a_library + " onie " + image + " --json");
    ASSERT_EQ(json.status, 0) << json.out;
    EXPECT_NE(json.out.find("\"Product Name\" : \"Wacky Widget\""), std::string::npos) << json.out;
    EXPECT_NE(json.out.find("0xdd698897"), std::string::npos) << json.out;
}

TEST_F(VexaPlatformOnie, RefusesCutImagesAndBadArguments)
{
    std::vector<unsigned char> cut(wacky_widget.begin(), wacky_widget.begin() + 20);
    Outcome r = run(program + " --library " + model_a_library + " onie " + write("cut.bin", cut));
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("is not a valid TlvInfo image"), std::string::npos) << r.out;

    r = run(program + " --library " + model_a_library + " onie");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.out.find("usage: vexa-platform onie FILE [--json]"), std::string::npos) << r.out;
}

// What cannot be a TlvInfo image is refused with the reason, without being
// read whole and without waiting on it: a directory, a FIFO without a
// writer, a character device that never ends, a file larger than the largest
// image (a sparse gigabyte), and files shorter than the header.
TEST_F(VexaPlatformOnie, RefusesWhatCannotBeAnImage)
{
    const std::string fifo = dir.file("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string huge = dir.file("huge.bin");
    ASSERT_EQ(truncate(write("huge.bin", {}).c_str(), off_t{1} << 30), 0);
    std::vector<unsigned char> one_too_many(2049, 0);
    const struct {
        std::string file;
        std::string message;
    } cases[] = {
        {dir.path(), dir.path() + ": is a directory\n"},
        {fifo, fifo + ": is not a regular file\n"},
        {"/dev/zero", "/dev/zero: is not a regular file\n"},
        {huge, huge + ": is 1073741824 bytes, more than 2048\n"},
        {write("big.bin", one_too_many), dir.file("big.bin") + ": is 2049 bytes, more than 2048\n"},
        {write("empty.bin", {}),
         dir.file("empty.bin") + ": is 0 bytes, shorter than a TlvInfo header\n"},
        {write("ten.bin", {wacky_widget.begin(), wacky_widget.begin() + 10}),
         dir.file("ten.bin") + ": is 10 bytes, shorter than a TlvInfo header\n"},
        {dir.file("missing.bin"), dir.file("missing.bin") + ": No such file or directory\n"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.file);
        Outcome r =
            run("timeout 20 " + program + " --library " + model_a_library + " onie " + c.file);
        EXPECT_EQ(r.status, 1) << r.out;
        EXPECT_EQ(r.out, "vexa-platform onie: " + c.message);
    }
}

} // namespace
