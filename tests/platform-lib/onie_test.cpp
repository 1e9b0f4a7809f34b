// ONIE TlvInfo decoding, release, display and CRC-32: published images,
// images built here record by record, and images that lie about lengths.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "support.hpp"
#include "vexa/onie.h"
#include "vexa/status.h"

using vexalib_test::BufferStream;
using vexalib_test::LogCapture;

namespace
{

using Bytes = std::vector<uint8_t>;

// Two digits make one byte. The loop condition needs a full pair, so a single digit left at the
// end is dropped.
Bytes from_hex(const std::string &hex)
{
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// No terminator is added: a record's value is bounded by its length byte, and the decoder has to
// terminate the strings itself.
Bytes text(const std::string &s)
{
    return Bytes(s.begin(), s.end());
}

// The length of a record is one byte, so a value must not exceed 255 bytes. A longer one would be
// written with a truncated length.
struct Tlv {
    uint8_t type;
    Bytes value;
};

// A TlvInfo image of the records, closed by a correct CRC record unless
// with_crc is false. length_field overrides the header's length L.
Bytes tlvinfo(const std::vector<Tlv> &records, bool with_crc = true, int length_field = -1)
{
    Bytes area;
    for (const Tlv &r : records) {
        area.push_back(r.type);
        area.push_back(static_cast<uint8_t>(r.value.size()));
        area.insert(area.end(), r.value.begin(), r.value.end());
    }
    // The checksum record adds 6 bytes: type, length and four of value. They are counted before
    // the record exists because the checksum covers the header, which must be final by then.
    const size_t l = area.size() + (with_crc ? 6 : 0);
    // Any value from 0 up replaces the true length, so a test can build a header that disagrees
    // with the records. The default of -1 keeps the computed one.
    const size_t field = length_field >= 0 ? static_cast<size_t>(length_field) : l;
    Bytes img;
    img.reserve(ONIE_HEADER_SIZE + area.size() + 6);
    for (char c : std::string("TlvInfo"))
        img.push_back(static_cast<uint8_t>(c));
    img.push_back(0);
    img.push_back(0x01);
    // The length is stored high byte first: 2037 is 0x07F5 and becomes 0x07, 0xF5 at image offsets
    // 9 and 10.
    img.push_back(static_cast<uint8_t>(field >> 8));
    img.push_back(static_cast<uint8_t>(field & 0xFF));
    for (uint8_t byte : area)
        img.push_back(byte);
    if (with_crc) {
        // Type and length of the checksum record go in before the sum is taken, because the sum
        // covers everything up to its own four bytes.
        img.push_back(0xFE);
        img.push_back(0x04);
        uint32_t crc = vexa_crc32(0, img.data(), static_cast<uint32_t>(img.size()));
        // The shifts 24, 16, 8 and 0 put the highest byte first, the same order as the header
        // length.
        for (int shift = 24; shift >= 0; shift -= 8)
            img.push_back(static_cast<uint8_t>(crc >> shift));
    }
    return img;
}

// A decoded record that is always released.
struct Decoded {
    Decoded() = default;
    ~Decoded()
    {
        // This also runs after a failed decode, which can leave strings and vendor extensions
        // behind in the record.
        if (decoded)
            vexa_onie_info_free(&info);
    }
    // A copy would hold the same pointers, and both destructors would release them.
    Decoded(const Decoded &) = delete;
    Decoded &operator=(const Decoded &) = delete;
    int decode(const Bytes &img, uint32_t len)
    {
        // The previous result is released first, since decoding into the record again would lose
        // its pointers.
        if (decoded)
            vexa_onie_info_free(&info);
        // Set before the call, not after success, so a partly filled record is released as well.
        decoded = true;
        return vexa_onie_decode(&info, img.data(), len);
    }
    int decode(const Bytes &img) { return decode(img, static_cast<uint32_t>(img.size())); }
    onie_info_record info{};
    bool decoded = false;
};

std::vector<std::string> vendor_extensions(const onie_info_record &info)
{
    std::vector<std::string> out;
    // The list is circular and its head lies in the record, so the walk ends on returning to the
    // head, not at null. A record must have been decoded before its list can be walked.
    for (const onie_list_links *n = info.vendor_extensions.next; n != &info.vendor_extensions;
         n = n->next) {
        // The cast from link to extension holds only while the links are the first member of the
        // extension.
        const auto *ext = reinterpret_cast<const onie_vendor_extension *>(n);
        out.emplace_back(reinterpret_cast<const char *>(ext->data));
        // The data is read as a terminated string, so comparing its length with the stored size
        // reveals a missing terminator or a wrong size.
        EXPECT_EQ(static_cast<size_t>(ext->size), out.back().size());
    }
    return out;
}

// "Wacky Widget": encoder example of the kernelkit/infix documentation
// (doc/vpd.md, "Creating and Parsing ONIE EEPROM Binaries"), with the values
// its decoder output shows.
const char *const wacky_widget_hex =
    "546c76496e666f0001002d251330322f31332f323032342031313a32393a3532210c5761636b7920576964676574"
    "23022331fe04dd698897";

// Empty board EEPROM: a published EEPROM tool listing (2016), "Id String:
// TlvInfo / Version: 1 / Total Length: 6 / CRC-32 0xFE 4 0xD4431C18 /
// Checksum is valid.", serialised.
const char *const empty_eeprom_hex = "546c76496e666f00010006fe04d4431c18";

TEST(OnieCrc32, StandardCheckValueAndContinuation)
{
    const char *check = "123456789";
    // The well-known check value of CRC-32 for these nine digits, which pins polynomial, bit order
    // and final inversion at once.
    EXPECT_EQ(vexa_crc32(0, check, 9), 0xCBF43926u);
    // No input returns the starting value unchanged.
    EXPECT_EQ(vexa_crc32(0, check, 0), 0u);
    // A previous result can be passed back in as the start, so data may be summed in pieces: 4
    // bytes and then 5 give the same as all 9.
    EXPECT_EQ(vexa_crc32(vexa_crc32(0, check, 4), check + 4, 5), 0xCBF43926u);
}

TEST(OnieDecode, PublishedWackyWidgetImage)
{
    LogCapture log;
    Bytes img = from_hex(wacky_widget_hex);
    // 11 header bytes and an area of 0x2D = 45 make 56, which guards against a typing error in the
    // hex string.
    ASSERT_EQ(img.size(), 56u);
    Decoded d;
    ASSERT_EQ(d.decode(img), ST_OK);
    EXPECT_STREQ(d.info.header_id, "TlvInfo");
    EXPECT_EQ(d.info.header_version, 1);
    EXPECT_EQ(d.info.header_length, 0x2D);
    EXPECT_STREQ(d.info.manufacture_date, "02/13/2024 11:29:52");
    EXPECT_STREQ(d.info.product_name, "Wacky Widget");
    EXPECT_STREQ(d.info.serial_number, "#1");
    EXPECT_EQ(d.info.crc, 0xDD698897u);
    // A string field whose type is absent from the image is null, not empty.
    EXPECT_EQ(d.info.part_number, nullptr);
    EXPECT_TRUE(vendor_extensions(d.info).empty());
    EXPECT_TRUE(log.lines().empty()) << log.text();
}

TEST(OnieDecode, PublishedEmptyEepromShowsOnlyTheMac)
{
    Bytes img = from_hex(empty_eeprom_hex);
    Decoded d;
    ASSERT_EQ(d.decode(img), ST_OK);
    EXPECT_EQ(d.info.crc, 0xD4431C18u);
    EXPECT_EQ(d.info.product_name, nullptr);
    EXPECT_EQ(d.info.service_tag, nullptr);
    // The MAC is an array inside the record and cannot be null, so an absent one reads as six zero
    // bytes.
    EXPECT_EQ(Bytes(d.info.mac, d.info.mac + 6), Bytes(6, 0));

    BufferStream out;
    vexa_onie_show(&d.info, out.get());
    // Fields that are null or zero are left out of the listing, but the MAC is printed even when
    // the image has none.
    EXPECT_EQ(out.text(), "        MAC: 00:00:00:00:00:00\n");
}

TEST(OnieDecode, EveryTypeLandsInItsField)
{
    // Most values are text. The MAC is six raw bytes, the device version one byte and the MAC
    // range two bytes, high byte first.
    Bytes img = tlvinfo({{0x21, text("Tarn M71")},
                         {0x22, text("PN-0071")},
                         {0x23, text("SN123")},
                         {0x24, {0x00, 0x1b, 0x21, 0xAA, 0xBB, 0xCC}},
                         {0x25, text("12/01/2025 10:00:00")},
                         {0x26, {0x03}},
                         {0x27, text("R01")},
                         {0x28, text("x86-64-tarn-m71-q5-r0")},
                         {0x29, text("2021.11")},
                         {0x2A, {0x01, 0x02}},
                         {0x2B, text("Tarn")},
                         {0x2C, text("TW")},
                         {0x2D, text("Tarn Networks")},
                         {0x2E, text("1.2.3")},
                         {0x2F, text("TAG9")}});
    Decoded d;
    ASSERT_EQ(d.decode(img), ST_OK);
    const onie_info_record &i = d.info;
    EXPECT_STREQ(i.product_name, "Tarn M71");
    EXPECT_STREQ(i.part_number, "PN-0071");
    EXPECT_STREQ(i.serial_number, "SN123");
    EXPECT_EQ(Bytes(i.mac, i.mac + 6), (Bytes{0x00, 0x1b, 0x21, 0xAA, 0xBB, 0xCC}));
    EXPECT_STREQ(i.manufacture_date, "12/01/2025 10:00:00");
    EXPECT_EQ(i.device_version, 3);
    EXPECT_STREQ(i.label_revision, "R01");
    EXPECT_STREQ(i.platform_name, "x86-64-tarn-m71-q5-r0");
    EXPECT_STREQ(i.onie_version, "2021.11");
    // 0x01 and 0x02 combine to 0x0102, which both outputs below print in decimal as 258.
    EXPECT_EQ(i.mac_range, 0x0102);
    EXPECT_STREQ(i.manufacturer, "Tarn");
    EXPECT_STREQ(i.country_code, "TW");
    EXPECT_STREQ(i.vendor, "Tarn Networks");
    EXPECT_STREQ(i.diag_version, "1.2.3");
    EXPECT_STREQ(i.service_tag, "TAG9");

    BufferStream out;
    vexa_onie_show(&i, out.get());
    // The listing has an order of its own and does not follow the image: the MAC range, type 0x2A,
    // comes before the manufacture date, type 0x25.
    EXPECT_EQ(out.text(), "        Product Name: Tarn M71\n"
                          "        Part Number: PN-0071\n"
                          "        Serial Number: SN123\n"
                          "        MAC: 00:1b:21:aa:bb:cc\n"
                          "        MAC Range: 258\n"
                          "        Manufacturer: Tarn\n"
                          "        Manufacture Date: 12/01/2025 10:00:00\n"
                          "        Vendor: Tarn Networks\n"
                          "        Platform Name: x86-64-tarn-m71-q5-r0\n"
                          "        Device Version: 3\n"
                          "        Label Revision: R01\n"
                          "        Country Code: TW\n"
                          "        Diag Version: 1.2.3\n"
                          "        Service Tag: TAG9\n"
                          "        ONIE Version: 2021.11\n");

    BufferStream json;
    vexa_onie_show_json(&i, json.get());
    char crc[32];
    // The checksum depends on the image built above, so its text is made here from the decoded
    // value, in hex without leading zeros.
    std::snprintf(crc, sizeof(crc), "0x%x", i.crc);
    // The comparison is byte for byte: string members have a space before the colon, while the
    // MAC, the numbers and the checksum do not.
    EXPECT_EQ(json.text(), std::string("{\n"
                                       "    \"Product Name\" : \"Tarn M71\",\n"
                                       "    \"Part Number\" : \"PN-0071\",\n"
                                       "    \"Serial Number\" : \"SN123\",\n"
                                       "    \"MAC\": \"00:1b:21:aa:bb:cc\",\n"
                                       "    \"MAC Range\": 258,\n"
                                       "    \"Manufacture Date\" : \"12/01/2025 10:00:00\",\n"
                                       "    \"Vendor\" : \"Tarn Networks\",\n"
                                       "    \"Platform Name\" : \"x86-64-tarn-m71-q5-r0\",\n"
                                       "    \"Device Version\": 3,\n"
                                       "    \"Label Revision\" : \"R01\",\n"
                                       "    \"Country Code\" : \"TW\",\n"
                                       "    \"Diag Version\" : \"1.2.3\",\n"
                                       "    \"Service Tag\" : \"TAG9\",\n"
                                       "    \"ONIE Version\" : \"2021.11\",\n"
                                       "    \"CRC\": \"") +
                               crc + "\"\n}\n");
}

TEST(OnieDecode, JsonOfAnEmptyRecordPrintsNullsAndZeros)
{
    Decoded d;
    ASSERT_EQ(d.decode(from_hex(empty_eeprom_hex)), ST_OK);
    BufferStream json;
    vexa_onie_show_json(&d.info, json.get());
    // Unlike the plain listing, JSON prints every one of its members. Missing strings become an
    // unquoted null and missing numbers 0, so a reader finds the same keys for any image.
    EXPECT_EQ(json.text(), "{\n"
                           "    \"Product Name\" : null,\n"
                           "    \"Part Number\" : null,\n"
                           "    \"Serial Number\" : null,\n"
                           "    \"MAC\": \"00:00:00:00:00:00\",\n"
                           "    \"MAC Range\": 0,\n"
                           "    \"Manufacture Date\" : null,\n"
                           "    \"Vendor\" : null,\n"
                           "    \"Platform Name\" : null,\n"
                           "    \"Device Version\": 0,\n"
                           "    \"Label Revision\" : null,\n"
                           "    \"Country Code\" : null,\n"
                           "    \"Diag Version\" : null,\n"
                           "    \"Service Tag\" : null,\n"
                           "    \"ONIE Version\" : null,\n"
                           "    \"CRC\": \"0xd4431c18\"\n"
                           "}\n");
}

TEST(OnieDecode, RepeatedTypeKeepsTheLastValue)
{
    Decoded d;
    ASSERT_EQ(d.decode(tlvinfo({{0x21, text("first")}, {0x21, text("second")}})), ST_OK);
    // The later record replaces the string of the earlier one.
    EXPECT_STREQ(d.info.product_name, "second");
}

TEST(OnieDecode, VendorExtensionsInImageOrder)
{
    Decoded d;
    // Vendor extensions are collected, not replaced. The product name between them must not
    // disturb their order, and 255 bytes is the longest value one record can hold.
    ASSERT_EQ(d.decode(tlvinfo({{0xFD, text("alpha")},
                                {0x21, text("box")},
                                {0xFD, text("be")},
                                {0xFD, Bytes(255, 'x')}})),
              ST_OK);
    EXPECT_EQ(vendor_extensions(d.info),
              (std::vector<std::string>{"alpha", "be", std::string(255, 'x')}));
}

TEST(OnieDecode, UnknownTypeIsSkippedWithWarning)
{
    LogCapture log;
    Decoded d;
    // The unknown record is passed over by its length byte, so the serial number after it is still
    // found.
    ASSERT_EQ(d.decode(tlvinfo({{0x55, text("??")}, {0x23, text("S1")}})), ST_OK);
    EXPECT_STREQ(d.info.serial_number, "S1");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].flag, HUX_LOG_FLAG_WARN);
    EXPECT_EQ(log.lines()[0].text,
              "[vexalib] ONIE data contains an unrecognized TLV code: 0x55 (ignored)\n");
}

