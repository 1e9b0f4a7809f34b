// Model-A module access on the virtual chassis: EEPROM and diagnostics pages
// read whole and byte by byte from SFF-8472 and SFF-8636 modules, word and
// byte writes, empty cages, a module that stops answering, and the module
// selection around every transfer, including selection writes that fail.
#include "sfp_support.hpp"

#include <cerrno>
#include <climits>
#include <numeric>

namespace sfp_test
{
namespace
{

namespace images = vexa::sim::images;

images::ModuleIdentity identity(int port)
{
    images::ModuleIdentity id;
    id.vendor = "VENDOR " + std::to_string(port);
    id.part_number = is_qsfp(port) ? "QSFP28-LR4" : "SFP-10G-LR";
    id.serial = "SN" + std::to_string(7000 + port);
    return id;
}

// The images a test plugs in, kept as the expected contents.
struct Plugged {
    std::vector<uint8_t> eeprom;
    std::vector<uint8_t> dom; // SFP+ only
};

// The eight 32-byte block reads of a 256-byte page.
std::vector<std::string> page_reads(int port, int dev)
{
    std::vector<std::string> lines;
    for (int off = 0; off < 256; off += 32)
        lines.push_back(module_line(port, hex2(dev) + " blk " + hex2(off) + " x32"));
    return lines;
}

std::vector<std::string> presence_read(int port)
{
    return {is_qsfp(port) ? rd(master, qsfp_absent_reg) : rd(slave, sfp_absent_base + port / 8)};
}

uint8_t checksum(const std::vector<uint8_t> &m, int first, int last)
{
    return static_cast<uint8_t>(std::accumulate(m.begin() + first, m.begin() + last + 1, 0u));
}

class SfpModuleTest : public SfpTest
{
  protected:
    Plugged plug(int port)
    {
        Plugged p;
        if (is_qsfp(port)) {
            p.eeprom = images::sff8636(identity(port), 41000);
        } else {
            p.eeprom = images::sff8472_a0(identity(port));
            p.dom = images::sff8472_a2(33000 + port * 100);
        }
        // A QSFP module with paged memory holds page 03h besides page 00h.
        chassis->insert_module(
            port,
            vexa::sim::ModuleImages{
                p.eeprom, p.dom,
                is_qsfp(port) ? std::map<int, std::vector<uint8_t>>{{3, images::sff8636_page03()}}
                              : std::map<int, std::vector<uint8_t>>{}});
        chassis->clear_transactions();
        return p;
    }
};

class SfpPageRead : public SfpModuleTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SfpPageRead, EepromIsReadWholeBetweenTwoDeselections)
{
    const int port = GetParam();
    Plugged module = plug(port);
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_eeprom_read(port, data.data()), ST_OK);
    EXPECT_EQ(data, module.eeprom);
    // The identifier byte and the base check code, as the module standards
    // define them: SFF-8472 (identifier 03h, CC_BASE over bytes 0..62 in byte
    // 63) and SFF-8636 (identifier 11h, CC_BASE over 128..190 in byte 191).
    if (is_qsfp(port)) {
        EXPECT_EQ(data[0], 0x11);
        EXPECT_EQ(data[128], 0x11);
        EXPECT_EQ(checksum(data, 128, 190), data[191]);
    } else {
        EXPECT_EQ(data[0], 0x03);
        EXPECT_EQ(checksum(data, 0, 62), data[63]);
    }
    EXPECT_EQ(bus_log(),
              presence_read(port) + path(port) + page_reads(port, eeprom_dev) + deselect());
    EXPECT_EQ(chassis->master_cpld().get(qsfp_select_reg), 0x3F);
    EXPECT_EQ(chassis->master_cpld().get(sfp_mux_reg), 0x00);
}

INSTANTIATE_TEST_SUITE_P(Ports, SfpPageRead, ::testing::Values(0, 17, 47, 48, 51, 53));

