// What one simulated transaction costs, the way the support library does it
// (open, I2C_SLAVE, one SMBus byte-data read, close), and what a whole
// management pass of each model's size costs.
#include "sim/chassis.hpp"

#include <benchmark/benchmark.h>

extern "C" {
#include <i2c/smbus.h>
}
#include <linux/i2c-dev.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace
{

using vexa::sim::Chassis;

int read_cpld(int bus, uint8_t reg)
{
    int fd = ::open(bus == 2 ? "/dev/i2c-2" : "/dev/i2c-10", O_RDWR);
    if (fd < 0)
        return -1;
    int v = -1;
    if (::ioctl(fd, I2C_TENBIT, 0UL) == 0 && ::ioctl(fd, I2C_PEC, 0UL) == 0 &&
        ::ioctl(fd, I2C_SLAVE, 0x32UL) == 0)
        v = i2c_smbus_read_byte_data(fd, reg);
    ::close(fd);
    return v;
}

// open, I2C_SLAVE, one read-byte-data, close.
void OpenSlaveReadClose(benchmark::State &state)
{
    auto chassis = Chassis::model_a();
    for (auto _ : state) {
        int fd = ::open("/dev/i2c-2", O_RDWR);
        ::ioctl(fd, I2C_SLAVE, 0x32UL);
        benchmark::DoNotOptimize(i2c_smbus_read_byte_data(fd, 0x07));
        ::close(fd);
    }
    state.counters["wire_us_100k"] =
        chassis->counters().wire_us_100k / static_cast<double>(chassis->counters().transactions);
}
BENCHMARK(OpenSlaveReadClose)->UseRealTime()->Unit(benchmark::kMicrosecond);

// One more open: the support library also sets the address width and PEC.
void SupportLibraryRead(benchmark::State &state)
{
    auto chassis = Chassis::model_a();
    for (auto _ : state)
        benchmark::DoNotOptimize(read_cpld(2, 0x07));
}
BENCHMARK(SupportLibraryRead)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A transaction on an already open descriptor: the hand-off alone.
void ReadOnOpenDescriptor(benchmark::State &state)
{
    auto chassis = Chassis::model_a();
    int fd = ::open("/dev/i2c-2", O_RDWR);
    ::ioctl(fd, I2C_SLAVE, 0x32UL);
    for (auto _ : state)
        benchmark::DoNotOptimize(i2c_smbus_read_byte_data(fd, 0x07));
    ::close(fd);
}
BENCHMARK(ReadOnOpenDescriptor)->UseRealTime()->Unit(benchmark::kMicrosecond);

// A management pass: a few hundred CPLD transactions, each with its own open.
void ManagementPass(benchmark::State &state)
{
    auto chassis = state.range(0) == 0 ? Chassis::model_a() : Chassis::model_b();
    int bus = state.range(0) == 0 ? 2 : 10;
    for (auto _ : state)
        for (int i = 0; i < 300; ++i)
            benchmark::DoNotOptimize(read_cpld(bus, static_cast<uint8_t>(i % 20)));
    state.SetLabel(state.range(0) == 0 ? "model A, 300 transactions" : "model B, 300 transactions");
}
BENCHMARK(ManagementPass)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A 256-byte EEPROM in 32-byte I2C block reads (eight transactions).
void EepromBlockRead(benchmark::State &state)
{
    auto chassis = Chassis::model_a();
    uint8_t buf[32];
    for (auto _ : state) {
        int fd = ::open("/dev/i2c-2", O_RDWR);
        ::ioctl(fd, I2C_SLAVE, 0x53UL);
        for (int off = 0; off < 256; off += 32)
            benchmark::DoNotOptimize(
                i2c_smbus_read_i2c_block_data(fd, static_cast<uint8_t>(off), 32, buf));
        ::close(fd);
    }
}
BENCHMARK(EepromBlockRead)->UseRealTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    const char *preload = std::getenv("LD_PRELOAD");
    if (preload == nullptr || std::strstr(preload, "umockdev-preload") == nullptr) {
        std::vector<char *> args;
        args.push_back(const_cast<char *>("umockdev-wrapper"));
        for (int i = 0; i < argc; ++i)
            args.push_back(argv[i]);
        args.push_back(nullptr);
        ::execvp("umockdev-wrapper", args.data());
        std::perror("umockdev-wrapper");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