TEST(OnieDecode, WrongCrcFailsWithBothValues)
{
    LogCapture log;
    Bytes img = tlvinfo({{0x21, text("box")}});
    // Only the last four bytes are left out. The checksum record's own type and length are part of
    // the sum.
    const uint32_t good = vexa_crc32(0, img.data(), static_cast<uint32_t>(img.size() - 4));
    // Flipping the lowest bit of the stored value leaves the data intact, so the message must show
    // good ^ 1 as expected and good as calculated.
    img.back() ^= 0x01;
    Decoded d;
    EXPECT_EQ(d.decode(img), ST_FAILED);
    char expected[128];
    std::snprintf(expected, sizeof(expected),
                  "[vexalib] ONIE data crc error: expected 0x%.8x calculated 0x%.8x\n", good ^ 1u,
                  good);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, expected);
}

TEST(OnieDecode, MissingCrcRecordIsReportedAndAccepted)
{
    LogCapture log;
    Decoded d;
    // Without the record nothing can be verified. Decoding still succeeds, and the log line is the
    // sole sign of it, so a caller that needs a checked image cannot go by the status alone.
    EXPECT_EQ(d.decode(tlvinfo({{0x21, text("nocrc")}, {0x23, text("S")}}, false)), ST_OK);
    EXPECT_STREQ(d.info.product_name, "nocrc");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].text, "[vexalib] ONIE CRC TLV is invalid.\n");
}

