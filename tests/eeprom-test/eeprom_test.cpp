// The EEPROM write/read-back programs on the virtual chassis: chassis-sim puts
// an EEPROM (or nothing) at address 0x50 of bus 2, runs the program and logs
// every transfer. Each case checks the program's output and exit status and
// what reached the bus.

#include "build_paths.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

using bytes = std::vector<uint8_t>;

// One parameter set of the suite: a program and the EEPROM it is run against. write_length has to
// equal address_bytes plus the 8 data bytes, so 2 + 8 = 10 and 1 + 8 = 9 for the two sets below.
struct variant {
    const char *program;
    int address_bytes; // width of the EEPROM's word address
    int size;          // of the EEPROM that suits the program
    int write_length;  // bytes of the pattern and the clearing writes
};

const variant over_2k{eeprom_test::build::over_2k, 2, 65536, 10};
const variant up_to_256{eeprom_test::build::up_to_256, 1, 256, 9};

// GoogleTest finds this through argument-dependent lookup, so a failing case names the program's
// file instead of dumping the struct's raw bytes.
void PrintTo(const variant &v, std::ostream *os)
{
    *os << fs::path(v.program).filename();
}

// One transfer on the bus at 2/0x50, from the chassis-sim transaction log.
struct transfer {
    std::string kind; // "read" or "write"
    bytes data;
    int length; // bytes transferred, as the log counts them
    // 0 for a transfer that succeeded, negative for one that failed, as the cases below check it.
    int result;
};

// Splits at white space, so "5a 45" gives the two bytes 0x5a and 0x45, while "5a45" would be one
// word cut to its low byte 0x45. Empty text gives no bytes; a word that doesn't start as a hex
// number makes std::stoul throw.
bytes parse_hex(const std::string &text)
{
    bytes out;
    std::istringstream in(text);
    std::string byte;
    while (in >> byte)
        out.push_back(static_cast<uint8_t>(std::stoul(byte, nullptr, 16)));
    return out;
}

bytes text_bytes(const std::string &text)
{
    return bytes(text.begin(), text.end());
}