TEST_F(SfpModuleTest, DiagnosticsPageOfAnSfpModule)
{
    Plugged module = plug(8);
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_dom_read(8, data.data()), ST_OK);
    EXPECT_EQ(data, module.dom);
    // SFF-8472 A2h: CC_DMI over bytes 0..94 in byte 95.
    EXPECT_EQ(checksum(data, 0, 94), data[95]);
    EXPECT_EQ(bus_log(), presence_read(8) + path(8) + page_reads(8, dom_dev) + deselect());
}

TEST_F(SfpModuleTest, QsfpModuleHasNoDiagnosticsDevice)
{
    plug(50);
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_dom_read(50, data.data()), ST_I2C_FAILED);
    EXPECT_EQ(bus_log(), presence_read(50) + path(50) +
                             std::vector<std::string>{"5/51 blk 00 failed"} + deselect());
}

class SfpByteRead : public SfpModuleTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SfpByteRead, EveryByteOfTheEepromOneTransactionEach)
{
    const int port = GetParam();
    Plugged module = plug(port);
    for (int off = 0; off < 256; ++off) {
        chassis->clear_transactions();
        int value = vexa_sfpi_dev_readb(port, eeprom_dev, static_cast<uint8_t>(off));
        ASSERT_EQ(value, module.eeprom[static_cast<size_t>(off)]) << "offset " << off;
        ASSERT_EQ(bus_log(),
                  path(port) + std::vector<std::string>{module_line(port, "50 rd " + hex2(off))})
            << "offset " << off;
    }
    // No deselection after byte access: the module is still on its bus.
    if (is_qsfp(port))
        EXPECT_EQ(chassis->master_cpld().get(qsfp_select_reg), ~(1 << (port - 48)) & 0xFF);
    else
        EXPECT_EQ(chassis->master_cpld().get(sfp_mux_reg), port + 1);
}

INSTANTIATE_TEST_SUITE_P(Ports, SfpByteRead, ::testing::Values(3, 52));

TEST_F(SfpModuleTest, WordAccessKeepsTheWireByteOrder)
{
    Plugged qsfp = plug(48);
    plug(0);
    // QSFP temperature, bytes 22 and 23: the first byte on the wire is the
    // low half of the SMBus word.
    int word = vexa_sfpi_dev_readw(48, eeprom_dev, 22);
    EXPECT_EQ(word, qsfp.eeprom[22] | qsfp.eeprom[23] << 8);
    EXPECT_EQ(vexa_sfpi_dev_writew(0, dom_dev, 0x80, 0xBEEF), ST_OK);
    auto dom = module_memory(0, dom_dev);
    EXPECT_EQ(dom[0x80], 0xEF);
    EXPECT_EQ(dom[0x81], 0xBE);
    EXPECT_EQ(bus_log(), path(48) + std::vector<std::string>{"5/50 rdw 16"} + path(0) +
                             std::vector<std::string>{"4/51 wrw 80 ef be"});
}

TEST_F(SfpModuleTest, ByteWriteReachesOnlyTheSelectedModule)
{
    plug(48);
    plug(53);
    EXPECT_EQ(vexa_sfpi_dev_writeb(53, eeprom_dev, 127, 0x03), ST_OK);
    EXPECT_EQ(qsfp_memory(53).get(127), 0x03);
    EXPECT_EQ(qsfp_memory(48).get(127), 0x00);
    EXPECT_EQ(bus_log(), path(53) + std::vector<std::string>{"5/50 wr 7f 03"});
}

TEST_F(SfpModuleTest, EmptyCageIsMissingWithoutTouchingThePath)
{
    for (int port : {5, 49}) {
        chassis->clear_transactions();
        std::vector<uint8_t> data(256, 0xEE);
        EXPECT_EQ(vexa_sfpi_eeprom_read(port, data.data()), ST_MISSING);
        EXPECT_EQ(vexa_sfpi_dom_read(port, data.data()), ST_MISSING);
        EXPECT_EQ(data, std::vector<uint8_t>(256, 0xEE));
        // Two presence reads, and neither master register 10 nor 17 written.
        EXPECT_EQ(bus_log(), presence_read(port) + presence_read(port));
    }
}