TEST(OnieDecode, HeaderChecks)
{
    LogCapture log;
    Decoded d;
    // 2037 is the largest TLV area: vendor extensions of 255 bytes fill it.
    std::vector<Tlv> fill;
    // Starts at 6 for the checksum record that tlvinfo() adds to the area.
    size_t area = 6;
    while (area + 257 <= 2037) {
        fill.push_back({0xFD, Bytes(255, 'v')});
        area += 257;
    }
    // Seven full records bring the area to 6 + 7 * 257 = 1805. The last one takes 2037 - 1805 - 2
    // = 230 bytes of value, and with the 11 header bytes the image is 2048 long.
    fill.push_back({0xFD, Bytes(2037 - area - 2, 'w')});
    Bytes largest = tlvinfo(fill);
    ASSERT_EQ(largest.size(), 2048u);
    EXPECT_EQ(d.decode(largest), ST_OK) << log.text();
    EXPECT_EQ(vendor_extensions(d.info).size(), fill.size());

    Bytes too_long = largest;
    // The low byte of the length goes from 0xF5 to 0xF6. This also spoils the checksum, but the
    // header is judged first, as the message shows.
    too_long[10] = 0xF6; // L = 2038
    log.clear();
    EXPECT_EQ(d.decode(too_long), ST_FAILED);
    EXPECT_EQ(log.text(), "[vexalib] ONIE data is not in TlvInfo format.\n");

    Bytes bad_version = from_hex(empty_eeprom_hex);
    // Offset 8 is the version byte, right after the eight bytes of the terminated identifier.
    bad_version[8] = 2;
    EXPECT_EQ(d.decode(bad_version), ST_FAILED);
    Bytes bad_id = from_hex(empty_eeprom_hex);
    bad_id[0] = 't';
    EXPECT_EQ(d.decode(bad_id), ST_FAILED);
}