// The test pattern after the word address 0 of the given width.
bytes with_address(int address_bytes, const bytes &data)
{
    // The address is zero-filled: width 2 puts 00 00 before the 8 pattern bytes, 10 in all.
    bytes out(static_cast<size_t>(address_bytes), 0);
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

// The pattern, the zeros and the old contents are all 8 bytes long. Keep them so: the expected
// "Read : " lines and write_length count on it.
const bytes pattern = text_bytes("ZEP test");
const bytes zeros(8, 0);
const bytes old_data = text_bytes("OLD-DATA");

// A scratch directory with the scenario file, the log and the output.
class EepromProgram : public ::testing::TestWithParam<variant>
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so the template has to be a writable array and not a
        // pointer to a literal.
        char dir_template[] = "/tmp/eeprom-test-XXXXXX";
        ASSERT_NE(::mkdtemp(dir_template), nullptr);
        dir = dir_template;
    }
    void TearDown() override { fs::remove_all(dir); }

    // A scenario with an EEPROM at 2/0x50 whose test area holds old_data.
    static nlohmann::json eeprom_scenario(int address_bytes, int size, bool write_protected)
    {
        // The extra pair of braces makes "devices" an array with one object in it. old_data is
        // written as an array of numbers, beginning with 79 for 'O'.
        return {{"devices",
                 {{{"bus", 2},
                   {"address", "0x50"},
                   {"type", "eeprom"},
                   {"size", size},
                   {"address_bytes", address_bytes},
                   {"write_protected", write_protected},
                   {"contents", old_data}}}}};
    }

    // Runs COMMAND under chassis-sim with the scenario; fills out, status
    // and transfers (those on 2/0x50).
    void run(const nlohmann::json &scenario, const std::vector<std::string> &command)
    {
        const fs::path scenario_file = dir / "scenario.json";
        const fs::path log_file = dir / "transactions.jsonl";
        const fs::path out_file = dir / "stdout";
        // The temporary stream is closed at the end of this statement, so the scenario is on disk
        // before the child starts.
        std::ofstream(scenario_file) << scenario.dump();

        std::vector<std::string> args{eeprom_test::build::chassis_sim,
                                      "--model",
                                      "bare",
                                      "--scenario",
                                      scenario_file,
                                      "--transactions",
                                      log_file,
                                      "--"};
        args.insert(args.end(), command.begin(), command.end());
        // These pointers point into the strings of args, which must therefore stay unchanged until
        // execv has used them.
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The redirected standard output survives the exec. The child leaves with _exit so that it
        // doesn't run the test program's own exit handlers; 126 means the redirection failed, 127
        // that chassis-sim could not be started.
        if (pid == 0) {
            std::FILE *redirected = std::freopen(out_file.c_str(), "w", stdout);
            if (redirected == nullptr)
                ::_exit(126);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        // There is no time-out here: a command that hangs holds up the test. One ended by a signal
        // fails the WIFEXITED check and leaves status as it was.
        int wait_status = 0;
        ASSERT_EQ(::waitpid(pid, &wait_status, 0), pid);
        ASSERT_TRUE(WIFEXITED(wait_status));
        status = WEXITSTATUS(wait_status);

        std::ifstream out_stream(out_file, std::ios::binary);
        out.assign(std::istreambuf_iterator<char>(out_stream), {});

        // A log that can't be opened yields no lines, so transfers then stays empty.
        transfers.clear();
        std::ifstream log(log_file);
        std::string line;
        while (std::getline(log, line)) {
            if (line.empty())
                continue;
            const auto t = nlohmann::json::parse(line);
            if (t.at("bus") != 2 || t.at("address") != "0x50")
                continue;
            // An entry whose data is not a string is kept with empty bytes, so it still counts as
            // a transfer.
            const auto &data = t.at("data");
            transfers.push_back({t.at("kind").get<std::string>(),
                                 data.is_string() ? parse_hex(data.get<std::string>()) : bytes{},
                                 t.at("length").get<int>(), t.at("result").get<int>()});
        }
    }

    void run_program(const nlohmann::json &scenario) { run(scenario, {GetParam().program}); }

    // "Read : " with the 8 bytes as raw characters.
    static std::string read_line(const bytes &content)
    {
        // Built from the byte range, not as a C string, so the zeros case keeps its eight NUL
        // characters: 7 + 8 + 1 = 16 characters.
        return "Read : " + std::string(content.begin(), content.end()) + "\n";
    }

    fs::path dir;
    std::string out;
    int status = -1;
    std::vector<transfer> transfers;
};

TEST_P(EepromProgram, PassesOnAWritableEepromAndClearsThePattern)
{
    const variant &v = GetParam();
    run_program(eeprom_scenario(v.address_bytes, v.size, false));
    // Fatal, because the checks below index up to transfers[5].
    ASSERT_EQ(transfers.size(), 6u) << out;
    EXPECT_EQ(out,
              read_line(old_data) + "Write: ZEP test\n" + read_line(pattern) + "Result: PASS\n");
    EXPECT_EQ(status, 0);

    // Each read is preceded by a write of the word address alone, which is why transfers 0 and 3
    // carry no data bytes.
    const bytes address(static_cast<size_t>(v.address_bytes), 0);
    EXPECT_EQ(transfers[0].kind, "write");
    EXPECT_EQ(transfers[0].data, address);
    EXPECT_EQ(transfers[1].kind, "read");
    EXPECT_EQ(transfers[1].data, old_data);
    EXPECT_EQ(transfers[2].kind, "write");
    EXPECT_EQ(transfers[2].data, with_address(v.address_bytes, pattern));
    EXPECT_EQ(transfers[2].length, v.write_length);
    EXPECT_EQ(transfers[3].kind, "write");
    EXPECT_EQ(transfers[3].data, address);
    EXPECT_EQ(transfers[4].kind, "read");
    EXPECT_EQ(transfers[4].data, pattern);
    EXPECT_EQ(transfers[5].kind, "write");
    EXPECT_EQ(transfers[5].data, with_address(v.address_bytes, zeros));
    EXPECT_EQ(transfers[5].length, v.write_length);
    for (const transfer &t : transfers)
        EXPECT_EQ(t.result, 0);
}

