// FRU EEPROMs of fan trays and power supplies in both driver libraries, one
// table of cases run against each: the fixed layout, TlvInfo, files and the
// supplies' EEPROMs over I2C (model A: bus 6 in 32-byte I2C block reads;
// model B: bus 2, one byte-data read per byte), and the diagnostic display.
//
// The records' layout is each model's (model A keeps 64 bytes of part
// number, model B 11), so the records are held in opaque buffers and read
// back through each library's own display; their sizes, from the field
// capacities of the switch description, show that a library writes its
// record and nothing past it.
#include "vexa_test/models.hpp"

#include "vexa_test/fru_images.hpp"
#include "vexa_test/temp_dir.hpp"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <cstring>

namespace tarn_test
{
namespace
{

using vexa_test::FixedFru;
using vexa_test::tlv_fru;

// What the FRU code keeps of a model.
struct FruFacts {
    std::size_t fan_record; // sizeof(fru_fan_info)
    std::size_t psu_record; // sizeof(fru_psu_info)
    std::size_t tlv_part;   // characters kept of a TlvInfo part number
    std::size_t tlv_serial; // and of its serial number
};

// Model A: serial 32, country 3, vendor PN 7, MFG ID 6, date code 3, PPID
// rev 4, service tag 8, part number 64, part number rev 4, MFG test 2 =
// 133 bytes, then three words or two (num_fans, fan_type / psu_type) and
// two fab bytes, aligned to 4. Model B: the same with an 11-byte part
// number, 80 bytes.
FruFacts fru_facts(Model m)
{
    return per_model(m, FruFacts{148, 144, 63, 31}, FruFacts{92, 88, 10, 10});
}

// A record buffer: filled with 0x5A, the record at its start, room after it.
struct Record {
    std::array<uint8_t, 512> bytes;
    Record() { bytes.fill(0x5A); }
    void *get() { return bytes.data(); }
    bool zero_up_to(std::size_t n) const
    {
        for (std::size_t i = 0; i < n; ++i)
            if (bytes[i] != 0)
                return false;
        return true;
    }
    bool untouched_from(std::size_t n) const
    {
        for (std::size_t i = n; i < bytes.size(); ++i)
            if (bytes[i] != 0x5A)
                return false;
        return true;
    }
};

// The image in a buffer of exactly 256 bytes of its own, so that the
// address sanitizer sees any read past it.
struct Image {
    explicit Image(const std::vector<uint8_t> &content) : data(content) { data.resize(256); }
    const uint8_t *get() const { return data.data(); }
    std::vector<uint8_t> data;
};

// The display of a record, line by line after the prefix, from the fields
// the switch description gives.
struct Shown {
    std::string country, vendor_pn, mfg_id;
    uint8_t date_code[3] = {};
    std::string serial, ppid_rev, service_tag, part_number, part_number_rev;
    uint8_t mfg_test[2] = {};
    int num_fans = 0, type = 0;
    uint8_t fab[2] = {};

