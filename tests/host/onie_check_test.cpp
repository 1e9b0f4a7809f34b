// onie decode checks an image's integrity itself (the library's decoder
// accepts an image whose CRC record is missing or damaged, and reads a
// field shorter than its type on into the next record): an ONIE TlvInfo
// image is an 11-byte header ("TlvInfo", a zero byte, version 1, the TLV
// area's length big-endian), records of type, length and value, and a CRC
// record last (type 0xFE, 4 bytes: the CRC-32 of everything before its
// value); the base MAC address (0x24) has 6 bytes, the device version
// (0x26) 1, the number of MAC addresses (0x2A) 2. What keeps the integrity
// from being shown is named, with status 1; what it prints has the image's
// control bytes shown as \xNN.
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace onie_check_cases
{

using namespace tool_test;
using Bytes = std::vector<uint8_t>;

// CRC-32 of ISO-HDLC / IEEE 802.3 (reflected polynomial 0xEDB88320).
uint32_t crc32(const Bytes &bytes)
{
    uint32_t crc = 0xFFFFFFFFu;
    for (uint8_t b : bytes) {
        crc ^= b;
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

struct Record {
    uint8_t type;
    std::string value;
};

// An image of the records, with a CRC record of its own when `crc`.
Bytes image(const std::vector<Record> &records, bool crc = true)
{
    Bytes body;
    for (const Record &r : records) {
        body.push_back(r.type);
        body.push_back(static_cast<uint8_t>(r.value.size()));
        body.insert(body.end(), r.value.begin(), r.value.end());
    }
    const size_t length = body.size() + (crc ? 6 : 0);
    Bytes out = {'T',
                 'l',
                 'v',
                 'I',
                 'n',
                 'f',
                 'o',
                 0,
                 1,
                 static_cast<uint8_t>(length >> 8),
                 static_cast<uint8_t>(length)};
    out.insert(out.end(), body.begin(), body.end());
    if (crc) {
        out.push_back(0xFE);
        out.push_back(4);
        const uint32_t value = crc32(out);
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(value >> shift));
    }
    return out;
}

Bytes with(Bytes bytes, size_t offset, uint8_t value)
{
    bytes.at(offset) = value;
    return bytes;
}

TEST(OnieCheck, TheCrcCheckOfThisTest)
{
    const std::string check = "123456789";
    EXPECT_EQ(crc32(Bytes(check.begin(), check.end())), 0xCBF43926u);
    // The empty EEPROM of a published listing: CRC-32 0xD4431C18.
    const Bytes empty = image({});
    EXPECT_EQ(empty, (Bytes{0x54, 0x6c, 0x76, 0x49, 0x6e, 0x66, 0x6f, 0x00, 0x01, 0x00, 0x06, 0xfe,
                            0x04, 0xd4, 0x43, 0x1c, 0x18}));
}

TEST(OnieCheck, WhatKeepsTheIntegrityFromBeingShownIsNamed)
{
    const Bytes wacky =
        image({{0x25, "02/13/2024 11:29:52"}, {0x21, "Wacky Widget"}, {0x23, "#1"}});
    // The published image of the kernelkit/infix documentation (doc/vpd.md).
    ASSERT_EQ(crc32(Bytes(wacky.begin(), wacky.end() - 4)), 0xDD698897u);
    const size_t crc_at = wacky.size() - 6; // 50
    const Bytes short_fields = image({{0x24, "\x01\x02\x2a\x04"}, {0x2A, "\x05"}, {0x21, "X"}});
    const struct {
        const char *what;
        Bytes bytes;
        std::vector<std::string> problems; // after "vexa-platform: FILE: "
        std::vector<std::string> shown;    // lines of the text display
    } cases[] = {
        {"a whole image", wacky, {}, {"        Product Name: Wacky Widget"}},
        {"the empty EEPROM", image({}), {}, {"        MAC: 00:00:00:00:00:00"}},
        {"the CRC record's type damaged into an unknown one",
         with(wacky, crc_at, 0x55),
         {"CRC record damaged: the record at offset 50, where the CRC record belongs, has type "
          "0x55, not 0xfe"},
         {"        Product Name: Wacky Widget"}},
        {"the CRC record's type damaged into a vendor extension",
         with(wacky, crc_at, 0xFD),
         {"CRC record damaged: the record at offset 50, where the CRC record belongs, has type "
          "0xfd, not 0xfe"},
         {}},
        {"no CRC record",
         image({{0x21, "Wacky"}}, false),
         {"no CRC record"},
         {"        Product Name: Wacky"}},
        {"a CRC record of 3 bytes",
         with(with(wacky, crc_at + 1, 3), 10, 44),
         {"CRC record damaged: the record at offset 50 (type 0xfe, 3 bytes) is not the area's "
          "last 6 bytes"},
         {}},
        {"fields shorter than their type",
         short_fields,
         {"field MAC shorter than its type (4 bytes, needs 6)",
          "field MAC Range shorter than its type (1 byte, needs 2)"},
         {"        Product Name: X"}},
        {"a device version without a byte",
         image({{0x26, ""}}),
         {"field Device Version shorter than its type (0 bytes, needs 1)"},
         {}},
        {"a record past the TLV area",
         with(wacky, 33, 40),
         {"the record at offset 32 (type 0x21, 40 bytes) runs past the end of the TLV area "
          "(offset 56)"},
         {}},
        {"a TLV area past the file",
         with(wacky, 10, 80),
         {"the header's TLV area of 80 bytes runs past the end of the file (56 bytes)"},
         {}},
        {"texts that would steer the terminal",
         image({{0x21, "\x1b[31mRED\x1b[0m"}, {0x23, "S\rN"}}),
         {},
         {"        Product Name: \\x1b[31mRED\\x1b[0m", "        Serial Number: S\\x0dN"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        vexa_test::TempDir dir;
        const std::string file = dir.put("image.bin", std::string(c.bytes.begin(), c.bytes.end()));
        const int status = c.problems.empty() ? 0 : 1;
        for (const std::string format : {"", "--json "}) {
            SCOPED_TRACE(format);
            const Result r = run(program + " --model a " + format + "onie decode " + file);
            EXPECT_EQ(r.status, status) << r.err;
            for (const std::string &problem : c.problems)
                EXPECT_NE(r.err.find("vexa-platform: error: " + file + ": " + problem + "\n"),
                          std::string::npos)
                    << problem << "\n"
                    << r.err;
            if (status != 0 && r.err.find("is not a valid TlvInfo image") == std::string::npos) {
                EXPECT_NE(r.err.find("vexa-platform: error: " + file +
                                     ": the image's integrity cannot be shown\n"),
                          std::string::npos)
                    << r.err;
            }
            if (format.empty()) {
                for (const std::string &line : c.shown)
                    EXPECT_NE(r.out.find(line + "\n"), std::string::npos) << line << "\n" << r.out;
                for (char ch : r.out)
                    EXPECT_TRUE(ch == '\n' || static_cast<unsigned char>(ch) >= 0x20)
                        << int(ch) << " in " << r.out;
            } else if (!r.out.empty()) {
                const std::string doc = dir.put("doc.json", r.out);
                EXPECT_EQ(schema_errors(doc), "");
                for (const std::string &problem : c.problems)
                    EXPECT_NE(r.out.find("\"" + problem + "\""), std::string::npos) << r.out;
            }
        }
    }
}

} // namespace onie_check_cases
