// Factory test of an I2C EEPROM behind the MCP2221 USB-to-I2C bridge, which
// the kernel exposes as bus 2: read the first 8 bytes, write the test pattern
// there, read it back, compare, and clear the 8 bytes after a pass.
//
// Plain I2C transfers (read and write on the character device), no SMBus.
// A write of the word address sets the EEPROM's address pointer; a following
// read continues from there. The word address is ZEP_WORD_ADDRESS_BYTES wide
// (2: high byte first, for the larger EEPROMs; 1: for EEPROMs of up to 256
// bytes).

#include <array>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/i2c-dev.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifndef ZEP_WORD_ADDRESS_BYTES
#error "ZEP_WORD_ADDRESS_BYTES (1 or 2) must be defined"
#endif

namespace
{

constexpr const char device[] = "/dev/i2c-2";
constexpr int slave_address = 0x50;
constexpr size_t address_bytes = ZEP_WORD_ADDRESS_BYTES;
static_assert(address_bytes == 1 || address_bytes == 2, "a word address is one or two bytes");

constexpr size_t test_length = 8;
constexpr char pattern[] = "ZEP test";
static_assert(sizeof pattern - 1 == test_length, "the pattern fills the test area");

// The word address of the test area, 0, in its wire form.
constexpr std::array<unsigned char, address_bytes> word_address{};

using write_buffer = std::array<unsigned char, address_bytes + test_length>;

// The word address followed by the 8 data bytes.
constexpr write_buffer with_address(const char *data)
{
    write_buffer buffer{};
    for (size_t i = 0; i < test_length; ++i)
        buffer[address_bytes + i] = data == nullptr ? 0 : static_cast<unsigned char>(data[i]);
    return buffer;
}

constexpr write_buffer pattern_write = with_address(pattern);
constexpr write_buffer clearing_write = with_address(nullptr);

bool write_all(int fd, const unsigned char *data, size_t length)
{
    return ::write(fd, data, length) == static_cast<ssize_t>(length);
}

void set_address_pointer(int fd)
{
    if (!write_all(fd, word_address.data(), word_address.size()))
        std::puts("ERROR: buffer pointer initialization of read() step 2+ failed(02)");
}

// A short read leaves the rest of the buffer as it was.
void read_test_area(int fd, std::array<unsigned char, test_length> &buffer)
{
    if (::read(fd, buffer.data(), buffer.size()) < static_cast<ssize_t>(buffer.size()))
        std::puts("ERROR: read() failed");
}

void show(const std::array<unsigned char, test_length> &buffer)
{
    std::fputs("Read : ", stdout);
    std::fwrite(buffer.data(), 1, buffer.size(), stdout);
    std::fputc('\n', stdout);
}

} // namespace

int main()
{
    const int fd = ::open(device, O_RDWR);
    if (fd < 0) {
        std::printf("ERROR: open(%d) failed\n", fd);
        std::puts("Result: FAIL");
        return 255;
    }
    if (::ioctl(fd, I2C_SLAVE, slave_address) < 0) {
        std::printf("ERROR: ioctl(fd, I2C_SLAVE, 0x%02X) failed\n", slave_address);
        std::puts("Result: FAIL");
        ::close(fd);
        return 255;
    }

    std::array<unsigned char, test_length> buffer{};
    set_address_pointer(fd);
    read_test_area(fd, buffer);
    show(buffer);

    std::puts("Write: ZEP test");
    if (!write_all(fd, pattern_write.data(), pattern_write.size()))
        std::puts("ERROR: buffer pointer initialization of read() step 2+ failed(01)");
    // No pause for the write cycle: the read-back follows at once.
    set_address_pointer(fd);
    read_test_area(fd, buffer);
    show(buffer);

    if (std::memcmp(buffer.data(), pattern, test_length) != 0) {
        std::puts("Result: FAIL");
    } else {
        (void)!::write(fd, clearing_write.data(), clearing_write.size());
        std::puts("Result: PASS");
    }
    ::close(fd);
    return 0;
}