TEST_F(SfpModuleTest, ByteAccessDoesNotCheckPresence)
{
    EXPECT_EQ(vexa_sfpi_dev_readb(5, eeprom_dev, 0), ST_I2C_FAILED);
    EXPECT_EQ(vexa_sfpi_dev_readw(49, eeprom_dev, 0), ST_FAILED);
    EXPECT_EQ(bus_log(), path(5) + std::vector<std::string>{"4/50 rd 00 failed"} + path(49) +
                             std::vector<std::string>{"5/50 rdw 00 failed"});
}

class SfpStopsAnswering : public SfpModuleTest, public ::testing::WithParamInterface<int>
{
};

TEST_P(SfpStopsAnswering, ReadFailsAndThePathIsDeselectedAllTheSame)
{
    const int port = GetParam();
    Plugged module = plug(port);
    // The module acknowledges three block reads, then nothing more.
    int bus = is_qsfp(port) ? qsfp_bus : sfp_bus;
    chassis->fail_transaction(bus, eeprom_dev, 4, ENXIO, UINT_MAX);
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_eeprom_read(port, data.data()), ST_I2C_FAILED);
    std::vector<std::string> blocks = page_reads(port, eeprom_dev);
    blocks.resize(3);
    blocks.push_back(module_line(port, "50 blk 60 failed"));
    EXPECT_EQ(bus_log(), presence_read(port) + path(port) + blocks + deselect());
    // What arrived before the module went silent is kept.
    EXPECT_TRUE(std::equal(data.begin(), data.begin() + 96, module.eeprom.begin()));
    EXPECT_EQ(std::vector<uint8_t>(data.begin() + 96, data.end()), std::vector<uint8_t>(160, 0xEE));
}

INSTANTIATE_TEST_SUITE_P(Ports, SfpStopsAnswering, ::testing::Values(46, 53));

TEST_F(SfpModuleTest, BadPortIsRefusedAfterTheDeselection)
{
    std::vector<uint8_t> data(256, 0xEE);
    for (int port : {54, -1, 1000}) {
        chassis->clear_transactions();
        EXPECT_EQ(vexa_sfpi_dev_readb(port, eeprom_dev, 0), ST_BAD_PARAM);
        EXPECT_EQ(vexa_sfpi_dev_writeb(port, eeprom_dev, 0, 1), ST_BAD_PARAM);
        EXPECT_EQ(vexa_sfpi_dev_readw(port, eeprom_dev, 0), ST_BAD_PARAM);
        EXPECT_EQ(vexa_sfpi_dev_writew(port, eeprom_dev, 0, 1), ST_BAD_PARAM);
        EXPECT_EQ(vexa_sfpi_eeprom_read(port, data.data()), ST_BAD_PARAM);
        EXPECT_EQ(vexa_sfpi_dom_read(port, data.data()), ST_BAD_PARAM);
        // Presence refuses the port without a read; the deselection runs, the
        // selection refuses the port, and no module is addressed.
        EXPECT_EQ(bus_log(),
                  deselect() + deselect() + deselect() + deselect() + deselect() + deselect());
    }
    EXPECT_EQ(data, std::vector<uint8_t>(256, 0xEE));
}

TEST_F(SfpModuleTest, MissingBufferIsRefusedWithoutTraffic)
{
    EXPECT_EQ(vexa_sfpi_eeprom_read(0, nullptr), ST_BAD_PARAM);
    EXPECT_EQ(vexa_sfpi_dom_read(0, nullptr), ST_BAD_PARAM);
    EXPECT_TRUE(bus_log().empty());
}

// Selection writes that fail. A module of the same bus was left selected by
// an earlier byte access; a write of the port's selection that fails (the
// deselection of its bus, or its select write) must end the call with that
// write's status before any module transaction, so that the earlier module
// is never read or written in the port's name. A failed deselection of the
// other module bus does not concern the port.
struct SelectFailure {
    const char *name;
    int port;
    int earlier; // the module left selected on the same bus
    unsigned
        first; // the first failing master-CPLD write: 1 QSFP deselect, 2 SFP+ deselect, 3 select
    unsigned count; // how many writes fail from there
    bool refused;
    friend void PrintTo(const SelectFailure &row, std::ostream *os) { *os << row.name; }
};