TEST(OnieDecode, LengthArgument)
{
    Bytes img = from_hex(wacky_widget_hex);
    Decoded d;
    // With 0 the decoder has no size to check against and must rely on the length in the header,
    // so the caller has to be sure the whole image is in memory.
    EXPECT_EQ(d.decode(img, 0), ST_OK) << "0: length not known";
    EXPECT_STREQ(d.info.product_name, "Wacky Widget");

    // 1..10 fails at once and leaves the record alone.
    onie_info_record untouched;
    // The pattern makes any write to the record visible. Its pointers are not real, so this record
    // must not be passed to vexa_onie_info_free().
    std::memset(&untouched, 0x5A, sizeof(untouched));
    onie_info_record copy = untouched;
    EXPECT_EQ(vexa_onie_decode(&untouched, img.data(), 5), ST_FAILED);
    EXPECT_EQ(std::memcmp(&untouched, &copy, sizeof(copy)), 0);
    // A null record or null data fails in the same way, and with null data the record is again
    // left as it was.
    EXPECT_EQ(vexa_onie_decode(nullptr, img.data(), 56), ST_FAILED);
    EXPECT_EQ(vexa_onie_decode(&untouched, nullptr, 56), ST_FAILED);
    EXPECT_EQ(std::memcmp(&untouched, &copy, sizeof(copy)), 0);
}

