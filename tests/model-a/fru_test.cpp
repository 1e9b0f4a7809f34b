// FRU EEPROMs of fan trays and power supplies: the fixed layout, TlvInfo,
// reading from files and over I2C, and the diagnostic display.
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "fru_images.hpp"
#include "support.hpp"
#include "vexa/fru.h"
#include "vexa/status.h"
#include "vexa_test/buffer_stream.hpp"
#include "vexa_test/temp_dir.hpp"
#include "x86_64_tarn_m71_q5/fru.h"

using namespace model_a_test;

namespace
{

// The image in a buffer of exactly 256 bytes of its own, so that the
// address sanitizer sees any read past it.
struct Image {
    explicit Image(const std::vector<uint8_t> &bytes) : data(bytes) { data.resize(256); }
    const uint8_t *get() const { return data.data(); }
    std::vector<uint8_t> data;
};

fru_fan_info parse_fan(const std::vector<uint8_t> &bytes, int expected = ST_OK)
{
    fru_fan_info info;
    std::memset(&info, 0x5A, sizeof(info));
    Image img(bytes);
    EXPECT_EQ(fru_fan_parse(img.get(), &info), expected);
    return info;
}

fru_psu_info parse_psu(const std::vector<uint8_t> &bytes, int expected = ST_OK)
{
    fru_psu_info info;
    std::memset(&info, 0x5A, sizeof(info));
    Image img(bytes);
    EXPECT_EQ(fru_psu_parse(img.get(), &info), expected);
    return info;
}

template <typename T> bool all_zero(const T &record)
{
    const auto *p = reinterpret_cast<const uint8_t *>(&record);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        if (p[i] != 0)
            return false;
    return true;
}

TEST(FruFixedLayout, FanTrayFields)
{
    const fru_fan_info info = parse_fan(FixedFru{}.image());
    EXPECT_EQ(text(info.mfg.serial), "US0K2J8RDEL01\x01\x02\x03"
                                     "9876");
    EXPECT_EQ(text(info.mfg.country), "US");
    EXPECT_EQ(text(info.mfg.vendor_pn), "0K2J8R");
    EXPECT_EQ(text(info.mfg.mfg_id), "DEL01");
    EXPECT_EQ(Bytes(info.mfg.date_code, info.mfg.date_code + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(text(info.mfg.ppid_rev), "X01");
    EXPECT_EQ(text(info.mfg.service_tag), "SVC7788");
    EXPECT_EQ(text(info.mfg.part_number), "FAN-A1234Z");
    EXPECT_EQ(text(info.mfg.part_number_rev), "R07");
    EXPECT_EQ(Bytes(info.mfg.mfg_test, info.mfg.mfg_test + 2), (Bytes{0xAB, 0xCD}));
    EXPECT_EQ(info.num_fans, 2);
    EXPECT_EQ(info.fan_type, 1);
    EXPECT_EQ(Bytes(info.fab, info.fab + 2), (Bytes{0x11, 0x22}));
}

TEST(FruFixedLayout, ImageOfOnesGivesEveryFieldWholeAndUnsignedBytes)
{
    FixedFru f;
    f.fill = 0xFF;
    f = FixedFru{"", "", "",           {0xFF, 0xFF, 0xFF},       "",  "", "",
                 "", "", {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFF};
    const fru_fan_info info = parse_fan(f.image());
    EXPECT_EQ(text(info.mfg.serial), std::string(20, '\xFF')) << "20 characters and a NUL";
    EXPECT_EQ(text(info.mfg.part_number), std::string(10, '\xFF'));
    EXPECT_EQ(info.fan_type, 255);
    EXPECT_EQ(info.num_fans, 255);
    EXPECT_EQ(Bytes(info.mfg.date_code, info.mfg.date_code + 3), (Bytes{0xFF, 0xFF, 0xFF}));
    vexa_test::BufferStream out;
    fru_fan_show(out.get(), &info, "");
    EXPECT_NE(out.text().find("Date Code: 0xff 0xff 0xff\n"), std::string::npos) << out.text();
}

TEST(FruFixedLayout, PowerSupplyTypeAndFab)
{
    FixedFru f;
    f.unit[0] = 3;
    f.unit[1] = 0x0A;
    f.unit[2] = 0x0B;
    f.unit[3] = 0x0C;
    const fru_psu_info info = parse_psu(f.image());
    EXPECT_EQ(info.psu_type, 3);
    EXPECT_EQ(Bytes(info.fab, info.fab + 2), (Bytes{0x0A, 0x0B}));
    EXPECT_EQ(text(info.mfg.part_number), "FAN-A1234Z");
}

TEST(FruFixedLayout, TlvInfoWithoutItsNulIsTheFixedLayout)
{
    std::vector<uint8_t> img = tlv_fru("PN-1", "SN-1", {});
    img[7] = 'X';
    const fru_fan_info info = parse_fan(img);
    EXPECT_EQ(text(info.mfg.serial).size(), 20u) << "read from bytes 70..89";
    EXPECT_EQ(text(info.mfg.part_number), std::string(img.begin() + 100, img.begin() + 110));
}

TEST(FruTlvInfo, PartAndSerialNumberAndTheFanTrayExtension)
{
    const fru_fan_info info =
        parse_fan(tlv_fru("FT-M71F2B", "FT26140002", {"581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"}));
    EXPECT_EQ(text(info.mfg.part_number), "FT-M71F2B");
    EXPECT_EQ(text(info.mfg.serial), "FT26140002");
    EXPECT_EQ(info.fan_type, 2);
    EXPECT_EQ(info.num_fans, 2);
    // Everything else of the record stays zero.
    fru_fan_info rest = info;
    std::memset(rest.mfg.part_number, 0, sizeof(rest.mfg.part_number));
    std::memset(rest.mfg.serial, 0, sizeof(rest.mfg.serial));
    rest.fan_type = 0;
    rest.num_fans = 0;
    EXPECT_TRUE(all_zero(rest));
}

TEST(FruTlvInfo, VendorExtensions)
{
    struct Case {
        std::vector<std::string> extensions;
        int fan_type;
        int num_fans;
    };
    const Case cases[] = {
        {{"581-FANTRAY-0-MAXRPM-19000-FANS-2-FF"}, 1, 2},
        {{"581-FANTRAY-5-MAXRPM-19000-FANS-2-FF"}, 0, 2}, // type left as it was
        {{"581-FANTRAY-1-MAXRPM-19000-FANS-4-FF", "581-FANTRAY-0-MAXRPM-9000-FANS-3-FF"}, 1, 3},
        {{"581-FANTRAY-1-MAXRPM-19000-FANS-4-FF", "581-FANTRAY-7-MAXRPM-9000-FANS-3-FF"}, 2, 3},
        {{"581-PSU-1-MAXRPM-18000-FANS-1-FF"}, 0, 0},           // not a fan tray's
        {{"581-FANTRAY-1-MAXRPM-19000"}, 0, 0},                 // a number missing
        {{"581-FANTRAY-1-MAXRPM-19000-FANS-2"}, 2, 2},          // the end is not looked at
        {{"581-FANTRAY-99999999999-MAXRPM-1-FANS-2-FF"}, 0, 0}, // does not fit an int
        {{"XYZ", "581-FANTRAY-1-MAXRPM-19000-FANS-2-FF", "garbage"}, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extensions.front());
        const fru_fan_info info = parse_fan(tlv_fru("PN", "SN", c.extensions));
        EXPECT_EQ(info.fan_type, c.fan_type);
        EXPECT_EQ(info.num_fans, c.num_fans);
    }
    const fru_psu_info psu = parse_psu(tlv_fru("PN", "SN", {"581-PSU-0-MAXRPM-18000-FANS-1-FF"}));
    EXPECT_EQ(psu.psu_type, 1);
    const fru_psu_info psu2 = parse_psu(tlv_fru("PN", "SN", {"581-PSU-1-MAXRPM-18000-FANS-1-FF"}));
    EXPECT_EQ(psu2.psu_type, 2);
    const fru_psu_info fan_ext =
        parse_psu(tlv_fru("PN", "SN", {"581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"}));
    EXPECT_EQ(fan_ext.psu_type, 0);
}

TEST(FruTlvInfo, LongTextsAreCutToTheRecord)
{
    const std::string serial40 = "S123456789012345678901234567890123456789";
    const std::string part70(70, 'P');
    const fru_fan_info info = parse_fan(tlv_fru(part70, serial40, {}));
    EXPECT_EQ(text(info.mfg.serial), serial40.substr(0, 31));
    EXPECT_EQ(text(info.mfg.part_number), part70.substr(0, 63));
    const fru_fan_info none = parse_fan(tlv_fru("", "", {}));
    EXPECT_TRUE(all_zero(none)) << "texts the EEPROM lacks stay empty";
}

TEST(FruTlvInfo, ImagesThatDoNotDecodeFailWithAZeroRecord)
{
    std::vector<uint8_t> bad_crc = tlv_fru("PN", "SN", {});
    bad_crc[14] ^= 0x01;
    // A header whose TLV area runs past the 256 bytes of the EEPROM.
    std::vector<uint8_t> too_long = tlv_fru("PN", "SN", {});
    too_long[9] = 0x07;
    too_long[10] = 0xF0;
    std::vector<uint8_t> bad_version = tlv_fru("PN", "SN", {});
    bad_version[8] = 2;
    for (const auto *img : {&bad_crc, &too_long, &bad_version}) {
        EXPECT_TRUE(all_zero(parse_fan(*img, ST_FAILED)));
        EXPECT_TRUE(all_zero(parse_psu(*img, ST_FAILED)));
    }
}

class FruFileTest : public ::testing::Test
{
  protected:
    std::string put(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        return tmp.put(name, std::string(bytes.begin(), bytes.end()));
    }
    vexa_test::TempDir tmp;
};

TEST_F(FruFileTest, ParseFileFormatsThePath)
{
    put("tray1.bin", FixedFru{}.image());
    fru_fan_info info{};
    ASSERT_EQ(fru_fan_parse_file(&info, "%s/tray%d.bin", tmp.path().c_str(), 1), ST_OK);
    EXPECT_EQ(text(info.mfg.part_number), "FAN-A1234Z");
    fru_psu_info psu{};
    ASSERT_EQ(fru_psu_parse_file(&psu, "%s/tray%d.bin", tmp.path().c_str(), 1), ST_OK);
    EXPECT_EQ(psu.psu_type, 2);
}

TEST_F(FruFileTest, ShortFileReadsAsZerosAfterItsEnd)
{
    std::vector<uint8_t> img = FixedFru{}.image();
    img.resize(105); // ends inside the part number
    const std::string path = put("short.bin", img);
    fru_fan_info info{};
    ASSERT_EQ(fru_fan_parse_file(&info, "%s", path.c_str()), ST_OK);
    EXPECT_EQ(text(info.mfg.part_number), "FAN-A");
    EXPECT_EQ(text(info.mfg.part_number_rev), "");
    EXPECT_EQ(info.num_fans, 0);
}

TEST_F(FruFileTest, UnreadableFileFailsAndLeavesTheRecord)
{
    put("empty.bin", {});
    mkdir(tmp.file("dir").c_str(), 0700);
    for (const std::string &path :
         {tmp.file("missing.bin"), tmp.file("empty.bin"), tmp.file("dir")}) {
        SCOPED_TRACE(path);
        fru_fan_info fan;
        std::memset(&fan, 0x5A, sizeof(fan));
        const fru_fan_info before = fan;
        EXPECT_EQ(fru_fan_parse_file(&fan, "%s", path.c_str()), ST_FAILED);
        EXPECT_EQ(std::memcmp(&fan, &before, sizeof(fan)), 0);
        fru_psu_info psu;
        std::memset(&psu, 0x5A, sizeof(psu));
        const fru_psu_info psu_before = psu;
        EXPECT_EQ(fru_psu_parse_file(&psu, "%s", path.c_str()), ST_FAILED);
        EXPECT_EQ(std::memcmp(&psu, &psu_before, sizeof(psu)), 0);
    }
}

const char *const mfg_lines = "> Country: US\n"
                              "> Tarn PN: 0K2J8R\n"
                              "> MFG ID: DEL01\n"
                              "> Date Code: 0x1 0x2 0x3\n"
                              "> Serial: US0K2J8RDEL01\x01\x02\x03"
                              "9876\n"
                              "> PPID Rev: X01\n"
                              "> Service Tag: SVC7788\n"
                              "> Part Number: FAN-A1234Z\n"
                              "> Part Number Rev: R07\n"
                              "> MFG Test: 0xab 0xcd\n";

TEST_F(FruFileTest, ShowPrintsEveryLineAfterThePrefix)
{
    vexa_test::BufferStream out;
    const fru_fan_info fan = parse_fan(FixedFru{}.image());
    fru_fan_show(out.get(), &fan, "> ");
    EXPECT_EQ(out.text(),
              std::string(mfg_lines) + "> Num Fans: 2\n> Fan Type: 1\n> Fab: 0x11 0x22\n");

    out.clear();
    const fru_psu_info psu = parse_psu(FixedFru{}.image());
    fru_psu_show(out.get(), &psu, "> ");
    EXPECT_EQ(out.text(), std::string(mfg_lines) + "> PSU Type: 2\n> Fab: 0x1 0x11\n");

    out.clear();
    fru_mfg_info_show(out.get(), &fan.mfg, nullptr);
    EXPECT_EQ(out.text().substr(0, 25), "Country: US\nTarn PN: 0K2J") << "a null prefix is none";
}

TEST_F(FruFileTest, ShowFileTakesThePathLiterally)
{
    // A path with conversions in its name: taken as a format, it would
    // name another file or read arguments that are not there.
    const std::string path = put("tray%s%n%d.bin", FixedFru{}.image());
    vexa_test::BufferStream out;
    EXPECT_EQ(fru_fan_show_file(out.get(), path.c_str(), "> "), ST_OK);
    EXPECT_EQ(out.text(),
              std::string(mfg_lines) + "> Num Fans: 2\n> Fan Type: 1\n> Fab: 0x11 0x22\n");
    out.clear();
    EXPECT_EQ(fru_psu_show_file(out.get(), path.c_str(), "> "), ST_OK);
    EXPECT_EQ(out.text(), std::string(mfg_lines) + "> PSU Type: 2\n> Fab: 0x1 0x11\n");
    out.clear();
    EXPECT_EQ(fru_mfg_info_show_file(out.get(), path.c_str(), "> "), ST_OK);
    EXPECT_EQ(out.text(), mfg_lines);
}

TEST_F(FruFileTest, ShowFileOfAnUnreadableFile)
{
    const std::string missing = tmp.file("none%d.bin");
    vexa_test::BufferStream out;
    EXPECT_EQ(fru_fan_show_file(out.get(), missing.c_str(), "> "), ST_FAILED);
    EXPECT_EQ(fru_psu_show_file(out.get(), missing.c_str(), "> "), ST_FAILED);
    EXPECT_EQ(out.text(), "") << "nothing printed when the parse fails";
    EXPECT_EQ(fru_mfg_info_show_file(out.get(), missing.c_str(), "> "), ST_MISSING);
    EXPECT_EQ(out.text(), "Failed to open file '" + missing + "': -11");

    EXPECT_EQ(fru_fan_show_file(out.get(), nullptr, "> "), ST_BAD_PARAM);
    EXPECT_EQ(fru_mfg_info_show_file(out.get(), nullptr, "> "), ST_BAD_PARAM);
    EXPECT_EQ(out.text(), "Failed to open file '" + missing + "': -11") << "nothing more";

    // A TlvInfo image that does not decode prints nothing either.
    std::vector<uint8_t> bad = tlv_fru("PN", "SN", {});
    bad[20] ^= 0xFF;
    const std::string corrupt = put("corrupt.bin", bad);
    out.clear();
    EXPECT_EQ(fru_fan_show_file(out.get(), corrupt.c_str(), ""), ST_FAILED);
    EXPECT_EQ(out.text(), "");
}

// Power-supply FRU EEPROMs over I2C on the chassis: bus 6, 0x51 and 0x50.
using FruI2cTest = ChassisTest;

TEST_F(FruI2cTest, WholeEepromInBlockReadsWithoutPec)
{
    FixedFru f;
    f.part_number = "PS-650AC-F";
    f.unit[0] = 4;
    chassis->psu_fru(1).set_contents(f.image());
    fru_psu_info info{};
    ASSERT_EQ(fru_psu_parse_i2c(&info, 6, 0x51), ST_OK);
    EXPECT_EQ(text(info.mfg.part_number), "PS-650AC-F");
    EXPECT_EQ(info.psu_type, 4);
    EXPECT_EQ(bus_steps(), eeprom_block_reads(6, 0x51));

    chassis->clear_transactions();
    vexa_test::BufferStream out;
    EXPECT_EQ(fru_psu_show_i2c(out.get(), 6, 0x51, ""), ST_OK);
    EXPECT_NE(out.text().find("Part Number: PS-650AC-F\nPart Number Rev: R07\n"),
              std::string::npos);
    EXPECT_NE(out.text().find("PSU Type: 4\n"), std::string::npos);
    EXPECT_EQ(bus_steps(), eeprom_block_reads(6, 0x51));
}

TEST_F(FruI2cTest, FailedReadLeavesTheRecordAndPrintsNothing)
{
    chassis->fail_transaction(6, 0x50, 5, EIO);
    fru_psu_info info;
    std::memset(&info, 0x5A, sizeof(info));
    const fru_psu_info before = info;
    EXPECT_EQ(fru_psu_parse_i2c(&info, 6, 0x50), ST_FAILED);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof(info)), 0);
    EXPECT_EQ(chassis->transactions().size(), 5u) << "the read stops at the failed block";

    chassis->set_not_answering(6, 0x50);
    vexa_test::BufferStream out;
    EXPECT_EQ(fru_psu_show_i2c(out.get(), 6, 0x50, ""), ST_FAILED);
    EXPECT_EQ(out.text(), "");
}

} // namespace