TEST_P(EepromProgram, SecondRunFindsTheTestAreaCleared)
{
    const variant &v = GetParam();
    // Both runs share one chassis-sim, so the second sees what the first left in the EEPROM; a
    // second call of run() would start again from old_data. With && it starts only if the first
    // exits with 0.
    const std::string twice = std::string(v.program) + " && " + v.program;
    run(eeprom_scenario(v.address_bytes, v.size, false), {"/bin/sh", "-c", twice});
    EXPECT_EQ(status, 0);
    const std::string second_run =
        read_line(zeros) + "Write: ZEP test\n" + read_line(pattern) + "Result: PASS\n";
    // Without this, the unsigned subtraction below would wrap on short output and substr would
    // throw.
    ASSERT_GE(out.size(), second_run.size());
    EXPECT_EQ(out.substr(out.size() - second_run.size()), second_run);
}

TEST_P(EepromProgram, FailsOnAWriteProtectedEepromAndClearsNothing)
{
    const variant &v = GetParam();
    run_program(eeprom_scenario(v.address_bytes, v.size, true));
    ASSERT_EQ(transfers.size(), 5u) << out;
    EXPECT_EQ(out,
              read_line(old_data) + "Write: ZEP test\n" + read_line(old_data) + "Result: FAIL\n");
    EXPECT_EQ(status, 0);
    // The pattern did go out on the bus, so the FAIL comes from reading back the old contents.
    EXPECT_EQ(transfers[2].data, with_address(v.address_bytes, pattern));
    EXPECT_EQ(transfers[4].kind, "read");
    EXPECT_EQ(transfers[4].data, old_data) << "the protected EEPROM keeps its contents";
    EXPECT_EQ(transfers.back().kind, "read") << "no clearing write after a failure";
}

TEST_P(EepromProgram, ReportsEveryFailedTransferWhenNoDeviceAnswers)
{
    run_program(nlohmann::json{{"buses", {2}}}); // bus 2 with nothing on it
    const std::string unread = read_line(zeros);
    // Five error lines for five failed transfers: address write and read, then the pattern write,
    // then address write and read again. The data shown is eight NULs both times.
    EXPECT_EQ(out, "ERROR: buffer pointer initialization of read() step 2+ failed(02)\n"
                   "ERROR: read() failed\n" +
                       unread +
                       "Write: ZEP test\n"
                       "ERROR: buffer pointer initialization of read() step 2+ failed(01)\n"
                       "ERROR: buffer pointer initialization of read() step 2+ failed(02)\n"
                       "ERROR: read() failed\n" +
                       unread + "Result: FAIL\n");
    EXPECT_EQ(status, 0) << "the verdict is the Result line";
    EXPECT_EQ(transfers.size(), 5u);
    for (const transfer &t : transfers)
        EXPECT_LT(t.result, 0) << t.kind;
}

TEST_P(EepromProgram, MissingBusEndsWithOpenErrorAndStatus255)
{
    run_program(nlohmann::json{{"remove_buses", {2}}});
    EXPECT_EQ(out, "ERROR: open(-1) failed\nResult: FAIL\n");
    // An exit status keeps only the low 8 bits, so -1 would show up as 255.
    EXPECT_EQ(status, 255);
    EXPECT_THAT(transfers, IsEmpty());
}

TEST_P(EepromProgram, AddressHeldByAKernelDriverEndsWithIoctlErrorAndStatus255)
{
    const variant &v = GetParam();
    nlohmann::json scenario = eeprom_scenario(v.address_bytes, v.size, false);
    // The EEPROM stays in the scenario, as in the passing case; only the added fault differs.
    scenario["faults"] = {{{"type", "busy"}, {"bus", 2}, {"address", "0x50"}}};
    run_program(scenario);
    EXPECT_EQ(out, "ERROR: ioctl(fd, I2C_SLAVE, 0x50) failed\nResult: FAIL\n");
    EXPECT_EQ(status, 255);
    EXPECT_THAT(transfers, IsEmpty()) << "nothing is read or written";
}

INSTANTIATE_TEST_SUITE_P(WordAddress, EepromProgram, ::testing::Values(over_2k, up_to_256),
                         [](const auto &test_info) {
                             // Test names may hold only letters, digits and underscores here and
                             // must be unique. The name depends on the address width alone, so
                             // another variant of the same width needs a name of its own.
                             return test_info.param.address_bytes == 2
                                        ? std::string("TwoBytes_Over2K")
                                        : std::string("OneByte_256Bytes");
                         });

} // namespace