TEST(OnieDecode, InvalidTypeFailsKeepingWhatWasDecoded)
{
    // The lowest and the highest type value are not skipped as unknown types are: they end the
    // decoding.
    for (uint8_t bad : {uint8_t{0x00}, uint8_t{0xFF}}) {
        LogCapture log;
        Decoded d;
        // The good record before the bad one is kept and the one after it is not reached. The
        // caller must release the record even though the call failed.
        EXPECT_EQ(d.decode(tlvinfo({{0x21, text("kept")}, {bad, text("x")}, {0x23, text("no")}})),
                  ST_FAILED);
        EXPECT_STREQ(d.info.product_name, "kept");
        EXPECT_EQ(d.info.serial_number, nullptr);
        // The bad record starts after the header (11) and "kept" (2 + 4).
        EXPECT_EQ(log.text(), "[vexalib] ONIE data invalid TLV field starting at offset 17\n\n");
    }
}

// Images whose lengths point outside the bytes given: reported as failures,
// never read past (the sanitizer build checks the "never").
TEST(OnieDecode, TlvAreaLongerThanTheImageFails)
{
    LogCapture log;
    Bytes img = from_hex(wacky_widget_hex);
    img[10] = 0x60;                      // L = 96, but only 45 bytes follow the header
    // The copy makes the allocation fit the data, so reading even one byte past the end leaves the
    // heap block and is caught.
    Bytes exact(img.begin(), img.end()); // heap block of exactly 56 bytes
    Decoded d;
    EXPECT_EQ(d.decode(exact), ST_FAILED);
    EXPECT_EQ(log.text(), "[vexalib] ONIE data TLV area of 96 bytes runs past the end of the "
                          "56-byte image.\n");
}