    std::string mfg(const std::string &p) const
    {
        char date[64], test[48];
        std::snprintf(date, sizeof(date), "%sDate Code: 0x%x 0x%x 0x%x\n", p.c_str(), date_code[0],
                      date_code[1], date_code[2]);
        std::snprintf(test, sizeof(test), "%sMFG Test: 0x%x 0x%x\n", p.c_str(), mfg_test[0],
                      mfg_test[1]);
        return p + "Country: " + country + "\n" + p + "Tarn PN: " + vendor_pn + "\n" + p +
               "MFG ID: " + mfg_id + "\n" + date + p + "Serial: " + serial + "\n" + p +
               "PPID Rev: " + ppid_rev + "\n" + p + "Service Tag: " + service_tag + "\n" + p +
               "Part Number: " + part_number + "\n" + p + "Part Number Rev: " + part_number_rev +
               "\n" + test;
    }
    std::string fab_line(const std::string &p) const
    {
        char line[48];
        std::snprintf(line, sizeof(line), "%sFab: 0x%x 0x%x\n", p.c_str(), fab[0], fab[1]);
        return line;
    }
    std::string fan(const std::string &p) const
    {
        return mfg(p) + p + "Num Fans: " + std::to_string(num_fans) + "\n" + p +
               "Fan Type: " + std::to_string(type) + "\n" + fab_line(p);
    }
    std::string psu(const std::string &p) const
    {
        return mfg(p) + p + "PSU Type: " + std::to_string(type) + "\n" + fab_line(p);
    }
};

// A fixed-layout image as its fields show: the serial is bytes 70..89, the
// unit bytes 134.. are a fan tray's or a power supply's.
Shown shown_fixed(const FixedFru &f, bool fan)
{
    const std::vector<uint8_t> img = f.image();
    auto text = [&img](std::size_t offset, std::size_t length) {
        std::string t(img.begin() + static_cast<long>(offset),
                      img.begin() + static_cast<long>(offset + length));
        return t.substr(0, t.find('\0'));
    };
    Shown s;
    s.country = text(70, 2);
    s.vendor_pn = text(72, 6);
    s.mfg_id = text(78, 5);
    std::memcpy(s.date_code, &img[83], 3);
    s.serial = text(70, 20);
    s.ppid_rev = text(90, 3);
    s.service_tag = text(93, 7);
    s.part_number = text(100, 10);
    s.part_number_rev = text(110, 3);
    std::memcpy(s.mfg_test, &img[113], 2);
    if (fan) {
        s.num_fans = img[134];
        s.type = img[135];
        std::memcpy(s.fab, &img[136], 2);
    } else {
        s.type = img[134];
        std::memcpy(s.fab, &img[135], 2);
    }
    return s;
}

class FruTest : public ModelTest
{
  protected:
    const FruFacts &fru() const
    {
        static const FruFacts a = fru_facts(Model::a), b = fru_facts(Model::b);
        return per_model(GetParam(), a, b);
    }
    int parse(const char *kind, const std::vector<uint8_t> &bytes, Record &r) const
    {
        Image img(bytes);
        return lib().fn<int (*)(const uint8_t *, void *)>(std::string("fru_") + kind +
                                                          "_parse")(img.get(), r.get());
    }
    std::string show(const char *kind, Record &r, const char *prefix) const
    {
        LibraryStream out(lib());
        lib().fn<void (*)(hux_pvs *, const void *, const char *)>(
            std::string("fru_") + kind + "_show")(out.get(), r.get(), prefix);
        return out.text();
    }
    // Parse, expect ST_OK and a record of the model's size, return its display.
    std::string parsed(const char *kind, const std::vector<uint8_t> &bytes) const
    {
        Record r;
        EXPECT_EQ(parse(kind, bytes, r), ST_OK);
        const std::size_t size = std::string(kind) == "fan" ? fru().fan_record : fru().psu_record;
        EXPECT_TRUE(r.untouched_from(size)) << "nothing written past the " << kind << " record";
        return show(kind, r, "> ");
    }
};

TEST_P(FruTest, FixedLayoutShowsEveryField)
{
    FixedFru f;
    EXPECT_EQ(parsed("fan", f.image()), shown_fixed(f, true).fan("> "));
    EXPECT_EQ(parsed("psu", f.image()), shown_fixed(f, false).psu("> "));

    // The manufacturing lines alone, with a null prefix as none.
    Record r;
    ASSERT_EQ(parse("fan", f.image(), r), ST_OK);
    LibraryStream out(lib());
    lib().fn<void (*)(hux_pvs *, const void *, const char *)>("fru_mfg_info_show")(
        out.get(), r.get(), nullptr);
    EXPECT_EQ(out.text(), shown_fixed(f, true).mfg(""));
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(FruTest, FixedLayoutOfOnesGivesEveryFieldWholeAndUnsignedBytes)
{
    FixedFru f{"", "", "",           {0xFF, 0xFF, 0xFF},       "",  "", "",
               "", "", {0xFF, 0xFF}, {0xFF, 0xFF, 0xFF, 0xFF}, 0xFF};
    const Shown s = shown_fixed(f, true);
    EXPECT_EQ(s.serial, std::string(20, '\xFF'));
    EXPECT_EQ(s.part_number, std::string(10, '\xFF')) << "the fixed layout's 10 characters fit";
    EXPECT_EQ(s.type, 255);
    EXPECT_EQ(parsed("fan", f.image()), s.fan("> "));
    EXPECT_EQ(parsed("psu", f.image()), shown_fixed(f, false).psu("> "));
}

TEST_P(FruTest, TlvInfoWithoutItsNulIsTheFixedLayout)
{
    std::vector<uint8_t> img = tlv_fru("PN-1", "SN-1", {});
    img[7] = 'X';
    const std::string shown = parsed("fan", img);
    const std::string part(img.begin() + 100, img.begin() + 110);
    EXPECT_NE(shown.find("> Part Number: " + part.substr(0, part.find('\0')) + "\n"),
              std::string::npos)
        << shown;
}

TEST_P(FruTest, TlvInfoPartAndSerialNumberAndTheUnitExtensions)
{
    Shown s;
    s.part_number = "FT-M73F2B";
    s.serial = "FT26140002";
    s.num_fans = 2;
    s.type = 2;
    EXPECT_EQ(
        parsed("fan", tlv_fru("FT-M73F2B", "FT26140002", {"581-FANTRAY-1-MAXRPM-19000-FANS-2-FF"})),
        s.fan("> "))
        << "everything but the identity and the extension's numbers empty or zero";
    s.num_fans = 0;
    s.type = 1;
    EXPECT_EQ(
        parsed("psu", tlv_fru("FT-M73F2B", "FT26140002", {"581-PSU-0-MAXRPM-18000-FANS-1-FF"})),
        s.psu("> "));
}

TEST_P(FruTest, VendorExtensions)
{
    struct Case {
        std::vector<std::string> extensions;
        int fan_type, num_fans, psu_type;
    };
    const Case cases[] = {
        {{"581-FANTRAY-0-MAXRPM-19000-FANS-2-FF"}, 1, 2, 0},
        {{"581-FANTRAY-5-MAXRPM-19000-FANS-2-FF"}, 0, 2, 0}, // type left as it was
        {{"581-FANTRAY-1-MAXRPM-19000-FANS-4-FF", "581-FANTRAY-0-MAXRPM-9000-FANS-3-FF"}, 1, 3, 0},
        {{"581-FANTRAY-1-MAXRPM-19000-FANS-4-FF", "581-FANTRAY-7-MAXRPM-9000-FANS-3-FF"}, 2, 3, 0},
        {{"581-PSU-1-MAXRPM-18000-FANS-1-FF"}, 0, 0, 2},
        {{"581-PSU-0-MAXRPM-18000-FANS-1-FF", "581-PSU-3-MAXRPM-1-FANS-1-FF"}, 0, 0, 1},
        {{"581-FANTRAY-1-MAXRPM-19000"}, 0, 0, 0},                 // a number missing
        {{"581-FANTRAY-1-MAXRPM-19000-FANS-2"}, 2, 2, 0},          // the end is not looked at
        {{"581-FANTRAY-99999999999-MAXRPM-1-FANS-2-FF"}, 0, 0, 0}, // does not fit an int
        {{"XYZ", "581-FANTRAY-1-MAXRPM-19000-FANS-2-FF", "garbage"}, 2, 2, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.extensions.front());
        const std::vector<uint8_t> img = tlv_fru("PN", "SN", c.extensions);
        Shown s;
        s.part_number = "PN";
        s.serial = "SN";
        s.type = c.fan_type;
        s.num_fans = c.num_fans;
        EXPECT_EQ(parsed("fan", img), s.fan("> "));
        s.type = c.psu_type;
        EXPECT_EQ(parsed("psu", img), s.psu("> "));
    }
}

TEST_P(FruTest, TlvInfoTextsAreCutToWhatTheModelKeeps)
{
    const std::string serial40 = "S123456789012345678901234567890123456789";
    const std::string part70(70, 'P');
    const std::string serial14 = "FT261400020001";
    struct Case {
        std::string part, serial;
    };
    for (const Case &c : {Case{part70, serial40}, Case{"FT-M73F2B-REV2", serial14},
                          Case{"0123456789", "0123456789"}}) {
        SCOPED_TRACE(c.part + " " + c.serial);
        Shown s;
        s.part_number = c.part.substr(0, fru().tlv_part);
        s.serial = c.serial.substr(0, fru().tlv_serial);
        EXPECT_EQ(parsed("fan", tlv_fru(c.part, c.serial, {})), s.fan("> "));
        EXPECT_EQ(parsed("psu", tlv_fru(c.part, c.serial, {})), s.psu("> "));
    }
    // Texts the EEPROM lacks stay empty.
    Record none;
    ASSERT_EQ(parse("fan", tlv_fru("", "", {}), none), ST_OK);
    EXPECT_TRUE(none.zero_up_to(fru().fan_record));
}

TEST_P(FruTest, ImagesThatDoNotDecodeFailWithAZeroRecord)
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
        Record fan, psu;
        EXPECT_EQ(parse("fan", *img, fan), ST_FAILED);
        EXPECT_TRUE(fan.zero_up_to(fru().fan_record));
        EXPECT_TRUE(fan.untouched_from(fru().fan_record));
        EXPECT_EQ(parse("psu", *img, psu), ST_FAILED);
        EXPECT_TRUE(psu.zero_up_to(fru().psu_record));
        EXPECT_TRUE(psu.untouched_from(fru().psu_record));
    }
}

// ---- files

class FruFileTest : public FruTest
{
  protected:
    std::string put(const std::string &name, const std::vector<uint8_t> &bytes)
    {
        return tmp.put(name, std::string(bytes.begin(), bytes.end()));
    }
    int parse_file(const char *kind, Record &r, const std::string &path) const
    {
        return lib().fn<int (*)(void *, const char *, ...)>(
            std::string("fru_") + kind + "_parse_file")(r.get(), "%s", path.c_str());
    }
    int show_file(const char *kind, LibraryStream &out, const std::string &path) const
    {
        return lib().fn<int (*)(hux_pvs *, const char *, const char *)>(
            std::string("fru_") + kind + "_show_file")(out.get(), path.c_str(), "> ");
    }
    vexa_test::TempDir tmp;
};

TEST_P(FruFileTest, ParseFileFormatsThePath)
{
    FixedFru f;
    put("tray1.bin", f.image());
    Record fan, psu;
    auto parse_fan_file = lib().fn<int (*)(void *, const char *, ...)>("fru_fan_parse_file");
    auto parse_psu_file = lib().fn<int (*)(void *, const char *, ...)>("fru_psu_parse_file");
    ASSERT_EQ(parse_fan_file(fan.get(), "%s/tray%d.bin", tmp.path().c_str(), 1), ST_OK);
    EXPECT_EQ(show("fan", fan, "> "), shown_fixed(f, true).fan("> "));
    ASSERT_EQ(parse_psu_file(psu.get(), "%s/tray%d.bin", tmp.path().c_str(), 1), ST_OK);
    EXPECT_EQ(show("psu", psu, "> "), shown_fixed(f, false).psu("> "));
}

TEST_P(FruFileTest, ShortFileReadsAsZerosAfterItsEnd)
{
    FixedFru f;
    std::vector<uint8_t> img = f.image();
    img.resize(105); // ends inside the part number
    Record r;
    ASSERT_EQ(parse_file("fan", r, put("short.bin", img)), ST_OK);
    Shown s = shown_fixed(f, true);
    s.part_number = "FAN-A";
    s.part_number_rev = "";
    s.mfg_test[0] = s.mfg_test[1] = 0;
    s.num_fans = s.type = 0;
    s.fab[0] = s.fab[1] = 0;
    EXPECT_EQ(show("fan", r, "> "), s.fan("> "));
}

TEST_P(FruFileTest, UnreadableFileFailsAndLeavesTheRecord)
{
    put("empty.bin", {});
    mkdir(tmp.file("dir").c_str(), 0700);
    for (const std::string &path :
         {tmp.file("missing.bin"), tmp.file("empty.bin"), tmp.file("dir")}) {
        SCOPED_TRACE(path);
        Record fan, psu;
        EXPECT_EQ(parse_file("fan", fan, path), ST_FAILED);
        EXPECT_TRUE(fan.untouched_from(0));
        EXPECT_EQ(parse_file("psu", psu, path), ST_FAILED);
        EXPECT_TRUE(psu.untouched_from(0));
    }
}

TEST_P(FruFileTest, ShowFileTakesThePathLiterally)
{
    // A path with conversions in its name: taken as a format, it would name
    // another file or read arguments that are not there.
    FixedFru f;
    const std::string path = put("tray%s%n%d.bin", f.image());
    LibraryStream fan(lib()), psu(lib()), mfg(lib());
    EXPECT_EQ(show_file("fan", fan, path), ST_OK);
    EXPECT_EQ(fan.text(), shown_fixed(f, true).fan("> "));
    EXPECT_EQ(show_file("psu", psu, path), ST_OK);
    EXPECT_EQ(psu.text(), shown_fixed(f, false).psu("> "));
    EXPECT_EQ(show_file("mfg_info", mfg, path), ST_OK);
    EXPECT_EQ(mfg.text(), shown_fixed(f, true).mfg("> "));
}

TEST_P(FruFileTest, ShowFileOfAnUnreadableOrUndecodableFile)
{
    const std::string missing = tmp.file("none%d.bin");
    LibraryStream out(lib());
    EXPECT_EQ(show_file("fan", out, missing), ST_FAILED);
    EXPECT_EQ(show_file("psu", out, missing), ST_FAILED);
    EXPECT_EQ(out.text(), "") << "nothing printed when the parse fails";
    EXPECT_EQ(show_file("mfg_info", out, missing), ST_MISSING);
    EXPECT_EQ(out.text(), "Failed to open file '" + missing + "': -11");

    std::vector<uint8_t> bad = tlv_fru("PN", "SN", {});
    bad[20] ^= 0xFF;
    LibraryStream corrupt(lib());
    EXPECT_EQ(show_file("fan", corrupt, put("corrupt.bin", bad)), ST_FAILED);
    EXPECT_EQ(corrupt.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Models, FruTest, ::testing::ValuesIn(models()), model_label);
INSTANTIATE_TEST_SUITE_P(Models, FruFileTest, ::testing::ValuesIn(models()), model_label);

// ---- the supplies' EEPROMs over I2C

class FruI2cTest : public FruTest
{
  protected:
    int parse_i2c(Record &r, int address) const
    {
        return lib().fn<int (*)(void *, int, uint8_t)>("fru_psu_parse_i2c")(
            r.get(), model().psu_bus, static_cast<uint8_t>(address));
    }
    int show_i2c(LibraryStream &out, int address) const
    {
        return lib().fn<int (*)(hux_pvs *, int, uint8_t, const char *)>("fru_psu_show_i2c")(
            out.get(), model().psu_bus, static_cast<uint8_t>(address), "> ");
    }
};

TEST_P(FruI2cTest, WholeEepromInTheModelsReadsWithoutPec)
{
    FixedFru f;
    f.part_number = "PS-650AC-F";
    f.unit[0] = 4;
    chassis->psu_fru(1).set_contents(f.image());
    Record r;
    ASSERT_EQ(parse_i2c(r, 0x51), ST_OK);
    EXPECT_EQ(show("psu", r, "> "), shown_fixed(f, false).psu("> "));
    EXPECT_TRUE(r.untouched_from(fru().psu_record));
    EXPECT_EQ(bus_log(), eeprom_reads(model(), model().psu_bus, 0x51));

    chassis->clear_transactions();
    LibraryStream out(lib());
    EXPECT_EQ(show_i2c(out, 0x51), ST_OK);
    EXPECT_EQ(out.text(), shown_fixed(f, false).psu("> "));
    EXPECT_EQ(bus_log(), eeprom_reads(model(), model().psu_bus, 0x51));
}

TEST_P(FruI2cTest, FailedReadLeavesTheRecordAndPrintsNothing)
{
    // The read stops at the failed transaction: model A's fifth block, model
    // B's fifth byte.
    chassis->fail_transaction(model().psu_bus, 0x50, 5, EIO);
    Record r;
    EXPECT_EQ(parse_i2c(r, 0x50), ST_FAILED);
    EXPECT_TRUE(r.untouched_from(0));
    std::vector<std::string> expected = eeprom_reads(model(), model().psu_bus, 0x50);
    expected.resize(5);
    // A failed block read received nothing.
    expected.back() = expected.back().substr(0, expected.back().find(" x")) + " failed";
    EXPECT_EQ(bus_log(), expected);

    chassis->set_not_answering(model().psu_bus, 0x50);
    LibraryStream out(lib());
    EXPECT_EQ(show_i2c(out, 0x50), ST_FAILED);
    EXPECT_EQ(out.text(), "");
}

INSTANTIATE_TEST_SUITE_P(Models, FruI2cTest, ::testing::ValuesIn(models()), model_label);

} // namespace
} // namespace tarn_test