class SfpSelectFailure : public SfpModuleTest, public ::testing::WithParamInterface<SelectFailure>
{
};

TEST_P(SfpSelectFailure, NoModuleTransactionAfterAFailedWriteOfThePortsPath)
{
    const SelectFailure &f = GetParam();
    plug(f.port);
    plug(f.earlier);
    // Byte to write: the diagnostics page of an SFP+ module, the TX-disable
    // byte of a QSFP module (both writable).
    const int dev = is_qsfp(f.port) ? eeprom_dev : dom_dev;
    const int offset = is_qsfp(f.port) ? 86 : 0x80;
    auto byte_of = [&](int port) { return module_memory(port, dev)[offset]; };
    const uint8_t earlier_before = byte_of(f.earlier);
    const uint8_t port_before = byte_of(f.port);

    ASSERT_GE(vexa_sfpi_dev_readb(f.earlier, eeprom_dev, 0), 0);
    chassis->clear_transactions();
    chassis->fail_transaction(cpld_bus, master, f.first, EIO, f.count);

    int rc =
        vexa_sfpi_dev_writeb(f.port, static_cast<uint8_t>(dev), static_cast<uint8_t>(offset), 0x05);
    std::vector<std::string> expected = path(f.port);
    for (unsigned n = f.first; n < f.first + f.count; ++n)
        expected[n - 1] += " failed";
    if (f.refused) {
        EXPECT_EQ(rc, ST_I2C_FAILED);
        // Both deselection writes are made; the select write only when the
        // deselection of the port's own bus went out.
        const unsigned own_deselect = is_qsfp(f.port) ? 1 : 2;
        const bool own_failed = own_deselect >= f.first && own_deselect < f.first + f.count;
        expected.resize(own_failed ? 2 : 3);
        EXPECT_EQ(byte_of(f.port), port_before);
    } else {
        EXPECT_EQ(rc, ST_OK);
        expected.push_back(module_line(f.port, hex2(dev) + " wr " + hex2(offset) + " 05"));
        EXPECT_EQ(byte_of(f.port), 0x05);
    }
    EXPECT_EQ(bus_log(), expected);
    EXPECT_EQ(byte_of(f.earlier), earlier_before);
}

INSTANTIATE_TEST_SUITE_P(
    Writes, SfpSelectFailure,
    ::testing::Values(SelectFailure{"sfp_select", 17, 3, 3, 1, true},
                      SelectFailure{"sfp_deselect", 17, 3, 2, 1, true},
                      SelectFailure{"sfp_cpld_silent", 17, 3, 1, 3, true},
                      SelectFailure{"sfp_other_bus_deselect", 17, 3, 1, 1, false},
                      SelectFailure{"qsfp_select", 50, 48, 3, 1, true},
                      SelectFailure{"qsfp_deselect", 50, 48, 1, 1, true},
                      SelectFailure{"qsfp_cpld_silent", 50, 48, 1, 3, true},
                      SelectFailure{"qsfp_other_bus_deselect", 50, 48, 2, 1, false}),
    CaseName());

TEST_F(SfpModuleTest, PageReadWithASilentCpldReachesNoModule)
{
    plug(3);
    plug(17);
    ASSERT_GE(vexa_sfpi_dev_readb(3, eeprom_dev, 0), 0); // port 3 stays on the multiplexer
    chassis->clear_transactions();
    chassis->fail_transaction(cpld_bus, master, 1, EIO, UINT_MAX);
    std::vector<uint8_t> data(256, 0xEE);
    EXPECT_EQ(vexa_sfpi_eeprom_read(17, data.data()), ST_I2C_FAILED);
    EXPECT_EQ(data, std::vector<uint8_t>(256, 0xEE));
    const std::vector<std::string> failed_deselect = {wr(master, qsfp_select_reg, 0x3F) + " failed",
                                                      wr(master, sfp_mux_reg, 0x00) + " failed"};
    EXPECT_EQ(bus_log(), presence_read(17) + failed_deselect);
}

} // namespace
} // namespace sfp_test