TEST(OnieDecode, RecordRunningPastTheTlvAreaFails)
{
    LogCapture log;
    // The product name claims 40 value bytes; the area ends after 10. The
    // image itself is long (a 256-byte EEPROM), so only the area bounds it.
    Bytes img = tlvinfo({{0x21, text("0123456789")}}, false);
    // Offset 12 is the length byte of the first record: 11 header bytes, then its type.
    img[12] = 40;
    // The filler lies inside the image but outside the area. A decoder that checked only the image
    // size would take 28 of these bytes as part of the name.
    img.resize(256, 0x21);
    Decoded d;
    EXPECT_EQ(d.decode(img), ST_FAILED);
    EXPECT_EQ(d.info.product_name, nullptr);
    EXPECT_NE(log.find("[vexalib] ONIE data TLV field starting at offset 11 runs past the end of "
                       "the TLV area."),
              nullptr)
        << log.text();

    // A MAC record of 2 bytes at the end of the area: its 6-byte decoding
    // would read beyond the area.
    log.clear();
    // The header is 11 bytes and the first record 2 + 1, so the MAC record starts at offset 14,
    // the number in the message.
    Bytes mac = tlvinfo({{0x21, text("m")}, {0x24, {0x01, 0x02}}}, false);
    mac.resize(256, 0xEE);
    EXPECT_EQ(d.decode(mac), ST_FAILED);
    // The filler after the area is 0xEE, so zeros show that no byte beyond it was copied.
    EXPECT_EQ(Bytes(d.info.mac, d.info.mac + 6), Bytes(6, 0));
    EXPECT_NE(log.find("starting at offset 14 runs past the end of the TLV area."), nullptr)
        << log.text();

    // A lone type byte as the last byte of the area.
    log.clear();
    // The area is declared as 4 bytes: three for the first record and one for the type byte
    // appended next. That record's length byte would already lie outside the area.
    Bytes lone = tlvinfo({{0x21, text("m")}}, false, 4);
    lone.push_back(0x22);
    lone.resize(256, 0);
    EXPECT_EQ(d.decode(lone), ST_FAILED);
    EXPECT_NE(log.find("starting at offset 14 runs past the end of the TLV area."), nullptr)
        << log.text();
}

