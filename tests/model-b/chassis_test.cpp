// Every object of model B's top-level list on a healthy chassis, and what
// model B's narrower FRU record keeps: a part number of 10 characters in
// an 11-byte field, TlvInfo part and serial numbers cut to 10 characters,
// which the fan and power-supply records then report.
#include "vexa/fani.h"
#include "vexa/fru.h"
#include "vexa/ledi.h"
#include "vexa/psui.h"
#include "vexa/status.h"
#include "vexa/sysi.h"
#include "vexa/thermali.h"
#include "x86_64_tarn_m73_q6/fru.h"

#include "sim/images.hpp"
#include "sim/testing.hpp"
#include "vexa_test/bus_lines.hpp"
#include "vexa_test/fields.hpp"
#include "vexa_test/fru_images.hpp"

#include <array>
#include <cstring>

namespace
{

using vexa_test::FixedFru;
using vexa_test::text;
using vexa_test::tlv_fru;

// A text field of a fixed-layout image: the serial number is bytes 70..89,
// the part number bytes 100..109.
std::string fixed_field(const std::vector<uint8_t> &image, long offset, long length)
{
    // The range is copied without a bounds check, so the image must hold at least offset + length
    // bytes; callers with an image of unknown size check that first.
    std::string s(image.begin() + offset, image.begin() + offset + length);
    // A shorter text ends at its first NUL; with no NUL in the range, find gives npos and the
    // whole field is kept.
    return s.substr(0, s.find('\0'));
}

// Trays count up while the EEPROM addresses count down: tray 0 is 11-0053, tray 2 is 11-0051. An
// unreadable file gives an empty image, not an error.
std::vector<uint8_t> tray_image(const vexa::sim::Chassis &chassis, int tray)
{
    static const char *const devices[] = {"11-0053", "11-0052", "11-0051"};
    const std::string file =
        chassis.read_sysfs(std::string("/sys/bus/i2c/devices/") + devices[tray] + "/eeprom")
            .value_or("");
    return {file.begin(), file.end()};
}

using ChassisTest = vexa::sim::ModelBTest;

TEST_F(ChassisTest, EveryListedObjectOnAHealthyChassis)
{
    // The tables below cover 7 sensors, 6 tray fans, 2 power supplies and 8 LEDs, which makes the
    // 23 entries.
    std::array<oid, 23> objects{};
    ASSERT_EQ(vexa_sysi_oids_get(objects.data(), 23), ST_OK);
    const vexa::sim::images::FruFixed tray_layout;
    for (oid id : objects) {
        SCOPED_TRACE(id);
        // Object numbers start at 1, so entry 0 of the lookup tables is only a filler.
        const int n = static_cast<int>(OID_NUMBER_GET(id));
        switch (OID_TYPE_GET(id)) {
        case OID_TYPE_THERMAL: {
            // The sensor chip 40, 42, 38 degrees; the switch ASIC 35; the
            // board sensors 36, 27, 33.
            static const int temperatures[] = {0, 40000, 42000, 38000, 35000, 36000, 27000, 33000};
            thermal_info_record info{};
            ASSERT_EQ(vexa_thermali_info_get(id, &info), ST_OK);
            // Without a switch temperature the call still succeeds, but the status must be 0 and
            // the temperature is not looked at. The break leaves the switch, and the loop goes on
            // with the next object.
            if (n == 4 && !vexa::sim::Chassis::switch_temperature_available()) {
                EXPECT_EQ(info.status, 0u);
                break;
            }
            EXPECT_EQ(info.status, STATUS_PRESENT);
            EXPECT_EQ(info.temperature, temperatures[n]);
            break;
        }
        case OID_TYPE_FAN: {
            // Trays 0 and 2 of the fixed layout (fan types 1 and 2), tray 1
            // TlvInfo of extension type 1 (fan type 2); every fan at 10000.
            fan_info_record info{};
            ASSERT_EQ(vexa_fani_info_get(id, &info), ST_OK);
            // Two fans share a tray: fans 1 and 2 give tray 0, 3 and 4 tray 1, 5 and 6 tray 2.
            const int tray = (n - 1) / 2;
            const uint32_t type = tray == 0 ? 0x8u : 0x4u;
            EXPECT_EQ(info.status, STATUS_PRESENT | type);
            // Tray 0 is expected to report 0x36 and the other two 0x35; the low two bits differ
            // with the fan type, as the status bit above does.
            EXPECT_EQ(info.caps, 0x04u | 0x10u | 0x20u | (tray == 0 ? 0x2u : 0x1u));
            EXPECT_EQ(info.rpm, 10000);
            EXPECT_EQ(info.percentage, 52);
            if (tray == 1) {
                EXPECT_EQ(text(info.model), "FT-M73F2B");
                EXPECT_EQ(text(info.serial), "FT26140002");
            } else {
                const std::vector<uint8_t> image = tray_image(*chassis, tray);
                // This must stay ahead of the fixed_field calls, which read up to byte 109 and
                // would run past the end of an empty image.
                ASSERT_EQ(image.size(), 256u);
                EXPECT_EQ(text(info.model), fixed_field(image, 100, 10));
                EXPECT_EQ(text(info.serial), fixed_field(image, 70, 20));
                EXPECT_EQ(text(info.serial).substr(0, 13),
                          tray_layout.country + tray_layout.vendor_pn + tray_layout.mfg_id);
            }
            break;
        }
        case OID_TYPE_PSU: {
            psu_info_record info{};
            ASSERT_EQ(vexa_psui_info_get(id, &info), ST_OK);
            EXPECT_EQ(info.status, STATUS_PRESENT);
            EXPECT_EQ(info.caps, PSU_CAPS_KIND_A);
            EXPECT_EQ(text(info.model), "PS-650AC-F");
            // Supply 1 carries a fixed-layout image, so its expected serial is read from that
            // image; supply 2 has a TlvInfo serial, given literally.
            EXPECT_EQ(text(info.serial),
                      n == 1 ? fixed_field(chassis->psu_fru(1).contents(), 70, 20) : "PS26140002");
            // Supply fans are numbered after the six tray fans: supply 1 owns fan 7, supply 2 fan
            // 8.
            EXPECT_EQ(info.hdr.children[0], OID_MAKE(OID_TYPE_FAN, 6 + n));
            break;
        }
        case OID_TYPE_LED: {
            // Register 0x07 0x25 (System green, Power green, Master lit,
            // Locate off), 0x08 0x15 (tray LEDs green), 0x09 0x10 (Fan green).
            static const int modes[] = {0,
                                        LED_MODE_GREEN,
                                        LED_MODE_GREEN,
                                        LED_MODE_GREEN,
                                        LED_MODE_GREEN,
                                        LED_MODE_OFF,
                                        LED_MODE_GREEN,
                                        LED_MODE_GREEN,
                                        LED_MODE_GREEN};
            led_info_record info{};
            ASSERT_EQ(vexa_ledi_info_get(id, &info), ST_OK);
            EXPECT_EQ(info.status, STATUS_PRESENT);
            EXPECT_EQ(static_cast<int>(info.mode), modes[n]);
            break;
        }
        default:
            ADD_FAILURE() << "an object of no known type";
        }
    }
    // The power-supply fans are the supplies' children, reached by number.
    for (int n : {7, 8}) {
        fan_info_record info{};
        ASSERT_EQ(vexa_fani_info_get(OID_MAKE(OID_TYPE_FAN, n), &info), ST_OK);
        // Only these two bits are compared, so other status bits may be set; the fan must be
        // present and not failed.
        EXPECT_EQ(info.status & (STATUS_PRESENT | STATUS_FAILED), STATUS_PRESENT) << n;
    }
}

// Fan 7 of a removed supply is still a valid object: the call returns ST_OK with the present bit
// clear, after a single register read and no further bus traffic.
TEST_F(ChassisTest, FanSevenFollowsPowerSupplyOne)
{
    chassis->set_psu(1, vexa::sim::UnitState::removed);
    // Empties the log so that the comparison below sees the traffic of the one call alone.
    chassis->clear_transactions();
    fan_info_record info{};
    ASSERT_EQ(vexa_fani_info_get(0x03000007, &info), ST_OK);
    EXPECT_EQ(info.status & STATUS_PRESENT, 0u);
    EXPECT_EQ(vexa_test::bus_lines(chassis->transactions()),
              std::vector<std::string>{"10/32 rd 03"});
}

// ---- the FRU record

fru_fan_info parse_fan(const std::vector<uint8_t> &bytes)
{
    // The parser gets a pointer without a length, so a short image is padded with zeros to the
    // full EEPROM size.
    std::vector<uint8_t> image = bytes;
    image.resize(FRU_EEPROM_SIZE);
    fru_fan_info info;
    // A non-zero fill makes a field or terminator that the parser leaves unwritten show up, where
    // zeroed memory would hide it.
    std::memset(&info, 0x5A, sizeof(info));
    EXPECT_EQ(fru_fan_parse(image.data(), &info), ST_OK);
    return info;
}

TEST(ModelBFruRecord, FixedLayoutPartNumberFillsTheField)
{
    FixedFru f;
    f.part_number = "PS-460DC-R";
    const fru_fan_info info = parse_fan(f.image());
    EXPECT_EQ(sizeof(info.mfg.part_number), 11u);
    EXPECT_EQ(text(info.mfg.part_number), "PS-460DC-R");
    // The ten characters take bytes 0 to 9, so the last byte of the field has to be the
    // terminator.
    EXPECT_EQ(info.mfg.part_number[10], '\0');
    EXPECT_EQ(text(info.mfg.part_number_rev), "R07") << "the fields after it follow it directly";
    // This test sets only the part number; the values from here on are the defaults of FixedFru,
    // and a shifted field would break them.
    EXPECT_EQ(info.mfg.mfg_test[0], 0xAB);
    EXPECT_EQ(info.num_fans, 2);
    EXPECT_EQ(info.fan_type, 1);
}

TEST(ModelBFruRecord, TlvInfoTextsAreCutToTenCharacters)
{
    const fru_fan_info info = parse_fan(
        tlv_fru("FT-M73F2B-REV2", "FT261400020001", {"581-FANTRAY-0-MAXRPM-19000-FANS-2-FF"}));
    EXPECT_EQ(text(info.mfg.part_number), "FT-M73F2B-");
    EXPECT_EQ(text(info.mfg.serial), "FT26140002");
    EXPECT_EQ(info.mfg.serial[10], '\0');
    // The number after FANTRAY in the extension text is one less than the fan type: 0 gives type
    // 1.
    EXPECT_EQ(info.fan_type, 1);
    EXPECT_EQ(info.num_fans, 2);
}

TEST_F(ChassisTest, FanTrayWithALongTlvSerialReportsItsFirstTenCharacters)
{
    // Device 11-0052 is tray 1, hence fans 3 and 4 below; both must report the texts of the one
    // tray EEPROM.
    chassis->write_sysfs_binary(
        "/sys/bus/i2c/devices/11-0052/eeprom",
        tlv_fru("FT-M73F2B-REV2", "FT261400020001", {"581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"}));
    for (int n : {3, 4}) {
        fan_info_record info{};
        ASSERT_EQ(vexa_fani_info_get(OID_MAKE(OID_TYPE_FAN, n), &info), ST_OK);
        EXPECT_EQ(text(info.serial), "FT26140002") << n;
        EXPECT_EQ(text(info.model), "FT-M73F2B-") << n;
    }
    // The supply's image has no extension texts, and its model and serial are still expected, cut
    // to ten characters.
    chassis->psu_fru(2).set_contents(tlv_fru("PS-650AC-F-X", "PS261400020001", {}));
    psu_info_record psu{};
    ASSERT_EQ(vexa_psui_info_get(0x04000002, &psu), ST_OK);
    EXPECT_EQ(text(psu.model), "PS-650AC-F");
    EXPECT_EQ(text(psu.serial), "PS26140002");
}

} // namespace
