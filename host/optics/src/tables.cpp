/*
 * Turns raw code bytes and bit fields of a pluggable module's memory into readable names. The data
 * sits in constant tables of two shapes: code to name, and byte offset plus bit number to name.
 * Compile-time checks beside the tables hold them to the order that the lookups rely on. A caller
 * takes a table through one of the span accessors and passes it to find, code or listed for a
 * single value, or to set_bits for a group of flag bytes. Nothing here changes after compilation,
 * so there is no shared state and no required order of calls.
 */
#include "tables.hpp"

#include <algorithm>
#include <cstdio>

namespace vexa::optics::tables
{

namespace
{

// True when each code is strictly greater than the one before it. This is the precondition of the
// binary search in find, and because equal neighbours fail too, it also rules out two names for
// one code. It works on any row type with a code member, which is why identifier rows and plain
// name rows share it.
template <class Row, size_t N> constexpr bool codes_ascend(const Row (&rows)[N])
{
    // Starts at 1 because each row is compared with its predecessor; a table of one row passes
    // without a comparison.
    for (size_t i = 1; i < N; ++i)
        if (rows[i - 1].code >= rows[i].code)
            return false;
    return true;
}

// Bytes ascending; within a byte, bits from the highest down, each once.
template <size_t N> constexpr bool bits_ordered(const Bit (&bits)[N])
{
    // These checks protect set_bits, which treats neighbouring rows with the same offset as one
    // byte. If a byte's rows were split into two runs, that byte would be visited twice and its
    // flags could be reported twice or wrongly called reserved.
    for (size_t i = 0; i < N; ++i) {
        // set_bits tests bits 7 to 0, so a row with a larger bit number would never match and its
        // name would be lost silently.
        if (bits[i].bit > 7)
            return false;
        // A row must move to a later byte or to a lower bit of the same byte. {3, 0} followed by
        // {4, 7} passes on the offset, {4, 7} followed by {4, 6} passes on the bit, and a repeated
        // {4, 7} fails both.
        if (i > 0 && !(bits[i - 1].offset < bits[i].offset ||
                       (bits[i - 1].offset == bits[i].offset && bits[i - 1].bit > bits[i].bit)))
            return false;
    }
    return true;
}

using S = Standard;

// SFF-8024 table 4-1. 0x26-0x7F are reserved, 0x80-0xFF vendor specific.
constexpr IdentifierRow identifier_rows[] = {
    {0x00, "Unknown or unspecified", S::none},
    {0x01, "GBIC", S::none},
    {0x02, "Module soldered to motherboard", S::sff8472},
    {0x03, "SFP/SFP+/SFP28", S::sff8472},
    {0x04, "300 pin XBI", S::none},
    {0x05, "XENPAK", S::none},
    {0x06, "XFP", S::none},
    {0x07, "XFF", S::none},
    {0x08, "XFP-E", S::none},
    {0x09, "XPAK", S::none},
    {0x0A, "X2", S::none},
    {0x0B, "DWDM-SFP/SFP+ (not using SFF-8472)", S::none},
    {0x0C, "QSFP", S::sff8636},
    {0x0D, "QSFP+", S::sff8636},
    {0x0E, "CXP", S::none},
    {0x0F, "Shielded Mini Multilane HD 4X", S::none},
    {0x10, "Shielded Mini Multilane HD 8X", S::none},
    {0x11, "QSFP28", S::sff8636},
    {0x12, "CXP2", S::none},
    {0x13, "CDFP (Style 1/Style 2)", S::none},
    {0x14, "Shielded Mini Multilane HD 4X Fanout Cable", S::none},
    {0x15, "Shielded Mini Multilane HD 8X Fanout Cable", S::none},
    {0x16, "CDFP (Style 3)", S::none},
    {0x17, "microQSFP", S::none},
    {0x18, "QSFP-DD", S::cmis},
    {0x19, "OSFP", S::cmis},
    {0x1A, "SFP-DD", S::none},
    {0x1B, "DSFP", S::none},
    {0x1C, "MiniLink x4", S::none},
    {0x1D, "MiniLink x8", S::none},
    {0x1E, "QSFP+ with CMIS", S::cmis},
    {0x1F, "SFP-DD with CMIS", S::cmis},
    {0x20, "SFP+ with CMIS", S::cmis},
    {0x21, "OSFP-XD with CMIS", S::cmis},
    {0x22, "OIF-ELSFP with CMIS", S::cmis},
    {0x23, "CDFP (x4 PCIe) with CMIS", S::cmis},
    {0x24, "CDFP (x8 PCIe) with CMIS", S::cmis},
    {0x25, "CDFP (x16 PCIe) with CMIS", S::cmis},
};
// A row added out of order stops the build here instead of making some lookups miss at run time.
static_assert(codes_ascend(identifier_rows));
// 0x26 is 38 rows. With strictly ascending codes that run from 0x00 to 0x25, that count leaves no
// gap, so a row's index equals its code.
static_assert(std::size(identifier_rows) == 0x26, "every code from 0x00 to 0x25");

// SFF-8024 table 4-2: codes 0x04-0x06 differ between the two columns.
constexpr Name encoding_8472_rows[] = {
    {0x00, "Unspecified"}, {0x01, "8B/10B"},
    {0x02, "4B/5B"},       {0x03, "NRZ"},
    {0x04, "Manchester"},  {0x05, "SONET Scrambled"},
    {0x06, "64B/66B"},     {0x07, "256B/257B (transcoded FEC-enabled data)"},
    {0x08, "PAM4"},
};
// The same byte reads differently here: 0x05 is SONET Scrambled in the SFF-8472 column and 64B/66B
// in this one. The column has to follow the module's standard.
constexpr Name encoding_8636_rows[] = {
    {0x00, "Unspecified"},
    {0x01, "8B/10B"},
    {0x02, "4B/5B"},
    {0x03, "NRZ"},
    {0x04, "SONET Scrambled"},
    {0x05, "64B/66B"},
    {0x06, "Manchester"},
    {0x07, "256B/257B (transcoded FEC-enabled data)"},
    {0x08, "PAM4"},
};
// Checks order only; it can't tell whether the names at 0x04 to 0x06 ended up in the wrong column.
static_assert(codes_ascend(encoding_8472_rows) && codes_ascend(encoding_8636_rows));
// Compares row counts, so a code added to one column fails the build until the other column gets
// it too.
static_assert(std::size(encoding_8472_rows) == std::size(encoding_8636_rows),
              "the two columns of one table");

// SFF-8024 table 4-3.
constexpr Name connector_rows[] = {
    {0x00, "Unknown or unspecified"},
    {0x01, "SC"},
    {0x02, "Fibre Channel Style 1 copper connector"},
    {0x03, "Fibre Channel Style 2 copper connector"},
    {0x04, "BNC/TNC"},
    {0x05, "Fibre Channel coax headers"},
    {0x06, "Fiber Jack"},
    {0x07, "LC"},
    {0x08, "MT-RJ"},
    {0x09, "MU"},
    {0x0A, "SG"},
    {0x0B, "Optical pigtail"},
    {0x0C, "MPO 1x12"},
    {0x0D, "MPO 2x16"},
    {0x20, "HSSDC II"},
    {0x21, "Copper pigtail"},
    {0x22, "RJ45"},
    {0x23, "No separable connector"},
    {0x24, "MXC 2x16"},
    {0x25, "CS optical connector"},
    {0x26, "SN optical connector"},
    {0x27, "MPO 2x12"},
    {0x28, "MPO 1x16"},
};
// Gaps are allowed. Codes 0x0E to 0x1F have no row, so find returns null for them and the caller's
// choice of code or listed decides the wording.
static_assert(codes_ascend(connector_rows));

// SFF-8024 table 4-4 (SFF-8472 byte 36, SFF-8636 byte 192).
constexpr Name extended_compliance_rows[] = {
    {0x00, "Unspecified"},
    {0x01, "100G AOC or 25GAUI C2M AOC (BER 5e-5)"},
    {0x02, "100GBASE-SR4 or 25GBASE-SR"},
    {0x03, "100GBASE-LR4 or 25GBASE-LR"},
    {0x04, "100GBASE-ER4 or 25GBASE-ER"},
    {0x05, "100GBASE-SR10"},
    {0x06, "100G CWDM4"},
    {0x07, "100G PSM4 Parallel SMF"},
    {0x08, "100G ACC or 25GAUI C2M ACC (BER 5e-5)"},
    {0x09, "Obsolete (100G CWDM4 without FEC)"},
    {0x0B, "100GBASE-CR4, 25GBASE-CR CA-25G-L or 50GBASE-CR2 with RS FEC"},
    {0x0C, "25GBASE-CR CA-25G-S or 50GBASE-CR2 with BASE-R FEC"},
    {0x0D, "25GBASE-CR CA-25G-N or 50GBASE-CR2 without FEC"},
    {0x0E, "10 Mb/s single pair Ethernet (802.3cg)"},
    {0x10, "40GBASE-ER4"},
    {0x11, "4 x 10GBASE-SR"},
    {0x12, "40G PSM4 Parallel SMF"},
    {0x13, "G959.1 profile P1I1-2D1 (10709 MBd, 2 km, 1310 nm SM)"},
    {0x14, "G959.1 profile P1S1-2D2 (10709 MBd, 40 km, 1550 nm SM)"},
    {0x15, "G959.1 profile P1L1-2D2 (10709 MBd, 80 km, 1550 nm SM)"},
    {0x16, "10GBASE-T with SFI electrical interface"},
    {0x17, "100G CLR4"},
    {0x18, "100G AOC or 25GAUI C2M AOC (BER 1e-12)"},
    {0x19, "100G ACC or 25GAUI C2M ACC (BER 1e-12)"},
    {0x1A, "100GE-DWDM2"},
    {0x1B, "100G 1550 nm WDM (4 wavelengths)"},
    {0x1C, "10GBASE-T Short Reach (30 m)"},
    {0x1D, "5GBASE-T"},
    {0x1E, "2.5GBASE-T"},
    {0x1F, "40G SWDM4"},
    {0x20, "100G SWDM4"},
    {0x21, "100G PAM4 BiDi"},
    {0x22, "4WDM-10 MSA"},
    {0x23, "4WDM-20 MSA"},
    {0x24, "4WDM-40 MSA"},
    {0x25, "100GBASE-DR, CAUI-4 without FEC"},
    {0x26, "100G-FR or 100GBASE-FR1, CAUI-4 without FEC"},
    {0x27, "100G-LR or 100GBASE-LR1, CAUI-4 without FEC"},
    {0x30, "ACC with 50GAUI, 100GAUI-2 or 200GAUI-4 C2M (BER 1e-6)"},
    {0x31, "AOC with 50GAUI, 100GAUI-2 or 200GAUI-4 C2M (BER 1e-6)"},
    {0x32, "ACC with 50GAUI, 100GAUI-2 or 200GAUI-4 C2M (BER 2.6e-4)"},
    {0x33, "AOC with 50GAUI, 100GAUI-2 or 200GAUI-4 C2M (BER 2.6e-4)"},
    {0x40, "50GBASE-CR, 100GBASE-CR2 or 200GBASE-CR4"},
    {0x41, "50GBASE-SR, 100GBASE-SR2 or 200GBASE-SR4"},
    {0x42, "50GBASE-FR or 200GBASE-DR4"},
    {0x43, "200GBASE-FR4"},
    {0x44, "200G 1550 nm PSM4"},
    {0x45, "50GBASE-LR"},
    {0x46, "200GBASE-LR4"},
};
// Gaps such as 0x0A, 0x0F and 0x28 to 0x2F are left without rows, and the strict order still holds
// across them. Insert a new code at its numeric place, not at the end.
static_assert(codes_ascend(extended_compliance_rows));

// SFF-8472 byte 1.
constexpr Name sff8472_extended_identifier_rows[] = {
    {0x00, "GBIC definition not specified"},
    {0x01, "GBIC compliant with MOD_DEF 1"},
    {0x02, "GBIC compliant with MOD_DEF 2"},
    {0x03, "GBIC compliant with MOD_DEF 3"},
    {0x04, "function defined by two-wire interface ID only"},
    {0x05, "GBIC compliant with MOD_DEF 5"},
    {0x06, "GBIC compliant with MOD_DEF 6"},
    {0x07, "GBIC compliant with MOD_DEF 7"},
};
static_assert(codes_ascend(sff8472_extended_identifier_rows));

// SFF-8472 byte 13.
constexpr Name sff8472_rate_identifier_rows[] = {
    {0x00, "Unspecified"},
    {0x01, "SFF-8079 (4/2/1G Rate_Select and AS0/AS1)"},
    {0x02, "SFF-8431 (8/4/2G Rx Rate_Select only)"},
    {0x03, "Unspecified"},
    {0x04, "SFF-8431 (8/4/2G Tx Rate_Select only)"},
    {0x05, "Unspecified"},
    {0x06, "SFF-8431 (8/4/2G independent Rx and Tx Rate_Select)"},
    {0x07, "Unspecified"},
    {0x08, "FC-PI-5 (16/8/4G Rx Rate_Select only)"},
    {0x09, "Unspecified"},
    {0x0A, "FC-PI-5 (16/8/4G independent Rx and Tx Rate_Select)"},
    {0x0B, "Unspecified"},
    {0x0C, "FC-PI-6 (32/16/8G independent Rx and Tx Rate_Select)"},
    {0x0D, "Unspecified"},
    {0x0E, "10/8G Rx and Tx Rate_Select controlling CDR operation or locking modes"},
    {0x0F, "Unspecified"},
    {0x10, "FC-PI-7 (64/32/16G independent Rx and Tx Rate_Select)"},
};
// The codes named "Unspecified" are listed explicitly; without their rows, code would call them
// "Reserved".
static_assert(codes_ascend(sff8472_rate_identifier_rows));

// SFF-8472 byte 94.
constexpr Name sff8472_revision_rows[] = {
    {0x00, "diagnostics not included or undefined"},
    {0x01, "Rev 9.3"},
    {0x02, "Rev 9.5"},
    {0x03, "Rev 10.2"},
    {0x04, "Rev 10.4"},
    {0x05, "Rev 11.0"},
    {0x06, "Rev 11.3"},
    {0x07, "Rev 11.4"},
    {0x08, "Rev 12.3"},
    {0x09, "Rev 12.4"},
};
static_assert(codes_ascend(sff8472_revision_rows));

// SFF-8472 bytes 3-10 and 62 (Fibre Channel speed 2).
constexpr Bit sff8472_compliance_bits[] = {
    {3, 7, "10GBASE-ER"},
    {3, 6, "10GBASE-LRM"},
    {3, 5, "10GBASE-LR"},
    {3, 4, "10GBASE-SR"},
    {3, 3, "InfiniBand 1X SX"},
    {3, 2, "InfiniBand 1X LX"},
    {3, 1, "InfiniBand 1X Copper Active"},
    {3, 0, "InfiniBand 1X Copper Passive"},
    {4, 7, "ESCON MMF, 1310 nm LED"},
    {4, 6, "ESCON SMF, 1310 nm laser"},
    {4, 5, "OC-192, short reach"},
    {4, 4, "SONET reach specifier bit 1"},
    {4, 3, "SONET reach specifier bit 2"},
    {4, 2, "OC-48, long reach"},
    {4, 1, "OC-48, intermediate reach"},
    {4, 0, "OC-48, short reach"},
    {5, 6, "OC-12, single mode, long reach"},
    {5, 5, "OC-12, single mode, intermediate reach"},
    {5, 4, "OC-12, short reach"},
    {5, 2, "OC-3, single mode, long reach"},
    {5, 1, "OC-3, single mode, intermediate reach"},
    {5, 0, "OC-3, short reach"},
    {6, 7, "BASE-PX"},
    {6, 6, "BASE-BX10"},
    {6, 5, "100BASE-FX"},
    {6, 4, "100BASE-LX/LX10"},
    {6, 3, "1000BASE-T"},
    {6, 2, "1000BASE-CX"},
    {6, 1, "1000BASE-LX"},
    {6, 0, "1000BASE-SX"},
    {7, 7, "Fibre Channel very long distance (V)"},
    {7, 6, "Fibre Channel short distance (S)"},
    {7, 5, "Fibre Channel intermediate distance (I)"},
    {7, 4, "Fibre Channel long distance (L)"},
    {7, 3, "Fibre Channel medium distance (M)"},
    {7, 2, "Shortwave laser, linear Rx (SA)"},
    {7, 1, "Longwave laser (LC)"},
    {7, 0, "Electrical inter-enclosure (EL)"},
    {8, 7, "Electrical intra-enclosure (EL)"},
    {8, 6, "Shortwave laser without OFC (SN)"},
    {8, 5, "Shortwave laser with OFC (SL)"},
    {8, 4, "Longwave laser (LL)"},
    {8, 3, "Active cable"},
    {8, 2, "Passive cable"},
    {9, 7, "Twin axial pair (TW)"},
    {9, 6, "Twisted pair (TP)"},
    {9, 5, "Miniature coax (MI)"},
    {9, 4, "Video coax (TV)"},
    {9, 3, "Multimode, 62.5 um (M6)"},
    {9, 2, "Multimode, 50 um (M5, M5E)"},
    {9, 0, "Single mode (SM)"},
    {10, 7, "1200 MBytes/sec"},
    {10, 6, "800 MBytes/sec"},
    {10, 5, "1600 MBytes/sec"},
    {10, 4, "400 MBytes/sec"},
    {10, 3, "3200 MBytes/sec"},
    {10, 2, "200 MBytes/sec"},
    {10, 1, nullptr}, // Fibre Channel speed 2 in byte 62
    {10, 0, "100 MBytes/sec"},
    {62, 0, "64 GFC"},
};
// Bit 1 of byte 10 has a row with a null name, which differs from having no row: set_bits then
// stays silent about the bit, whereas bit 1 of byte 9, which has no row, can be reported as
// reserved. The jump from byte 10 to byte 62 is fine because offsets need only ascend.
static_assert(bits_ordered(sff8472_compliance_bits));

// SFF-8472 byte 60 of a passive and of an active cable.
constexpr Bit sff8472_passive_cable_bits[] = {
    {60, 1, "FC-PI-4 Annex H"},
    {60, 0, "SFF-8431 Appendix E"},
};
// Byte 60 needs two tables because its bits depend on the cable type. With bit 2 set, this table
// gives "SFF-8431 limiting", while the passive table has no row for it. Joining them would repeat
// bits 1 and 0 and fail bits_ordered.
constexpr Bit sff8472_active_cable_bits[] = {
    {60, 3, "FC-PI-4 limiting"},
    {60, 2, "SFF-8431 limiting"},
    {60, 1, "FC-PI-4 Annex H"},
    {60, 0, "SFF-8431 Appendix E"},
};
static_assert(bits_ordered(sff8472_passive_cable_bits) && bits_ordered(sff8472_active_cable_bits));

// SFF-8472 bytes 64-65. Byte 64 bit 6 declares power level 4 (the maximum
// in A2h byte 66), bit 5 level 3 and bit 1 level 2; none of them is level 1.
constexpr Bit sff8472_option_bits[] = {
    {64, 6, "power level 4"},
    {64, 5, "power level 3"},
    {64, 4, "paging implemented"},
    {64, 3, "retimer or CDR"},
    {64, 2, "cooled transceiver"},
    {64, 1, "power level 2"},
    {64, 0, "linear receiver output"},
    {65, 7, "receiver decision threshold"},
    {65, 6, "tunable transmitter"},
    {65, 5, "RATE_SELECT"},
    {65, 4, "TX_DISABLE"},
    {65, 3, "TX_FAULT"},
    {65, 2, "LOS, inverted"},
    {65, 1, "LOS"},
};
// Both LOS bits are separate rows, so a module that sets both gets both names; nothing here picks
// between them. The same holds for the power level bits.
static_assert(bits_ordered(sff8472_option_bits));

// SFF-8472 byte 92.
constexpr Bit sff8472_diagnostic_type_bits[] = {
    {92, 6, "digital diagnostics implemented"}, {92, 5, "internally calibrated"},
    {92, 4, "externally calibrated"},           {92, 3, "average RX power"},
    {92, 2, "address change required"},
};
// Bits 7, 1 and 0 have no row, so set_bits mentions them only when asked for reserved bits.
static_assert(bits_ordered(sff8472_diagnostic_type_bits));

// SFF-8472 byte 93.
constexpr Bit sff8472_enhanced_option_bits[] = {
    {93, 7, "alarm and warning flags"},
    {93, 6, "soft TX_DISABLE"},
    {93, 5, "soft TX_FAULT"},
    {93, 4, "soft RX_LOS"},
    {93, 3, "soft RATE_SELECT"},
    {93, 2, "application select (SFF-8079)"},
    {93, 1, "soft rate select (SFF-8431)"},
};
static_assert(bits_ordered(sff8472_enhanced_option_bits));

// SFF-8636 byte 1.
constexpr Name sff8636_revision_rows[] = {
    {0x00, "not specified"},
    {0x01, "SFF-8436 Rev 4.8 or earlier"},
    {0x02, "SFF-8436 Rev 4.8 or earlier, except bytes 186-189"},
    {0x03, "SFF-8636 Rev 1.3 or earlier"},
    {0x04, "SFF-8636 Rev 1.4"},
    {0x05, "SFF-8636 Rev 1.5"},
    {0x06, "SFF-8636 Rev 2.0"},
    {0x07, "SFF-8636 Rev 2.5, 2.6 and 2.7"},
    {0x08, "SFF-8636 Rev 2.8, 2.9 and 2.10"},
};
static_assert(codes_ascend(sff8636_revision_rows));

// SFF-8636 bytes 131-138.
constexpr Bit sff8636_compliance_bits[] = {
    {131, 7, nullptr}, // the extended code of byte 192
    {131, 6, "10GBASE-LRM"},
    {131, 5, "10GBASE-LR"},
    {131, 4, "10GBASE-SR"},
    {131, 3, "40GBASE-CR4"},
    {131, 2, "40GBASE-SR4"},
    {131, 1, "40GBASE-LR4"},
    {131, 0, "40G Active Cable (XLPPI)"},
    {132, 2, "OC-48, long reach"},
    {132, 1, "OC-48, intermediate reach"},
    {132, 0, "OC-48, short reach"},
    {133, 7, "SAS 24.0 Gb/s"},
    {133, 6, "SAS 12.0 Gb/s"},
    {133, 5, "SAS 6.0 Gb/s"},
    {133, 4, "SAS 3.0 Gb/s"},
    {134, 3, "1000BASE-T"},
    {134, 2, "1000BASE-CX"},
    {134, 1, "1000BASE-LX"},
    {134, 0, "1000BASE-SX"},
    {135, 7, "Fibre Channel very long distance (V)"},
    {135, 6, "Fibre Channel short distance (S)"},
    {135, 5, "Fibre Channel intermediate distance (I)"},
    {135, 4, "Fibre Channel long distance (L)"},
    {135, 3, "Fibre Channel medium distance (M)"},
    {135, 1, "Longwave laser (LC)"},
    {135, 0, "Electrical inter-enclosure (EL)"},
    {136, 7, "Electrical intra-enclosure (EL)"},
    {136, 6, "Shortwave laser without OFC (SN)"},
    {136, 5, "Shortwave laser with OFC (SL)"},
    {136, 4, "Longwave laser (LL)"},
    {137, 7, "Twin axial pair (TW)"},
    {137, 6, "Shielded twisted pair (TP)"},
    {137, 5, "Miniature coax (MI)"},
    {137, 4, "Video coax (TV)"},
    {137, 3, "Multimode, 62.5 um (M6)"},
    {137, 2, "Multimode, 50 um (M5)"},
    {137, 1, "Multimode, 50 um (OM3)"},
    {137, 0, "Single mode (SM)"},
    {138, 7, "1200 MBytes/sec"},
    {138, 6, "800 MBytes/sec"},
    {138, 5, "1600 MBytes/sec"},
    {138, 4, "400 MBytes/sec"},
    {138, 3, "3200 MBytes/sec"},
    {138, 2, "200 MBytes/sec"},
    {138, 0, "100 MBytes/sec"},
};
// Offsets count from the start of the memory handed to set_bits, not from the start of the upper
// half, so byte 131 needs a span of at least 132 bytes. The null name in the first row keeps bit 7
// out of the output without marking it reserved.
static_assert(bits_ordered(sff8636_compliance_bits));

// SFF-8636 byte 164.
constexpr Bit sff8636_extended_module_bits[] = {
    {164, 5, "InfiniBand HDR"}, {164, 4, "InfiniBand EDR"}, {164, 3, "InfiniBand FDR"},
    {164, 2, "InfiniBand QDR"}, {164, 1, "InfiniBand DDR"}, {164, 0, "InfiniBand SDR"},
};
static_assert(bits_ordered(sff8636_extended_module_bits));

// SFF-8636 byte 147 bits 7-4.
constexpr Name sff8636_transmitter_rows[] = {
    {0x0, "850 nm VCSEL"},
    {0x1, "1310 nm VCSEL"},
    {0x2, "1550 nm VCSEL"},
    {0x3, "1310 nm FP"},
    {0x4, "1310 nm DFB"},
    {0x5, "1550 nm DFB"},
    {0x6, "1310 nm EML"},
    {0x7, "1550 nm EML"},
    {0x8, "Other or undefined"},
    {0x9, "1490 nm DFB"},
    {0xA, "Copper cable, unequalized"},
    {0xB, "Copper cable, passive equalized"},
    {0xC, "Copper cable, near and far end limiting active equalizers"},
    {0xD, "Copper cable, far end limiting active equalizers"},
    {0xE, "Copper cable, near end limiting active equalizers"},
    {0xF, "Copper cable, linear active equalizers"},
};
// The codes are the four bits already shifted down. A byte of 0xA0 must be looked up as 0xA,
// "Copper cable, unequalized"; the unshifted 0xA0 would find nothing.
static_assert(codes_ascend(sff8636_transmitter_rows));
// Sixteen strictly ascending codes from 0x0 to 0xF cover the whole nibble, so a correctly shifted
// value always has a name.
static_assert(std::size(sff8636_transmitter_rows) == 16, "every value of four bits");

// SFF-8636 bytes 193-195.
constexpr Bit sff8636_option_bits[] = {
    {193, 6, "LPMode/TxDis input configurable"},
    {193, 5, "IntL/RxLOSL output configurable"},
    {193, 4, "TX input adaptive equalizer freeze"},
    {193, 3, "TX input equalization auto adaptive"},
    {193, 2, "TX input equalization fixed programmable"},
    {193, 1, "RX output emphasis fixed programmable"},
    {193, 0, "RX output amplitude fixed programmable"},
    {194, 7, "TX CDR on/off control"},
    {194, 6, "RX CDR on/off control"},
    {194, 5, "TX CDR loss of lock flag"},
    {194, 4, "RX CDR loss of lock flag"},
    {194, 3, "RX squelch disable"},
    {194, 2, "RX output disable"},
    {194, 1, "TX squelch disable"},
    {194, 0, "TX squelch"},
    {195, 7, "page 02h"},
    {195, 6, "page 01h"},
    {195, 5, "rate select"},
    {195, 4, "TX_DISABLE"},
    {195, 3, "TX_FAULT"},
    {195, 2, "TX squelch reduces Pave"},
    {195, 1, "TX loss of signal"},
    {195, 0, "pages 20h-21h"},
};
// Bit 7 of byte 193 is the one bit of these three bytes without a row.
static_assert(bits_ordered(sff8636_option_bits));

// SFF-8636 byte 220.
constexpr Bit sff8636_diagnostic_type_bits[] = {
    {220, 5, "temperature monitoring"},
    {220, 4, "supply voltage monitoring"},
    {220, 3, "average RX power"},
    {220, 2, "TX power monitoring"},
};
static_assert(bits_ordered(sff8636_diagnostic_type_bits));

// SFF-8636 byte 221.
constexpr Bit sff8636_enhanced_option_bits[] = {
    {221, 4, "initialization complete flag"},
    {221, 3, "rate selection"},
    {221, 2, "application select table"},
};
static_assert(bits_ordered(sff8636_enhanced_option_bits));

// SFF-8636 byte 129: power classes 1-4 (bits 7-6) and 5-7 (bits 1-0).
constexpr uint8_t sff8636_class_power_rows[] = {15, 20, 25, 35, 40, 45, 50};
// The rows carry no code; position is the key. Class n is at index n - 1, so class 1 reads 15 and
// class 5 reads 40. Dropping or inserting a row would shift every class after it, and the count
// check catches that.
static_assert(std::size(sff8636_class_power_rows) == 7, "classes 1 to 7");

// CMIS byte 85.
constexpr Name cmis_media_type_rows[] = {
    {0x00, "Undefined"},
    {0x01, "Optical, multimode fibre (MMF)"},
    {0x02, "Optical, single mode fibre (SMF)"},
    {0x03, "Passive copper cable"},
    {0x04, "Active cable"},
    {0x05, "BASE-T"},
};
static_assert(codes_ascend(cmis_media_type_rows));

// CMIS page 00h byte 212.
constexpr Name cmis_media_technology_rows[] = {
    {0x00, "850 nm VCSEL"},
    {0x01, "1310 nm VCSEL"},
    {0x02, "1550 nm VCSEL"},
    {0x03, "1310 nm FP"},
    {0x04, "1310 nm DFB"},
    {0x05, "1550 nm DFB"},
    {0x06, "1310 nm EML"},
    {0x07, "1550 nm EML"},
    {0x08, "Others"},
    {0x09, "1490 nm DFB"},
    {0x0A, "Copper cable, unequalized"},
    {0x0B, "Copper cable, passive equalized"},
    {0x0C, "Copper cable, near and far end limiting active equalizers"},
    {0x0D, "Copper cable, far end limiting active equalizers"},
    {0x0E, "Copper cable, near end limiting active equalizers"},
    {0x0F, "Copper cable, linear active equalizers"},
    {0x10, "C-band tunable laser"},
    {0x11, "L-band tunable laser"},
};
// Looked up with the whole byte, unlike the four-bit SFF-8636 transmitter field, which is how 0x10
// and 0x11 fit. The first sixteen rows match that table except for the wording of 0x08.
static_assert(codes_ascend(cmis_media_technology_rows));

// CMIS byte 3 bits 3-1.
constexpr Name cmis_module_state_rows[] = {
    {1, "ModuleLowPwr"}, {2, "ModulePwrUp"}, {3, "ModuleReady"},
    {4, "ModulePwrDn"},  {5, "ModuleFault"},
};
// The codes are the field after shifting and masking: a byte 3 of 0x07 gives (0x07 >> 1) & 7 = 3,
// "ModuleReady". Values 0, 6 and 7 have no row.
static_assert(codes_ascend(cmis_module_state_rows));

} // namespace

// Like the other accessors below, returns a view of an array with static storage, so the span
// stays valid for the whole run and owns nothing. Its length comes from the array type and follows
// any added row.
std::span<const IdentifierRow> identifiers()
{
    return identifier_rows;
}
// For SFF-8472 modules; using it on an SFF-8636 byte would misname codes 0x04 to 0x06.
std::span<const Name> encodings_sff8472()
{
    return encoding_8472_rows;
}
std::span<const Name> encodings_sff8636()
{
    return encoding_8636_rows;
}
std::span<const Name> connectors()
{
    return connector_rows;
}
// One table serves both standards; only the byte that holds the code differs.
std::span<const Name> extended_compliance()
{
    return extended_compliance_rows;
}
std::span<const Name> sff8472_extended_identifiers()
{
    return sff8472_extended_identifier_rows;
}
std::span<const Name> sff8472_rate_identifiers()
{
    return sff8472_rate_identifier_rows;
}
std::span<const Name> sff8472_revisions()
{
    return sff8472_revision_rows;
}
std::span<const Bit> sff8472_compliance()
{
    return sff8472_compliance_bits;
}
// The caller has to know that the cable is passive before choosing this table, since byte 60 alone
// doesn't tell.
std::span<const Bit> sff8472_passive_cable()
{
    return sff8472_passive_cable_bits;
}
std::span<const Bit> sff8472_active_cable()
{
    return sff8472_active_cable_bits;
}
std::span<const Bit> sff8472_options()
{
    return sff8472_option_bits;
}
std::span<const Bit> sff8472_diagnostic_type()
{
    return sff8472_diagnostic_type_bits;
}
std::span<const Bit> sff8472_enhanced_options()
{
    return sff8472_enhanced_option_bits;
}
std::span<const Name> sff8636_revisions()
{
    return sff8636_revision_rows;
}
std::span<const Bit> sff8636_compliance()
{
    return sff8636_compliance_bits;
}
std::span<const Bit> sff8636_extended_module_codes()
{
    return sff8636_extended_module_bits;
}
// Expects the upper four bits of byte 147, shifted down to 0 to 15.
std::span<const Name> sff8636_transmitter_technology()
{
    return sff8636_transmitter_rows;
}
std::span<const Bit> sff8636_options()
{
    return sff8636_option_bits;
}
std::span<const Bit> sff8636_diagnostic_type()
{
    return sff8636_diagnostic_type_bits;
}
std::span<const Bit> sff8636_enhanced_options()
{
    return sff8636_enhanced_option_bits;
}
// Plain numbers indexed by power class minus one, so find and code don't apply. The caller must
// keep the index below 7, as the span's operator[] does no guaranteed bounds check.
std::span<const uint8_t> sff8636_class_power()
{
    return sff8636_class_power_rows;
}
std::span<const Name> cmis_media_types()
{
    return cmis_media_type_rows;
}
std::span<const Name> cmis_media_technology()
{
    return cmis_media_technology_rows;
}
// Expects the three-bit state value, not the raw byte that contains it.
std::span<const Name> cmis_module_states()
{
    return cmis_module_state_rows;
}

// Binary search for a code, returning its name or null when no row has it. The table must be in
// ascending order, which the compile-time checks establish for the tables in this namespace. The
// name is a string literal in those tables, so the caller must not free it.
const char *find(std::span<const Name> table, uint8_t code)
{
    // Yields the first row whose code is not below the wanted one, which need not be a match:
    // connector 0x0E lands on the row for 0x20.
    const auto at = std::lower_bound(table.begin(), table.end(), code,
                                     [](const Name &row, uint8_t c) { return row.code < c; });
    // The end test must come first, because a code above the last row, such as connector 0x29, or
    // an empty table yields end, which can't be dereferenced.
    return at != table.end() && at->code == code ? at->name : nullptr;
}

// Pairs a value with its name, or with a statement that it is reserved or vendor specific, so the
// name is filled in even for unknown codes. The raw value is kept beside it in either case.
Code code(std::span<const Name> table, uint8_t value, bool vendor_from_80)
{
    // A table row wins over the vendor range, so a code of 0x80 or above that has a row keeps its
    // own name.
    if (const char *name = find(table, value))
        return {value, name};
    // For an unlisted 0x85 the result is "Vendor specific" with the flag set and "Reserved"
    // without it; an unlisted 0x30 is "Reserved" either way.
    return {value, vendor_from_80 && value >= 0x80 ? "Vendor specific" : "Reserved"};
}

// Like code, but an unlisted value is described as unknown to this decoder, which makes no claim
// that the standard reserves it.
Code listed(std::span<const Name> table, uint8_t value)
{
    const char *name = find(table, value);
    return {value, name ? name : "not in the decoder's table"};
}

// Names the set bits of the bytes that the table covers, in table order: bytes ascending, and bits
// from 7 down to 0 within each. With reserved_too, set bits without a row are listed by position.
// The memory span must start at the byte that the table's offsets count from.
std::vector<std::string> set_bits(std::span<const Bit> table, std::span<const uint8_t> memory,
                                  bool reserved_too)
{
    std::vector<std::string> names;
    // There is no increment here; each pass handles one byte's run of rows and then jumps to the
    // next run.
    for (size_t i = 0; i < table.size();) {
        const uint16_t offset = table[i].offset;
        // Finds the end of the run of rows that share this offset. The row at i matches itself, so
        // end moves at least one past i and the outer loop can't stall.
        size_t end = i;
        while (end < table.size() && table[end].offset == offset)
            ++end;
        // A byte beyond the given memory is skipped without a note, so an empty result can mean
        // either that no bits are set or that the bytes weren't supplied.
        if (offset < memory.size()) {
            for (int bit = 7; bit >= 0; --bit) {
                if (!(memory[offset] & (1u << bit)))
                    continue;
                // Stays null when the table has no row for this bit, which the tests below keep
                // apart from a row whose name is null.
                const Bit *row = nullptr;
                // A run holds at most eight rows in tables that pass bits_ordered, so a linear
                // scan is enough.
                for (size_t k = i; k < end; ++k)
                    if (table[k].bit == bit)
                        row = &table[k];
                // Three outcomes for a set bit: a named row adds its name, a row with a null name
                // adds nothing, and no row adds a reserved note if asked. With the SFF-8472
                // compliance table, byte 9 = 0x03 gives "byte 9 bit 1 (reserved)" and then "Single
                // mode (SM)"; byte 10 = 0x02 gives nothing.
                if (row != nullptr && row->name != nullptr) {
                    names.emplace_back(row->name);
                } else if (row == nullptr && reserved_too) {
                    // The longest text, with a five-digit offset, is "byte 65535 bit 7
                    // (reserved)": 27 characters and the terminator, which fits in 48.
                    char text[48];
                    std::snprintf(text, sizeof text, "byte %u bit %d (reserved)", offset, bit);
                    names.emplace_back(text);
                }
            }
        }
        // Moves to the next offset in the table. Bytes without any row, such as 11 to 61 in the
        // SFF-8472 compliance table, are not examined, even for reserved bits.
        i = end;
    }
    return names;
}

} // namespace vexa::optics::tables