TEST(OnieDecode, RecordsCanBeDecodedAgainAfterRelease)
{
    // A plain record is used instead of the helper, so the order of decode and release is spelled
    // out by the test.
    onie_info_record info{};
    Bytes img = from_hex(wacky_widget_hex);
    ASSERT_EQ(vexa_onie_decode(&info, img.data(), 56), ST_OK);
    vexa_onie_info_free(&info);
    // After a release the same record can be filled again without being cleared by the caller.
    ASSERT_EQ(vexa_onie_decode(&info, img.data(), 56), ST_OK);
    EXPECT_STREQ(info.serial_number, "#1");
    vexa_onie_info_free(&info);
    // Releasing a null pointer is allowed and does nothing.
    vexa_onie_info_free(nullptr);
}

TEST(OnieDecodeFile, WholeFileOrFailure)
{
    // mkstemp writes the final name into this array, so it must be modifiable and cannot be a
    // pointer to a literal.
    char tmpl[] = "/tmp/vexalib-onie-XXXXXX";
    int fd = mkstemp(tmpl);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string path = tmpl;
    Bytes img = from_hex(wacky_widget_hex);
    // The 0xFF bytes after the image are not records. Decoding stops at the end of the area given
    // in the header.
    img.resize(256, 0xFF); // a 256-byte EEPROM, erased after the image
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before it is decoded.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char *>(img.data()),
               static_cast<std::streamsize>(img.size()));

    Decoded d;
    // The file function is called directly and not through decode(), so the flag is set by hand to
    // have the record released.
    d.decoded = true;
    EXPECT_EQ(vexa_onie_decode_file(&d.info, path.c_str()), ST_OK);
    EXPECT_STREQ(d.info.product_name, "Wacky Widget");

    std::ofstream(path, std::ios::binary | std::ios::trunc) << "TlvInfo";
    vexa_onie_info_free(&d.info);
    // The record was just released by hand. Clearing the flag keeps the destructor from doing it a
    // second time.
    d.decoded = false;
    onie_info_record untouched{};
    // The file holds seven bytes, less than a header.
    EXPECT_EQ(vexa_onie_decode_file(&untouched, path.c_str()), ST_FAILED) << "shorter than 11";
    EXPECT_EQ(vexa_onie_decode_file(&untouched, "/nonexistent/eeprom"), ST_FAILED);
    unlink(path.c_str());
}

// Only a regular file of at most one image's size is read: a directory, a
// FIFO without a writer (which must not block) and a file past the largest
// image are refused with a message naming the file.
TEST(OnieDecodeFile, RefusesWhatIsNoImageFileWithoutReadingIt)
{
    vexa_test::TempDir tmp;
    const std::string fifo = tmp.path() + "/fifo";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Bytes img = from_hex(wacky_widget_hex);
    // The file starts with a valid image and is one byte over the limit, so its size is the only
    // reason to refuse it.
    img.resize(2049, 0xFF);
    const std::string large =
        tmp.put("large", std::string(reinterpret_cast<const char *>(img.data()), img.size()));
    // One byte less is exactly the limit. This file is decoded at the end of the test, which shows
    // that the limit is inclusive.
    img.resize(2048);
    const std::string largest =
        tmp.put("largest", std::string(reinterpret_cast<const char *>(img.data()), img.size()));

    struct Case {
        std::string path, message;
    };
    for (const Case &c :
         {Case{tmp.path(), "is not a regular file."}, Case{fifo, "is not a regular file."},
          Case{large, "is 2049 bytes, more than the largest TlvInfo image (2048 bytes)."}}) {
        LogCapture log;
        // A zeroed record lets the check below tell that nothing was decoded, and leaves nothing
        // to release.
        onie_info_record untouched{};
        EXPECT_EQ(vexa_onie_decode_file(&untouched, c.path.c_str()), ST_FAILED) << c.path;
        // The path is part of the expected text, so each refusal must name its own file as well as
        // the reason.
        EXPECT_NE(log.text().find("[vexalib] ONIE data file '" + c.path + "' " + c.message),
                  std::string::npos)
            << log.text();
        EXPECT_EQ(untouched.product_name, nullptr);
    }
    Decoded d;
    d.decoded = true;
    EXPECT_EQ(vexa_onie_decode_file(&d.info, largest.c_str()), ST_OK);
    EXPECT_STREQ(d.info.product_name, "Wacky Widget");
}

} // namespace
