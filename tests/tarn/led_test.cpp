// The front-panel LEDs of both driver libraries, one table of cases run
// against each: every LED's template record, every field value read as its
// mode and every mode set by a read-modify-write that changes only the
// LED's bits, the refusals, bus failures and the start-up modes. The cases
// are derived from each model's LED table as the switch description gives
// it (register, mask, field values and modes, in search order).
#include "vexa_test/leds.hpp"

#include "vexa/ledi.h"

#include <cerrno>
#include <cstring>
#include <set>

namespace tarn_test
{
namespace
{

// Calls the LED functions of each driver library through their exported symbols and compares the
// results with rows of expected registers, masks and modes. A test places bytes straight in the
// simulated registers, which leaves no bus transaction, then calls a function and checks the
// returned record, the registers or the exact list of transactions. The transaction log grows from
// call to call, so a test that expects an exact list clears it after earlier traffic. The last two
// tests build their own chassis and pin concrete register bytes instead of deriving them from the
// rows.
class LedTest : public ModelTest
{
  protected:
    int info_get(oid id, led_info_record *info) const
    {
        // The symbol is looked up by name and cast to the type given here. Nothing checks that
        // type against the library, so it must change together with the driver's own declaration.
        return lib().fn<int (*)(oid, led_info_record *)>("vexa_ledi_info_get")(id, info);
    }
    int mode_set(oid id, int mode) const
    {
        return lib().fn<int (*)(oid, int)>("vexa_ledi_mode_set")(id, mode);
    }
    int ledi_init() const { return lib().fn<int (*)()>("vexa_ledi_init")(); }
    vexa::sim::CpldRegisters &master() const { return chassis->master_cpld(); }
    std::string read_line(int reg) const
    {
        // This must match the text of the bus log exactly: bus number, device address 32 in hex,
        // direction, then the register as two hex digits, for example "2/32 rd 07" on model A.
        return std::to_string(model().cpld_bus) + "/32 rd " + hex2(reg);
    }
    std::string write_line(int reg, int value) const
    {
        return std::to_string(model().cpld_bus) + "/32 wr " + hex2(reg) + " " + hex2(value);
    }
    const std::vector<LedRow> &rows() const { return led_rows(GetParam()); }
    // LED numbers start at 1 and the rows at 0, so row(3) is rows()[2]. n must be at least 1,
    // because 0 would turn into a huge index.
    const LedRow &row(int n) const { return rows()[static_cast<std::size_t>(n - 1)]; }
};

TEST_P(LedTest, RecordIsTheTemplateWithTheModeOfTheField)
{
    for (const LedRow &r : rows()) {
        SCOPED_TRACE(r.n);
        // The last pair is used here, so a lookup that stopped at the first pair would not pass on
        // an LED with several modes.
        master().set(static_cast<uint8_t>(r.reg), static_cast<uint8_t>(r.pairs.back().value));
        led_info_record info;
        // The record is filled with a non-zero pattern so that the zeros expected below for the
        // parent, children and led_word prove that the call wrote them. A zeroed record would pass
        // even if those fields were left alone.
        std::memset(&info, 0xA5, sizeof(info));
        ASSERT_EQ(info_get(led_oid(r.n), &info), ST_OK);
        EXPECT_EQ(info.hdr.id, led_oid(r.n));
        EXPECT_STREQ(info.hdr.description, r.description);
        EXPECT_EQ(info.hdr.parent, 0u);
        for (oid child : info.hdr.children)
            EXPECT_EQ(child, 0u);
        EXPECT_EQ(info.status, STATUS_PRESENT);
        EXPECT_EQ(info.caps, r.caps);
        EXPECT_EQ(static_cast<int>(info.mode), r.pairs.back().mode);
        EXPECT_EQ(info.led_word, 0);
        // The capabilities are the LED's modes.
        uint32_t caps = 0;
        // Mode m stands for bit m of the capabilities. Two field values with the same mode set the
        // same bit, so the result does not depend on how many pairs there are.
        for (const Pair &p : r.pairs)
            caps |= 1u << p.mode;
        EXPECT_EQ(caps, r.caps);
    }
}

TEST_P(LedTest, EveryFieldValueReadsAsItsModeWhateverTheOtherBits)
{
    for (const LedRow &r : rows()) {
        // The LED's neighbours in the register are all clear, all set, then mixed. For a mask of
        // 0x60 and a value of 0x20, others of 0xFF gives 0x9F | 0x20 = 0xBF, which must still read
        // as the mode of 0x20.
        for (int others : {0x00, 0xFF, 0xA5}) {
            std::set<int> listed;
            for (const Pair &p : r.pairs) {
                SCOPED_TRACE("LED " + std::to_string(r.n) + " value " + hex2(p.value) + " others " +
                             hex2(others));
                listed.insert(p.value);
                master().set(static_cast<uint8_t>(r.reg),
                             static_cast<uint8_t>((others & ~r.mask) | p.value));
                chassis->clear_transactions();
                led_info_record info{};
                ASSERT_EQ(info_get(led_oid(r.n), &info), ST_OK);
                EXPECT_EQ(static_cast<int>(info.mode), p.mode);
                // Exactly one read is expected: the mode comes from the register at each call and
                // nothing is written back.
                EXPECT_EQ(bus_log(), std::vector<std::string>{read_line(r.reg)});
            }
            // A field pattern that is no mode of the LED.
            for (int v = 0; v <= r.mask; ++v) {
                // Counting up to the mask reaches every pattern inside it, since none is larger
                // than the mask itself. With mask 0x06 the values 1, 3 and 5 are skipped for bits
                // outside it, which leaves 0, 2, 4 and 6 less those already listed.
                if ((v & ~r.mask) != 0 || listed.count(v) != 0)
                    continue;
                SCOPED_TRACE("LED " + std::to_string(r.n) + " unlisted " + hex2(v));
                master().set(static_cast<uint8_t>(r.reg),
                             static_cast<uint8_t>((others & ~r.mask) | v));
                led_info_record info{};
                EXPECT_EQ(info_get(led_oid(r.n), &info), ST_INTERNAL);
            }
        }
    }
}

TEST_P(LedTest, EveryModeIsSetByChangingOnlyTheLedsBits)
{
    for (const LedRow &r : rows()) {
        for (int before : {0x00, 0xFF, 0x5A}) {
            // The register is put back to its starting byte for every mode, so no expected write
            // depends on the mode set before it.
            for (const Pair &p : r.pairs) {
                SCOPED_TRACE("LED " + std::to_string(r.n) + " mode " + std::to_string(p.mode) +
                             " before " + hex2(before));
                master().set(static_cast<uint8_t>(r.reg), static_cast<uint8_t>(before));
                chassis->clear_transactions();
                ASSERT_EQ(mode_set(led_oid(r.n), p.mode), ST_OK);
                // The first pair with the mode gives the value.
                const int value = value_of(r, p.mode);
                // The write is expected even when the field already holds the value, so skipping
                // an unchanged write would fail here. For mask 0x06 and value 0x04, a register of
                // 0x5A becomes 0x58 | 0x04 = 0x5C.
                EXPECT_EQ(bus_log(),
                          (std::vector<std::string>{
                              read_line(r.reg), write_line(r.reg, (before & ~r.mask) | value)}));
            }
        }
    }
}

TEST_P(LedTest, ModeTheLedCannotShowIsInvalidWithoutBusTraffic)
{
    for (const LedRow &r : rows()) {
        // Every named mode is tried along with plain numbers, one of them negative. value_of gives
        // a negative result for a mode the LED lacks, so modes it does have are passed over and
        // each model is tested against its own rows.
        for (int mode : {off, yellow, yellow_blinking, green, green_blinking, blue, blue_blinking,
                         1, 13, 20, -1}) {
            if (value_of(r, mode) < 0) {
                EXPECT_EQ(mode_set(led_oid(r.n), mode), ST_INVALID) << r.n << " " << mode;
            }
        }
    }
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(LedTest, NumbersOutsideOneToEightAreInvalidWithoutBusTraffic)
{
    // The ids hold number 0, the first number past 8, the largest number that fits below the type
    // byte, and an id that is zero throughout. The last is refused for its number, as the type
    // byte plays no part.
    for (oid id : {0x05000000u, 0x05000009u, 0x05FFFFFFu, 0x00000000u}) {
        led_info_record info{};
        EXPECT_EQ(info_get(id, &info), ST_INVALID);
        EXPECT_EQ(mode_set(id, LED_MODE_OFF), ST_INVALID);
    }
    EXPECT_TRUE(bus_log().empty());
}

TEST_P(LedTest, TypeByteIsNotLookedAt)
{
    led_info_record info{};
    // The caller's id is not echoed: asked for 0x03000003, the call returns the LED's own id from
    // the template.
    ASSERT_EQ(info_get(0x03000003, &info), ST_OK);
    EXPECT_EQ(info.hdr.id, led_oid(3)) << "the record is LED 3's";
    EXPECT_STREQ(info.hdr.description, row(3).description);
}

TEST_P(LedTest, BusFailures)
{
    // Both calls below meet a failing read. info_get turns it into ST_INTERNAL, while mode_set
    // passes on the status of the transfer, so the two must not be expected to agree.
    chassis->fail_transaction(model().cpld_bus, 0x32, 1, EIO, 2);
    led_info_record info{};
    EXPECT_EQ(info_get(led_oid(2), &info), ST_INTERNAL);
    EXPECT_EQ(info.hdr.id, led_oid(2)) << "the template was copied first";
    EXPECT_EQ(mode_set(led_oid(2), LED_MODE_YELLOW_BLINKING), ST_I2C_FAILED)
        << "the failed transfer's status";
    EXPECT_EQ(bus_log(),
              (std::vector<std::string>{read_line(0x07) + " failed", read_line(0x07) + " failed"}))
        << "nothing written after a failed read";

    // Counting starts again here, so the second transaction is the write that follows mode_set's
    // successful read.
    chassis->fail_transaction(model().cpld_bus, 0x32, 2, EIO);
    EXPECT_EQ(mode_set(led_oid(5), LED_MODE_BLUE), ST_I2C_FAILED) << "a failed write is returned";

    // With the whole bus gone mode_set reports a different status than for a failed transfer, but
    // info_get still gives ST_INTERNAL.
    chassis->remove_bus(model().cpld_bus);
    EXPECT_EQ(info_get(led_oid(4), &info), ST_INTERNAL);
    EXPECT_EQ(mode_set(led_oid(4), LED_MODE_GREEN), ST_MISSING);
}

TEST_P(LedTest, StartUpModes)
{
    // Every LED off (model A's master LED shows green at 0: its bit set),
    // the tray presence bits as the chassis has them.
    const uint8_t start7 = per_model<uint8_t>(GetParam(), 0x01, 0x00);
    master().set(0x07, start7);
    master().set(0x08, 0x00);
    master().set(0x09, 0x00);
    ASSERT_EQ(ledi_init(), ST_OK);

    // Each setting a read and a write, in the model's order, on the
    // registers as the earlier settings left them.
    int regs[16] = {};
    regs[0x07] = start7;
    std::vector<std::string> expected;
    // LEDs can share a register, so each expected write builds on the byte left by the one before.
    // Starting from the original byte every time would lose the earlier LEDs' bits.
    for (const auto &[n, mode] : start_up(GetParam())) {
        const LedRow &r = row(n);
        expected.push_back(read_line(r.reg));
        regs[r.reg] = (regs[r.reg] & ~r.mask) | value_of(r, mode);
        expected.push_back(write_line(r.reg, regs[r.reg]));
    }
    EXPECT_EQ(bus_log(), expected);
    for (int reg : {0x07, 0x08, 0x09})
        EXPECT_EQ(master().get(static_cast<uint8_t>(reg)), regs[reg]) << "register " << reg;

    // The LEDs set read their start-up modes; the others are as they were.
    std::vector<int> mode_of(9, -1);
    // LEDs without a start-up setting keep -1 and are expected to be off below, which holds
    // because the registers were preset with every LED off.
    for (const auto &[n, mode] : start_up(GetParam()))
        mode_of[static_cast<std::size_t>(n)] = mode;
    for (const LedRow &r : rows()) {
        led_info_record info{};
        ASSERT_EQ(info_get(led_oid(r.n), &info), ST_OK) << r.n;
        const int expected_mode = mode_of[static_cast<std::size_t>(r.n)] >= 0
                                      ? mode_of[static_cast<std::size_t>(r.n)]
                                      : LED_MODE_OFF;
        EXPECT_EQ(static_cast<int>(info.mode), expected_mode) << "LED " << r.n;
    }
}

TEST_P(LedTest, StartUpGoesOnPastFailures)
{
    chassis->set_not_answering(model().cpld_bus, 0x32);
    EXPECT_EQ(ledi_init(), ST_OK);
    // A failed read ends its setting without a write, so the log has one line per setting where a
    // working device would give two.
    EXPECT_EQ(bus_log().size(), start_up(GetParam()).size()) << "every setting tried once";
}

TEST_P(LedTest, ExportedRegisterTableIsTheSwitchDescription)
{
    const auto *maps = static_cast<const led_map_entry *>(lib().symbol("maps__"));
    ASSERT_NE(maps, nullptr);
    // Entry 0 is an empty placeholder, which lets the LED number index the table directly.
    EXPECT_EQ(maps[0].count, 0u);
    for (const LedRow &r : rows()) {
        SCOPED_TRACE(r.n);
        const led_map_entry &e = maps[r.n];
        EXPECT_EQ(static_cast<int>(e.reg), r.reg);
        EXPECT_EQ(static_cast<int>(e.mask), r.mask);
        // The count must match before the loop runs, as it bounds the reads of e.pairs. The order
        // is compared too, because the first pair with a mode decides the value written.
        ASSERT_EQ(e.count, r.pairs.size());
        for (std::size_t i = 0; i < r.pairs.size(); ++i) {
            EXPECT_EQ(static_cast<int>(e.pairs[i].value), r.pairs[i].value);
            EXPECT_EQ(static_cast<int>(e.pairs[i].mode), r.pairs[i].mode);
        }
    }
}

// The TEST_P cases above run only through this line, once for each model in models().
INSTANTIATE_TEST_SUITE_P(Models, LedTest, ::testing::ValuesIn(models()), model_label);

// ---- what the switch description says of each model's LEDs

TEST(ModelALeds, LedControlOf0x63)
{
    auto chassis = vexa::sim::Chassis::model_a();
    chassis->master_cpld().set(0x07, 0x63);
    const Library &lib = library(Model::a);
    auto get = lib.fn<int (*)(oid, led_info_record *)>("vexa_ledi_info_get");
    const std::pair<int, int> expected[] = {{1, off}, {2, green}, {3, green}, {5, off}};
    for (const auto &[n, mode] : expected) {
        led_info_record info{};
        ASSERT_EQ(get(led_oid(n), &info), ST_OK);
        EXPECT_EQ(static_cast<int>(info.mode), mode) << "LED " << n;
    }
    // The Locator set to blue writes 0x73.
    chassis->clear_transactions();
    // Only bit 0x10 changes: 0x63 | 0x10 = 0x73, so the other LEDs in the register keep their
    // state.
    EXPECT_EQ(lib.fn<int (*)(oid, int)>("vexa_ledi_mode_set")(led_oid(5), blue), ST_OK);
    EXPECT_EQ(vexa_test::bus_lines(chassis->transactions()),
              (std::vector<std::string>{"2/32 rd 07", "2/32 wr 07 73"}));
}

TEST(ModelBLeds, AfterStartUpTheFourLedsAreGreen)
{
    auto chassis = vexa::sim::Chassis::model_b();
    chassis->master_cpld().set(0x07, 0x00);
    const Library &lib = library(Model::b);
    ASSERT_EQ(lib.fn<int (*)()>("vexa_ledi_init")(), ST_OK);
    auto get = lib.fn<int (*)(oid, led_info_record *)>("vexa_ledi_info_get");
    for (int n : {1, 2, 3, 4}) {
        led_info_record info{};
        ASSERT_EQ(get(led_oid(n), &info), ST_OK);
        EXPECT_EQ(static_cast<int>(info.mode), green) << "LED " << n;
    }
    // The three fields checked here share one register, so this also shows that no start-up write
    // undid another: together they need 0x20 | 0x04 | 0x01 = 0x25.
    const int reg7 = chassis->master_cpld().get(0x07);
    EXPECT_EQ(reg7 & 0x60, 0x20) << "System LED solid green";
    EXPECT_EQ(reg7 & 0x06, 0x04) << "Power LED solid green";
    EXPECT_EQ(reg7 & 0x01, 0x01) << "Master LED lit while its bit is set";
    // The master LED shows only off and green.
    chassis->clear_transactions();
    EXPECT_EQ(lib.fn<int (*)(oid, int)>("vexa_ledi_mode_set")(0x05000004, yellow), ST_INVALID);
    EXPECT_TRUE(chassis->transactions().empty());
}

} // namespace
} // namespace tarn_test
