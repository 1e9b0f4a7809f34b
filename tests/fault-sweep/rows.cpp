// The rows of the fault sweep: every hardware-facing exported function of
// both driver libraries, with what each must answer when its hardware
// fails, as the switch description documents it:
//
//  - a failed transfer of the support library's I2C helpers is
//    ST_I2C_FAILED (byte-wise and block reads and writes), or ST_FAILED (-1)
//    for a word read or write; a CPLD read, write or modify passes it on,
//    and a modify writes nothing after its failed read;
//  - a sysfs read gives ST_MISSING for a missing file and ST_INTERNAL for an
//    empty or unreadable one; text that is no number reads as 0;
//  - absorbed failures: a FRU EEPROM that cannot be read leaves the unit's
//    identity empty with ST_OK; a power-supply status register that cannot
//    be read shows no supply; a fan tray whose presence cannot be read is
//    absent; a missing fan-speed or sensor attribute is an absent object,
//    a missing alarm attribute no alarm; model B's sensor-chip failure
//    marks the sensor failed; the start-up writes, the CPLD versions reads
//    and the management passes never fail (ST_OK) and go on past a failure.
#include "sweep.hpp"

#include "hux/bitmap.h"
#include "sim/device.hpp"
#include "vexa/platform_info.h"
#include "vexa/sfpi.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sstream>

namespace sweep
{
namespace
{

using tarn_test::fan_oid;
using tarn_test::led_oid;
using tarn_test::LibraryStream;
using tarn_test::psu_oid;
using tarn_test::thermal_oid;
using vexa::sim::CpldRegisters;
using vexa::sim::Tmp75Sensor;

// These lists have to stay above the Port constants further down, which copy them. Objects in one
// file are constructed in order of definition, so a list moved below the ports would be copied
// before it exists.
const std::vector<Model> both = {Model::a, Model::b};
const std::vector<Model> only_a = {Model::a};
const std::vector<Model> only_b = {Model::b};

// ---- calls

using Call = std::function<Outcome(const Ctx &)>;

// int fn(args...) with nothing to fill.
template <class... A> Call plain(const char *name, A... args)
{
    // The closure outlives this function, so the arguments are captured by value; the name is
    // captured as a bare pointer and must therefore be a string literal or live as long. The
    // argument types make up the function type that is called, so they must match the exported
    // signature exactly: an uint8_t parameter needs uint8_t{0x50}, since a plain 0x50 would call
    // it as taking an int.
    return [=](const Ctx &c) {
        Outcome o;
        o.status = c.fn<int (*)(A...)>(name)(args...);
        return o;
    };
}

// int fn(oid, Record *) into a guarded record.
template <class Record> Call info(const char *name, oid id, uint8_t fill = 0x5C)
{
    // The fill is non-zero by default, so a check for zero or for an empty string fails when the
    // library merely left a field alone. The finish step comes after the call, because it hands
    // the record's bytes to the outcome that the checks read.
    return [=](const Ctx &c) {
        Guarded g(sizeof(Record), fill);
        Outcome o;
        o.status = c.fn<int (*)(oid, Record *)>(name)(id, g.as<Record>());
        g.finish(o);
        return o;
    };
}

// ---- the facts the rows need

int psu_bus(const tarn_test::ModelFacts &m)
{
    // A function and not a value, because one row serves both models and the bus number is known
    // once a model's facts are at hand. The power-supply rules pass it to at() unevaluated.
    return m.psu_bus;
}

// The prefix has to carry everything in front of the four-digit address. For device "0053" and
// attribute "eeprom" the path ends in the prefix followed by 0053/eeprom.
std::string device_path(const Ctx &c, const char *device, const char *attribute)
{
    return std::string("/sys/bus/i2c/devices/") + c.model.i2c_prefix + device + "/" + attribute;
}

// The FRU file parse rows and the file displays share this path, so a healthy run of each of them
// reads the same image.
std::string tray0_fru(const Ctx &c)
{
    return device_path(c, "0053", "eeprom");
}

// A register of the slave CPLD that software writes: model A's transmitter
// disables of ports 0..7, model B's low-power modes of ports 0..7.
int slave_rw_reg(const Ctx &c)
{
    return c.id() == Model::a ? 8 : 2;
}

// A final newline adds no empty line: "a\nb\n" and "a\nb" both give two lines. Empty text gives
// none, which the checks for a line count of zero rely on.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The length is bounded by the array, so a field without a terminating null, such as one still
// holding the fill pattern, compares as a full-length string and is not read past its end.
std::string field(const char *text, std::size_t size)
{
    return std::string(text, strnlen(text, size));
}

// ---- checks

const Check ok = status_in({ST_OK});

// Nothing is written after the failed read.
Check no_write_after()
{
    return [](const Fault &f, const Outcome &got, const Outcome &, const Ctx &) {
        // The position is the failed transaction's index in the log. With a failure at index 4 the
        // scan starts at 5, and when the failed transaction was the last one there is nothing to
        // scan.
        for (std::size_t p = f.position + 1; p < got.log.size(); ++p) {
            const Transaction &t = got.log[p];
            EXPECT_FALSE(is_write(t.kind))
                << "written after a failed read: " << vexa_test::bus_line(t);
        }
    };
}

// A success made every write of the healthy call to a module or device
// other than the CPLDs, with the same data.
Check writes_done()
{
    // A negative status is left to the check of the status itself; this one judges the calls that
    // claim success.
    return [](const Fault &, const Outcome &got, const Outcome &healthy, const Ctx &c) {
        if (got.status < 0)
            return;
        // The healthy log is the list of what had to be written. CPLD writes are skipped because
        // they belong to the module path, where a retry or another selection order may change them
        // without harm to the result.
        for (const Transaction &w : healthy.log) {
            if (!is_write(w.kind) || w.bus == c.model.cpld_bus)
                continue;
            // The search ignores order and number, so a repeated attempt after a failed one
            // counts, and two equal healthy writes are satisfied by one. The result must be 0, or
            // the failed attempt itself would pass as the write.
            bool done = false;
            for (const Transaction &t : got.log)
                done = done || (t.bus == w.bus && t.address == w.address && t.kind == w.kind &&
                                t.reg == w.reg && t.data == w.data && t.result == 0);
            EXPECT_TRUE(done) << "success without " << vexa_test::bus_line(w);
        }
    };
}

// For functions that return the value read in their status. Both ends are included, and with a
// lower end of 0 a negative error code fails the check.
Check value_between(int lo, int hi)
{
    return [lo, hi](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
        EXPECT_GE(got.status, lo);
        EXPECT_LE(got.status, hi);
    };
}

// The record type has to be named at the call, as in rec<int>(...), because a template argument
// cannot be deduced through std::function from a lambda.
template <class T> Check rec(std::function<void(const T &got, const T &healthy)> fn)
{
    return record_check<T>(std::move(fn));
}

// Fans.
Check fan_absent()
{
    // The speed capability is expected even here, and nothing else beside it: an absent fan still
    // says that it could report a speed. The power-supply counterpart, psu_absent, expects no
    // capability at all.
    return rec<fan_info_record>([](const fan_info_record &g, const fan_info_record &) {
        EXPECT_EQ(g.status & STATUS_PRESENT, 0u);
        EXPECT_EQ(g.caps, FAN_CAPS_RPM);
        EXPECT_EQ(g.rpm, 0);
        EXPECT_EQ(g.percentage, 0);
        EXPECT_EQ(field(g.model, sizeof g.model), "");
        EXPECT_EQ(field(g.serial, sizeof g.serial), "");
    });
}

// Both type bits are masked together, so the checks hold whichever type the healthy fan reported,
// and also when it reported none.
constexpr uint32_t fan_type_status = FAN_STATUS_TYPE_1 | FAN_STATUS_TYPE_2;
constexpr uint32_t fan_type_caps = FAN_CAPS_TYPE_1 | FAN_CAPS_TYPE_2;

// The fan as the healthy call read it, without type and identity.
Check fan_without_identity()
{
    // The expectation is derived from the healthy record: a status of present with
    // FAN_STATUS_TYPE_1 becomes present alone, while any other bit must survive. The speed must
    // equal the healthy one, since a failed FRU EEPROM must not disturb the speed attributes.
    return rec<fan_info_record>([](const fan_info_record &g, const fan_info_record &h) {
        EXPECT_EQ(g.status, h.status & ~fan_type_status);
        EXPECT_EQ(g.caps, h.caps & ~fan_type_caps);
        EXPECT_EQ(g.rpm, h.rpm);
        EXPECT_EQ(field(g.model, sizeof g.model), "");
        EXPECT_EQ(field(g.serial, sizeof g.serial), "");
    });
}

Check fan_not_present()
{
    // Weaker than fan_absent on purpose: it leaves capabilities, speed and identity open, for the
    // cases where other parts of the record were already filled or came from the caller.
    return rec<fan_info_record>([](const fan_info_record &g, const fan_info_record &) {
        EXPECT_EQ(g.status & STATUS_PRESENT, 0u);
    });
}

Check fan_failed_at_zero()
{
    // For a speed attribute without a number. The text reads as 0, and a present fan at 0 rpm has
    // to be shown as failed and not as absent.
    return rec<fan_info_record>([](const fan_info_record &g, const fan_info_record &) {
        EXPECT_NE(g.status & STATUS_PRESENT, 0u);
        EXPECT_NE(g.status & STATUS_FAILED, 0u);
        EXPECT_EQ(g.rpm, 0);
    });
}

// A power-supply fan whose speed could not be read: present and failed,
// no speed; its type as the healthy call read it.
Check psu_fan_speed_failed()
{
    // The status is compared as a whole, so a stray bit fails too. The type bits are taken from
    // the healthy run because the type comes from a later read of the FRU EEPROM, which this fault
    // does not touch.
    return rec<fan_info_record>([](const fan_info_record &g, const fan_info_record &h) {
        EXPECT_EQ(g.status, STATUS_PRESENT | STATUS_FAILED | (h.status & fan_type_status));
        EXPECT_EQ(g.caps & FAN_CAPS_PERCENTAGE, 0u);
        EXPECT_EQ(g.rpm, 0);
        EXPECT_EQ(g.percentage, 0);
    });
}

Check psu_fan_without_type()
{
    // The speed was read before the type, so it must match the healthy run; model and serial are
    // not judged here.
    return rec<fan_info_record>([](const fan_info_record &g, const fan_info_record &h) {
        EXPECT_EQ(g.status, h.status & ~fan_type_status);
        EXPECT_EQ(g.caps, h.caps & ~fan_type_caps);
        EXPECT_EQ(g.rpm, h.rpm);
    });
}

// Power supplies.
Check psu_absent()
{
    // Status and capabilities must be exactly zero, not just lack the presence bit. As the record
    // starts out filled with a pattern, this shows that the library cleared them.
    return rec<psu_info_record>([](const psu_info_record &g, const psu_info_record &) {
        EXPECT_EQ(g.status, 0u);
        EXPECT_EQ(g.caps, 0u);
        EXPECT_EQ(field(g.model, sizeof g.model), "");
        EXPECT_EQ(field(g.serial, sizeof g.serial), "");
    });
}

Check psu_without_identity()
{
    // The status is exactly present: an unreadable FRU EEPROM must not mark the supply failed, and
    // no capability may be claimed.
    return rec<psu_info_record>([](const psu_info_record &g, const psu_info_record &) {
        EXPECT_EQ(g.status, STATUS_PRESENT);
        EXPECT_EQ(g.caps, 0u);
        EXPECT_EQ(field(g.model, sizeof g.model), "");
        EXPECT_EQ(field(g.serial, sizeof g.serial), "");
    });
}

Check psu_present()
{
    // The identity is left open, because altered EEPROM contents may or may not decode. The supply
    // itself must still be shown as present and without a fault.
    return rec<psu_info_record>([](const psu_info_record &g, const psu_info_record &) {
        EXPECT_EQ(g.status, STATUS_PRESENT);
    });
}

// Thermal sensors: the template's thresholds and capabilities stay.
Check thermal_template()
{
    // Status and temperature are left out deliberately. The rows combine this check with
    // thermal_status, thermal_absent or temperature, which differ from fault to fault.
    return all({header_kept(), rec<thermal_info_record>(
                                   [](const thermal_info_record &g, const thermal_info_record &h) {
                                       EXPECT_EQ(g.caps, h.caps);
                                       EXPECT_EQ(g.threshold_1, h.threshold_1);
                                       EXPECT_EQ(g.threshold_2, h.threshold_2);
                                       EXPECT_EQ(g.threshold_3, h.threshold_3);
                                   })});
}

// Compares the whole status word, so asking for STATUS_PRESENT also rules out STATUS_FAILED. Where
// other bits may stay, thermal_absent is the looser check.
Check thermal_status(uint32_t status)
{
    return rec<thermal_info_record>(
        [status](const thermal_info_record &g, const thermal_info_record &) {
            EXPECT_EQ(g.status, status);
        });
}

Check thermal_absent()
{
    return rec<thermal_info_record>([](const thermal_info_record &g, const thermal_info_record &) {
        EXPECT_EQ(g.status & STATUS_PRESENT, 0u);
    });
}

// The rows below ask for 0, which shows that a failed or meaningless reading was cleared and does
// not keep the record's earlier value.
Check temperature(int32_t mdeg)
{
    return rec<thermal_info_record>(
        [mdeg](const thermal_info_record &g, const thermal_info_record &) {
            EXPECT_EQ(g.temperature, mdeg);
        });
}

// Printed output.
Check line_count(std::size_t n)
{
    // Lines are counted as lines_of splits them, so it makes no difference whether the last one
    // ends in a newline. The whole text is printed on a mismatch.
    return text([n](const std::string &got, const std::string &) {
        EXPECT_EQ(lines_of(got).size(), n) << got;
    });
}

Check prints_nothing()
{
    // An exact comparison: even a lone newline counts as output.
    return text([](const std::string &got, const std::string &) { EXPECT_EQ(got, ""); });
}

// A register dump: one line per register as the healthy one, the failed
// register's line with the failure's status (ST_I2C_FAILED) in its value
// columns.
Check dump_shows_the_failure()
{
    return [](const Fault &f, const Outcome &got, const Outcome &healthy, const Ctx &) {
        const std::vector<std::string> g = lines_of(got.text), h = lines_of(healthy.text);
        // This must be an assertion that stops the check, because the loop below uses one index
        // for both lists and would run past the end of the shorter one.
        ASSERT_EQ(g.size(), h.size()) << got.text;
        const std::string where = "[0x" + vexa_test::hex2(f.target.reg) + "] = ";
        for (std::size_t i = 0; i < g.size(); ++i) {
            // The failed register's line is found in the healthy dump, not in the faulty one, so
            // it is recognised even if the faulty line is malformed. The other lines must be equal
            // to their healthy counterparts.
            if (h[i].find(where) == std::string::npos) {
                EXPECT_EQ(g[i], h[i]);
                continue;
            }
            // 0xfffffff1 is -15 as a 32-bit two's complement number (0x100000000 - 0xf), and the
            // space after it ends the column. When the register returned a wrong value and did not
            // fail, the line's contents are not judged.
            if (f.failure()) {
                EXPECT_NE(g[i].find(where + "0xfffffff1 "), std::string::npos) << g[i];
            }
        }
    };
}

// The CPLD versions text: three fields of a revision digit each; a CPLD
// that could not be read shows "?".
Check versions_text()
{
    return [](const Fault &f, const Outcome &got, const Outcome &, const Ctx &) {
        std::vector<std::string> fields;
        std::istringstream in(got.text);
        // "2.1.3" splits into "2", "1" and "3". An empty field at the very end is dropped by
        // getline, so "2.1." gives two fields and fails the assertion below.
        for (std::string part; std::getline(in, part, '.');)
            fields.push_back(part);
        ASSERT_EQ(fields.size(), 3u) << got.text;
        for (std::size_t i = 0; i < 3; ++i) {
            // The fields follow the CPLD addresses: field 0 is 0x31, field 1 is 0x32 and field 2
            // is 0x33. A failure at 0x32 thus demands "?" in the middle field. File faults are
            // excluded before the target address is looked at.
            const bool failed = f.failure() && !f.on_file() && f.target.address == 0x31 + i;
            if (failed) {
                EXPECT_EQ(fields[i], "?") << got.text;
            } else {
                // The digits test also guards std::stoi below, which throws on empty or
                // non-numeric text; it is evaluated only when digits holds. A revision is one
                // hexadecimal digit printed in decimal, so "15" passes and "16" does not.
                const bool digits = !fields[i].empty() && fields[i].size() <= 2 &&
                                    fields[i].find_first_not_of("0123456789") == std::string::npos;
                EXPECT_TRUE(fields[i] == "?" || (digits && std::stoi(fields[i]) < 16)) << got.text;
            }
        }
    };
}

// The system IDPROM's message names what went wrong: the errno of the
// failed transfer, a protocol error for a block of the wrong length.
Check logged_reason()
{
    return [](const Fault &f, const Outcome &got, const Outcome &healthy, const Ctx &c) {
        // Kinds other than the two named here fall to EPROTO, so a new kind of transfer failure
        // with an errno of its own needs its own branch.
        const int err = f.kind == FaultKind::no_ack  ? ENXIO
                        : f.kind == FaultKind::error ? EIO
                                                     : EPROTO;
        // The expected text depends on the fault, so the logged() check can't be built in advance:
        // it is made here and applied at once to the same four arguments.
        logged(std::string("Could not read system IDPROM: ") + std::strerror(err) +
               "\n")(f, got, healthy, c);
    };
}

// ---- rows

std::vector<Row> system_rows()
{
    // A row lists its name, its models, a step that prepares the chassis, the call, the check of
    // the healthy run and the rules for the faults; some rows add a closing flag. Empty braces
    // leave a step or check unset.
    std::vector<Row> rows;
    rows.push_back({"sysi_init",
                    only_b,
                    {},
                    plain("vexa_sysi_init"),
                    {},
                    {{any, all({ok, every_write_tried()})}}});

    Row onie{"sysi_onie_data_get", both, {}, [](const Ctx &c) {
                 // The sentinels are values that no successful call returns, an address of 1 and a
                 // negative size. That makes an output the library never wrote distinguishable
                 // from one it set to null or 0.
                 uint8_t *sentinel = reinterpret_cast<uint8_t *>(0x1);
                 uint8_t *data = sentinel;
                 int size = -7;
                 Outcome o;
                 o.status =
                     c.fn<int (*)(uint8_t **, int *)>("vexa_sysi_onie_data_get")(&data, &size);
                 // Both outputs must be unchanged for the call to count as having touched nothing;
                 // a failure that sets the size to 0 and leaves the pointer alone is caught as
                 // well.
                 o.out_untouched = data == sentinel && size == -7;
                 // The bytes are copied before the buffer goes back to the library's own free
                 // function, as it is gone afterwards. A size of zero or less gives an empty copy,
                 // since a negative one would form an invalid range.
                 if (o.status == ST_OK && data != sentinel) {
                     o.out.assign(data, data + (size > 0 ? size : 0));
                     c.fn<void (*)(uint8_t *)>("vexa_sysi_onie_data_free")(data);
                 }
                 return o;
             }};
    onie.healthy = [](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
        EXPECT_EQ(got.status, ST_OK);
        EXPECT_EQ(got.out.size(), 256u);
    };
    // A failed read must leave both outputs alone and log its reason. Wrong bytes are still a
    // success with the full 256 bytes: the call hands over the block without judging its contents.
    onie.rules = {{failure, all({status_in({ST_FAILED}), untouched(), logged_reason()})},
                  {wrong, all({ok, [](const Fault &, const Outcome &got, const Outcome &,
                                      const Ctx &) { EXPECT_EQ(got.out.size(), 256u); }})}};
    rows.push_back(onie);

    Row versions{"sysi_platform_info_get", both, {}, [](const Ctx &c) {
                     // The versions pointer starts as null, so a call that fills nothing yields
                     // the text "(null)", which versions_text refuses because it has one field and
                     // not three. The other pointer refers to a local array, which the library
                     // must neither replace nor release.
                     Guarded g(sizeof(platform_info_record));
                     auto *rec = g.as<platform_info_record>();
                     char sentinel[] = "other";
                     rec->cpld_versions = nullptr;
                     rec->other_versions = sentinel;
                     Outcome o;
                     o.status =
                         c.fn<int (*)(platform_info_record *)>("vexa_sysi_platform_info_get")(rec);
                     // The text is copied before the free call, which releases the string and must
                     // reset the pointer to null. The record is finished last, so its bytes are
                     // those left after the free.
                     o.text = rec->cpld_versions != nullptr ? rec->cpld_versions : "(null)";
                     c.fn<void (*)(platform_info_record *)>("vexa_sysi_platform_info_free")(rec);
                     EXPECT_EQ(rec->other_versions, sentinel) << "other versions changed";
                     EXPECT_EQ(rec->cpld_versions, nullptr);
                     g.finish(o);
                     return o;
                 }};
    // The digits stand in the order system, master, slave CPLD, as versions_text expects them by
    // address.
    versions.healthy = [](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
        EXPECT_EQ(got.status, ST_OK);
        EXPECT_EQ(got.text, "2.1.3");
    };
    versions.rules = {{any, all({ok, versions_text()})}};
    rows.push_back(versions);
    return rows;
}

std::vector<Row> cpld_rows()
{
    std::vector<Row> rows;
    const Rule transfer_fails = {failure, status_in({ST_I2C_FAILED})};
    struct Chip {
        const char *name;
        uint8_t address;
        // A pointer to the chassis accessor of the chip, so that one loop can reach the simulated
        // registers of all three CPLDs; it is applied to the chassis of the running test, not to
        // one stored here.
        CpldRegisters &(Chassis::*regs)() const;
    };
    const Chip chips[] = {{"sys", 0x31, &Chassis::system_cpld},
                          {"master", 0x32, &Chassis::master_cpld},
                          {"slave", 0x33, &Chassis::slave_cpld}};
    for (const Chip &chip : chips) {
        const std::string prefix = std::string(chip.name) + "_cpld_";
        // The register each function works on: the revision to read, a
        // register software writes to write and modify (written as it is).
        auto read_reg = [chip](const Ctx &c) {
            // The slave's revision register differs between the models, so the choice waits until
            // the call. The chip is captured by value because the table is local to this function,
            // while the rows live on.
            return chip.address == 0x31 ? 0 : chip.address == 0x32 ? 1 : c.model.slave_revision_reg;
        };
        auto rw_reg = [chip](const Ctx &c) {
            return chip.address == 0x31 ? 6 : chip.address == 0x32 ? 7 : slave_rw_reg(c);
        };
        // The names are built at run time, so the calls below capture the strings themselves; a
        // captured character pointer would dangle once this loop pass ends.
        const std::string read_fn = prefix + "read", write_fn = prefix + "write",
                          modify_fn = prefix + "modify", dump_fn = prefix + "dump";
        // The answer of a read is the register value or a negative status in the same int. A byte
        // that came back wrong cannot be told from a right one, so any value from 0 to 255 is
        // accepted for it.
        rows.push_back({read_fn,
                        both,
                        {},
                        [read_fn, read_reg](const Ctx &c) {
                            Outcome o;
                            o.status = c.fn<int (*)(int)>(read_fn)(read_reg(c));
                            return o;
                        },
                        value_between(0, 255),
                        {transfer_fails, {wrong, value_between(0, 255)}}});
        rows.push_back({write_fn,
                        both,
                        {},
                        [write_fn, rw_reg, chip](const Ctx &c) {
                            // The value is taken straight from the simulated chip and written
                            // back, so a healthy call leaves the register as it was. The rules
                            // have no case for wrong data, because a write returns none.
                            const int r = rw_reg(c);
                            const uint8_t value =
                                (c.chassis.*chip.regs)().get(static_cast<uint8_t>(r));
                            Outcome o;
                            o.status = c.fn<int (*)(int, uint8_t)>(write_fn)(r, value);
                            return o;
                        },
                        {},
                        {transfer_fails}});
        // The modify reads and then writes, so a failure can strike either half. The rule for the
        // read is the stricter one: besides the status, it demands that no write follows, since a
        // value made from a failed read would corrupt the register.
        rows.push_back({modify_fn,
                        both,
                        {},
                        [modify_fn, rw_reg](const Ctx &c) {
                            // Keeping all bits (0xFF) and setting none (0x00) writes back what was
                            // read: 0x5A becomes (0x5A & 0xFF) | 0x00 = 0x5A.
                            Outcome o;
                            o.status = c.fn<int (*)(int, uint8_t, uint8_t)>(modify_fn)(rw_reg(c),
                                                                                       0xFF, 0x00);
                            return o;
                        },
                        {},
                        {{read && failure, all({status_in({ST_I2C_FAILED}), no_write_after()})},
                         transfer_fails,
                         {wrong, ok}}});
        // The dump returns nothing, so it is judged by its text alone, and one check serves all
        // faults. The text is taken from the stream before the stream goes out of scope.
        rows.push_back({dump_fn,
                        both,
                        {},
                        [dump_fn](const Ctx &c) {
                            LibraryStream stream(c.lib);
                            c.fn<void (*)(hux_pvs *)>(dump_fn)(stream.get());
                            Outcome o;
                            o.text = stream.text();
                            return o;
                        },
                        {},
                        {{any, dump_shows_the_failure()}}});
    }
    return rows;
}

// Model A: 1 the CPU cores, 2 the TMP75, 3 the switch-ASIC file, 4..6 board
// attributes; model B: 1..3 the sensor chip, 4 the switch-ASIC file, 5..7
// board devices.
std::vector<Row> thermal_rows()
{
    std::vector<Row> rows;
    Row init{"thermali_init", only_a,
             [](const Ctx &c) {
                 // Nine-bit resolution as at power-up: the start-up writes 0x60.
                 c.chassis.device<Tmp75Sensor>(2, 0x4D).set_config(0x00);
             },
             plain("vexa_thermali_init")};
    init.rules = {
        {read && failure, all({ok,
                               [](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
                                   // The write must be found with the exact byte 0x60 in register
                                   // 1. A negative error code merged into the configuration would
                                   // give a different byte, and giving up after the failed read
                                   // would give no write.
                                   bool written = false;
                                   for (const Transaction &t : got.log)
                                       written = written ||
                                                 (t.kind == Kind::byte_data_write && t.reg == 1 &&
                                                  t.data == std::vector<uint8_t>{0x60});
                                   EXPECT_TRUE(written)
                                       << "a failed read of the configuration is not 0x60";
                               }})},
        {any, ok}};
    rows.push_back(init);

    auto sensor = [](int n) {
        return info<thermal_info_record>("vexa_thermali_info_get", thermal_oid(n));
    };
    // A file that holds no number is a failed reading, never a temperature.
    const Rule garbage_fails = {
        kind(FaultKind::file_garbage),
        all({ok, thermal_template(), thermal_status(STATUS_PRESENT | STATUS_FAILED),
             temperature(0)})};
    // The missing file is singled out from the other failures: it means an absent sensor with
    // ST_OK, whereas an empty or unreadable file is an error. In the same way text without a
    // number is separated from other wrong contents, as it must mark the sensor failed.
    const std::vector<Rule> sysfs_rules = {
        {kind(FaultKind::file_missing), all({ok, thermal_template(), thermal_absent()})},
        {failure, all({status_in({ST_INTERNAL}), thermal_template()})},
        garbage_fails,
        {wrong, all({ok, thermal_template(), temperature(0)})}};
    // Stricter than the rules for the board attributes: a missing file must clear the status
    // entirely, not just the presence bit, and a wrong reading must leave exactly the presence
    // bit.
    const std::vector<Rule> switch_rules = {
        {kind(FaultKind::file_missing), all({ok, thermal_template(), thermal_status(0)})},
        {failure, all({status_in({ST_INTERNAL}), thermal_template()})},
        garbage_fails,
        {wrong, all({ok, thermal_template(), thermal_status(STATUS_PRESENT), temperature(0)})}};

    // For the CPU cores a missing file is an error, ST_MISSING, and not an absent sensor as for
    // the board attributes, so the shared sysfs rules do not fit.
    rows.push_back(
        {"thermali_info_get_cpu_cores",
         only_a,
         {},
         sensor(1),
         {},
         {{kind(FaultKind::file_missing), all({status_in({ST_MISSING}), thermal_template()})},
          {failure, all({status_in({ST_INTERNAL}), thermal_template()})},
          garbage_fails,
          {wrong, all({ok, thermal_template()})}}});
    // The failure is ST_FAILED and not ST_I2C_FAILED, the status of a failed word transfer.
    rows.push_back({"thermali_info_get_cpu_external",
                    only_a,
                    {},
                    sensor(2),
                    {},
                    {{failure, all({status_in({ST_FAILED}), thermal_template()})},
                     {wrong, all({ok, thermal_template()})}}});
    // Here a failed transfer is absorbed: the call succeeds and the record carries the failure, as
    // present and failed at temperature 0. The same fault on model A's TMP75 is returned as an
    // error.
    for (int n = 1; n <= 3; ++n)
        rows.push_back(
            {"thermali_info_get_sensor_chip_" + std::to_string(n),
             only_b,
             {},
             sensor(n),
             {},
             {{failure, all({ok, thermal_template(), thermal_status(STATUS_PRESENT | STATUS_FAILED),
                             temperature(0)})},
              {wrong, all({ok, thermal_template()})}}});
    // The two models number the sensor differently, 3 and 4, so one row for both will not do; the
    // names can be equal because the model lists do not overlap. The closing true marks the rows
    // that involve the switch-ASIC file, here and in manage_rows.
    Row switch_a{"thermali_info_get_switch", only_a, {}, sensor(3), {}, switch_rules, true};
    Row switch_b{"thermali_info_get_switch", only_b, {}, sensor(4), {}, switch_rules, true};
    rows.push_back(switch_a);
    rows.push_back(switch_b);
    for (int n = 4; n <= 6; ++n)
        rows.push_back({"thermali_info_get_board_" + std::to_string(n),
                        only_a,
                        {},
                        sensor(n),
                        {},
                        sysfs_rules});
    // Shifted by one against model A, because the three sensor-chip readings push the switch-ASIC
    // file to 4 on this model.
    for (int n = 5; n <= 7; ++n)
        rows.push_back({"thermali_info_get_board_" + std::to_string(n),
                        only_b,
                        {},
                        sensor(n),
                        {},
                        sysfs_rules});
    return rows;
}

std::vector<Row> fan_rows()
{
    std::vector<Row> rows;
    // The speed attribute decides whether the fan exists and turns, while the alarm attribute adds
    // detail: a missing or meaningless alarm file changes nothing against the healthy run. An
    // unreadable file of either sort is ST_INTERNAL.
    const std::vector<Rule> speed_files = {
        {file_named("_input") && kind(FaultKind::file_missing),
         all({ok, header_kept(), fan_not_present()})},
        {file_named("_input") && failure, all({status_in({ST_INTERNAL}), header_kept()})},
        {file_named("_input") && wrong, all({ok, header_kept(), fan_failed_at_zero()})},
        {file_named("_alarm") && kind(FaultKind::file_missing), as_healthy()},
        {file_named("_alarm") && failure, all({status_in({ST_INTERNAL}), header_kept()})},
        {file_named("_alarm") && wrong, as_healthy()}};

    // Chassis fans 1 (tray 0, fixed layout) and 3 (tray 1, TlvInfo).
    for (int n : {1, 3}) {
        // A wrong presence byte can still show the tray as there or not, and a wrong EEPROM image
        // may decode or not, so for those the header is all that is checked. Failures have exact
        // outcomes.
        std::vector<Rule> rules = {
            {master_cpld && failure, all({ok, header_kept(), fan_absent()})},
            {master_cpld && wrong, all({ok, header_kept()})},
            {file_named("/eeprom") && failure, all({ok, header_kept(), fan_without_identity()})},
            {file_named("/eeprom") && wrong, all({ok, header_kept()})}};
        // The speed rules are shared with the internal step below, and are added here because the
        // full call reads presence and FRU EEPROM as well as these files.
        rules.insert(rules.end(), speed_files.begin(), speed_files.end());
        rows.push_back({"fani_info_get_" + std::to_string(n),
                        both,
                        {},
                        info<fan_info_record>("vexa_fani_info_get", fan_oid(n)),
                        {},
                        rules});
    }
    // The internal step reads the speed attributes alone into the record
    // it is given.
    rows.push_back({"sys_fan_info_get__",
                    both,
                    {},
                    [](const Ctx &c) {
                        // The presence bit is set beforehand, as the step works on a record its
                        // caller has begun. Without it the missing-file case would prove nothing,
                        // because a zeroed record already looks absent.
                        Guarded g(sizeof(fan_info_record), 0x00);
                        g.as<fan_info_record>()->status = STATUS_PRESENT;
                        Outcome o;
                        o.status = c.fn<int (*)(int, fan_info_record *)>("sys_fan_info_get__")(
                            1, g.as<fan_info_record>());
                        g.finish(o);
                        return o;
                    },
                    {},
                    speed_files});

    // Power-supply fans: fan 7 (supply 1: FRU EEPROM 0x51, PMBus 0x59)
    // through the interface, fan 8 (supply 2: 0x50, 0x58) through the
    // internal step. The supply's status register first, then its FRU
    // EEPROM (the supply's reading), the fan speed, the FRU EEPROM again
    // (the fan's type).
    auto psu_fan_rules = [](uint16_t fru, uint16_t pmbus) {
        // The first rule is not limited to failures: a wrong status byte must also end in an
        // absent fan. The two groups tell apart the two reads of the same FRU EEPROM: losing the
        // first changes nothing for the fan, while losing the second costs its type.
        return std::vector<Rule>{
            {master_cpld, all({ok, header_kept(), fan_absent()})},
            {at(psu_bus, pmbus) && failure, all({ok, header_kept(), psu_fan_speed_failed()})},
            {at(psu_bus, pmbus) && wrong, all({ok, header_kept()})},
            {at(psu_bus, fru) && group(1), as_healthy()},
            {at(psu_bus, fru) && group(2) && failure,
             all({ok, header_kept(), psu_fan_without_type()})},
            {at(psu_bus, fru) && group(2) && wrong, all({ok, header_kept()})}};
    };
    rows.push_back({"fani_info_get_7",
                    both,
                    {},
                    info<fan_info_record>("vexa_fani_info_get", fan_oid(7)),
                    {},
                    psu_fan_rules(0x51, 0x59)});
    rows.push_back({"psu_fan_info_get__",
                    both,
                    {},
                    [](const Ctx &c) {
                        // The step gets the PMBus address, 0x58, and the supply's oid; the FRU
                        // address 0x50 appears in the rules alone. A zeroed record replaces the
                        // usual fill because the step is handed a record begun by its caller.
                        Guarded g(sizeof(fan_info_record), 0x00);
                        Outcome o;
                        o.status = c.fn<int (*)(oid, int, uint8_t, fan_info_record *)>(
                            "psu_fan_info_get__")(psu_oid(2), c.model.psu_bus, 0x58,
                                                  g.as<fan_info_record>());
                        g.finish(o);
                        return o;
                    },
                    {},
                    [&] {
                        // Replacing entry 0 depends on the master CPLD rule being the first in
                        // psu_fan_rules; the two places have to change together.
                        std::vector<Rule> r = psu_fan_rules(0x50, 0x58);
                        // Not the template: the step fills the record it is given.
                        r[0] = {master_cpld, all({ok, fan_not_present()})};
                        return r;
                    }()});

    // Speed settings: a chassis fan's target attribute, a supply fan's duty.
    const std::vector<Rule> target_file = {{file && failure, status_in({ST_MISSING})}};
    // A failed transfer to the supply surfaces as ST_INTERNAL here; the raw I2C status must not
    // reach the caller.
    const std::vector<Rule> duty = {{failure, status_in({ST_INTERNAL})}};
    rows.push_back({"fani_rpm_set_1",
                    both,
                    {},
                    plain("vexa_fani_rpm_set", fan_oid(1), 12000),
                    {},
                    target_file});
    // The internal function takes the fan's plain number, 5, where the interface call above takes
    // an oid.
    rows.push_back({"sys_fan_target_set__",
                    both,
                    {},
                    plain("sys_fan_target_set__", 5, 12000),
                    {},
                    target_file});
    rows.push_back(
        {"fani_rpm_set_7", both, {}, plain("vexa_fani_rpm_set", fan_oid(7), 12600), {}, duty});
    rows.push_back({"psu_fan_target_set__",
                    both,
                    {},
                    plain("psu_fan_target_set__", psu_oid(2), 12600),
                    {},
                    duty});
    return rows;
}

std::vector<Row> psu_rows()
{
    // As with the supply fans, the rule for the master CPLD covers wrong data as well as failures,
    // so either one must show no supply. Failures elsewhere cost the identity but not the
    // presence.
    std::vector<Row> rows;
    // Supply 1 carries the fixed layout, supply 2 TlvInfo.
    for (int n : {1, 2})
        rows.push_back({"psui_info_get_" + std::to_string(n),
                        both,
                        {},
                        info<psu_info_record>("vexa_psui_info_get", psu_oid(n)),
                        {},
                        {{master_cpld, all({ok, header_kept(), psu_absent()})},
                         {failure, all({ok, header_kept(), psu_without_identity()})},
                         {wrong, all({ok, header_kept(), psu_present()})}}});
    // The status is not an error code in this function: a healthy read gives 1 or 2, and a failed
    // one gives 0 with the record left as it was. A wrong image may therefore give 0 as well as a
    // positive value.
    rows.push_back(
        {"psu_fru_get",
         both,
         {},
         [](const Ctx &c) {
             Guarded g(sizeof(psu_info_record));
             Outcome o;
             o.status =
                 c.fn<int (*)(psu_info_record *, int)>("psu_fru_get")(g.as<psu_info_record>(), 2);
             g.finish(o);
             return o;
         },
         value_between(1, 2),
         {{failure, all({status_in({0}), untouched()})}, {wrong, value_between(0, 255)}}});
    return rows;
}

std::vector<Row> fru_rows()
{
    std::vector<Row> rows;
    // The parse of a file; of the I2C EEPROM of supply 2 (TlvInfo).
    auto parse_file = [](const char *name, bool fan) {
        // The record's size is looked up when the call runs, because it depends on the model. The
        // two record types cannot be included together, which is why the parser is called with an
        // untyped pointer.
        return [name, fan](const Ctx &c) {
            const FruSizes sizes = fru_sizes(c.id());
            Guarded g(fan ? sizes.fan : sizes.psu);
            Outcome o;
            // The parser takes a printf-style format with arguments. The ellipsis has to be part
            // of the function type, as calling a variadic function through a non-variadic type is
            // undefined.
            o.status =
                c.fn<int (*)(void *, const char *, ...)>(name)(g.get(), "%s", tray0_fru(c).c_str());
            g.finish(o);
            return o;
        };
    };
    // A file that cannot be read must leave the record untouched, while a file with altered
    // contents still has to parse with ST_OK.
    const std::vector<Rule> file_parse = {{failure, all({status_in({ST_FAILED}), untouched()})},
                                          {wrong, ok}};
    rows.push_back(
        {"fru_fan_parse_file", both, {}, parse_file("fru_fan_parse_file", true), {}, file_parse});
    rows.push_back(
        {"fru_psu_parse_file", both, {}, parse_file("fru_psu_parse_file", false), {}, file_parse});
    rows.push_back({"fru_psu_parse_i2c",
                    both,
                    {},
                    [](const Ctx &c) {
                        // The buffer has to have the size of the running model's record, or the
                        // guard would sit in the wrong place and a write past the end could go
                        // unnoticed.
                        Guarded g(fru_sizes(c.id()).psu);
                        Outcome o;
                        o.status = c.fn<int (*)(void *, int, uint8_t)>("fru_psu_parse_i2c")(
                            g.get(), c.model.psu_bus, 0x50);
                        g.finish(o);
                        return o;
                    },
                    {},
                    {{failure, all({status_in({ST_FAILED}), untouched()})},
                     // An image the decoder refuses leaves the record all zero.
                     {wrong, [](const Fault &, const Outcome &got, const Outcome &, const Ctx &) {
                          // Altered contents may still decode, and then nothing more is asked. If
                          // they are refused, the record must be zeroed, which differs from a
                          // failed transfer, where it keeps its fill.
                          if (got.status == ST_OK)
                              return;
                          EXPECT_EQ(got.status, ST_FAILED);
                          EXPECT_EQ(got.out, std::vector<uint8_t>(got.out.size(), 0));
                      }}}});

    // The displays take a path and a prefix.
    auto show_file = [](const char *name) {
        // The displays return nothing, so their outcome is the printed text alone. The path is
        // held in a named string because the library is given a pointer into it for the length of
        // the call.
        return [name](const Ctx &c) {
            LibraryStream stream(c.lib);
            const std::string path = tray0_fru(c);
            c.fn<void (*)(hux_pvs *, const char *, const char *)>(name)(stream.get(), path.c_str(),
                                                                        "  ");
            Outcome o;
            o.text = stream.text();
            return o;
        };
    };
    rows.push_back(
        {"fru_mfg_info_show_file",
         both,
         {},
         show_file("fru_mfg_info_show_file"),
         line_count(10),
         {{failure,
           [](const Fault &f, const Outcome &got, const Outcome &, const Ctx &) {
               // The message carries the numeric code, so the missing file and the unreadable one
               // differ in their text. The comparison is exact and allows no newline at the end.
               // Of the displays in this group, this one reports a failure; the others stay
               // silent.
               const int code = f.kind == FaultKind::file_missing ? ST_MISSING : ST_INTERNAL;
               EXPECT_EQ(got.text, "Failed to open file '" + f.path + "': " + std::to_string(code));
           }},
          {wrong, line_count(10)}}});
    // Wrong contents do not change the number of lines in the file displays: a field that cannot
    // be decoded must still have its line.
    rows.push_back({"fru_fan_show_file",
                    both,
                    {},
                    show_file("fru_fan_show_file"),
                    line_count(13),
                    {{failure, prints_nothing()}, {wrong, line_count(13)}}});
    rows.push_back({"fru_psu_show_file",
                    both,
                    {},
                    show_file("fru_psu_show_file"),
                    line_count(12),
                    {{failure, prints_nothing()}, {wrong, line_count(12)}}});
    // Supply 1 at 0x51 is shown here, whereas fru_psu_parse_i2c above reads supply 2 at 0x50, so
    // the two I2C paths are tried on different supplies.
    rows.push_back({"fru_psu_show_i2c",
                    both,
                    {},
                    [](const Ctx &c) {
                        LibraryStream stream(c.lib);
                        c.fn<void (*)(hux_pvs *, int, uint8_t, const char *)>("fru_psu_show_i2c")(
                            stream.get(), c.model.psu_bus, 0x51, "  ");
                        Outcome o;
                        o.text = stream.text();
                        return o;
                    },
                    line_count(12),
                    {{failure, prints_nothing()},
                     {wrong, text([](const std::string &got, const std::string &) {
                          // All or nothing: a refused image prints no line and an accepted one
                          // prints all 12, so a display that breaks off halfway fails.
                          const std::size_t n = lines_of(got).size();
                          EXPECT_TRUE(n == 0 || n == 12) << got;
                      })}}});
    return rows;
}

std::vector<Row> led_rows()
{
    std::vector<Row> rows;
    for (int n = 1; n <= 8; ++n) {
        // A register byte that came back wrong may hold a pattern that is no mode of the LED, so
        // both statuses are allowed for it; a failed read has to be ST_INTERNAL.
        rows.push_back({"ledi_info_get_" + std::to_string(n),
                        both,
                        {},
                        info<led_info_record>("vexa_ledi_info_get", led_oid(n)),
                        {},
                        {{failure, all({status_in({ST_INTERNAL}), header_kept()})},
                         {wrong, all({status_in({ST_OK, ST_INTERNAL}), header_kept()})}}});
        // A mode every LED has: green, blue for the locator.
        const int mode = n == 5 ? LED_MODE_BLUE : LED_MODE_GREEN;
        // Setting a mode changes part of a shared register, so after a failed read no write may
        // follow: it would alter the bits that belong to other LEDs. A failed write gives the same
        // status without that condition.
        rows.push_back({"ledi_mode_set_" + std::to_string(n),
                        both,
                        {},
                        plain("vexa_ledi_mode_set", led_oid(n), mode),
                        {},
                        {{read && failure, all({status_in({ST_I2C_FAILED}), no_write_after()})},
                         {failure, status_in({ST_I2C_FAILED})},
                         {wrong, ok}}});
    }
    rows.push_back({"ledi_init",
                    both,
                    {},
                    plain("vexa_ledi_init"),
                    {},
                    {{any, all({ok, every_write_tried()})}}});
    return rows;
}

// The management passes take no argument and have one rule each: whatever fails, the status is
// ST_OK and the remaining writes are still tried. The fan pass carries the closing flag because of
// the file named below.
std::vector<Row> manage_rows()
{
    // Model B's fan control watches the switch-ASIC file.
    return {{"platform_manage_fans",
             both,
             {},
             plain("vexa_sysi_platform_manage_fans"),
             {},
             {{any, all({ok, every_write_tried()})}},
             true},
            {"platform_manage_leds",
             both,
             {},
             plain("vexa_sysi_platform_manage_leds"),
             {},
             {{any, all({ok, every_write_tried()})}}}};
}

// ---- optical ports

// A port of the model: model A's SFP+ port 1 and QSFP ports 48 and 50,
// model B's ports 3 (bus 12) and 20 (bus 13); all hold a module on the
// default chassis.
struct Port {
    // The label and number make up the end of the row names: "qsfp" and 50 give
    // sfpi_is_present_qsfp_50.
    const char *label;
    std::vector<Model> models;
    int number;
};

const Port sfp_port = {"sfp", only_a, 1};
const Port qsfp_port_a = {"qsfp", only_a, 50};
const Port qsfp_reset_port_a = {"qsfp", only_a, 48};
const Port port_b_low = {"low", only_b, 3};
const Port port_b_high = {"high", only_b, 20};

// A bitmap of two 32-bit words, guarded.
Call bitmap_call(const char *name)
{
    return [name](const Ctx &c) {
        // Two words are 2 * 32 = 64 bits, so the highest valid bit is 63. The words lie in the
        // guarded buffer, and a port number beyond that bit would write outside it.
        Guarded g(2 * sizeof(uint32_t));
        hux_bitmap bitmap{};
        bitmap.wordcount = 2;
        bitmap.words = g.as<uint32_t>();
        bitmap.maxbit = 63;
        Outcome o;
        o.status = c.fn<int (*)(hux_bitmap *)>(name)(&bitmap);
        g.finish(o);
        return o;
    };
}

// The writes of a port's module path (deselection and selection): a
// failure of one may be got past only with the healthy result.
const Rule path_writes = {cpld && write,
                          all({fails_or_as_healthy({ST_I2C_FAILED}), writes_done()})};

std::vector<Row> port_rows()
{
    std::vector<Row> rows;
    rows.push_back({"sfpi_init", only_a, {}, plain("vexa_sfpi_init"), {}, {{any, ok}}});
    // The bitmap is all or nothing: if one of its register reads fails, both words must keep their
    // fill, even when other registers had been read before.
    const std::vector<Rule> bitmap_rules = {{failure, all({status_in({ST_INTERNAL}), untouched()})},
                                            {wrong, ok}};
    rows.push_back({"sfpi_presence_bitmap_get",
                    both,
                    {},
                    bitmap_call("vexa_sfpi_presence_bitmap_get"),
                    {},
                    bitmap_rules});
    rows.push_back({"sfpi_rx_los_bitmap_get",
                    only_a,
                    {},
                    bitmap_call("vexa_sfpi_rx_los_bitmap_get"),
                    {},
                    bitmap_rules});

    for (const Port &p : {sfp_port, qsfp_port_a, qsfp_reset_port_a, port_b_low, port_b_high}) {
        const std::string suffix = std::string("_") + p.label + "_" + std::to_string(p.number);
        const int port = p.number;
        // The port holds a module, so the healthy answer is exactly 1. A wrong register byte may
        // turn it into 0 but must not become an error.
        rows.push_back({"sfpi_is_present" + suffix,
                        p.models,
                        {},
                        plain("vexa_sfpi_is_present", port),
                        value_between(1, 1),
                        {{failure, status_in({ST_INTERNAL})}, {wrong, value_between(0, 1)}}});
        // Port 48 is listed for the reset and low-power controls further down, so it takes part in
        // the presence row and is left out of the EEPROM rows.
        if (port == 48)
            continue;
        // The module's pages: the presence read (a failed one does not stop
        // the read), the module path, the page.
        auto page = [port](const char *name) {
            // The guarded buffer has exactly one page, so a read that runs over the page size
            // reaches the guard.
            return [name, port](const Ctx &c) {
                Guarded g(VEXA_SFPI_PAGE_SIZE);
                Outcome o;
                o.status = c.fn<int (*)(int, uint8_t *)>(name)(port, g.as<uint8_t>());
                g.finish(o);
                return o;
            };
        };
        // The presence read has two outcomes: if it fails, the page is read all the same, but if
        // it wrongly reports no module, the call stops with ST_MISSING and leaves the buffer
        // alone. CPLD writes belong to the path rule, and the general failure rule is for the
        // rest, such as the page itself.
        const std::vector<Rule> page_rules = {
            {cpld && read && failure, as_healthy()},
            {cpld && read && wrong, all({status_in({ST_MISSING}), untouched()})},
            path_writes,
            {failure, status_in({ST_I2C_FAILED})},
            {wrong, ok}};
        rows.push_back({"sfpi_eeprom_read" + suffix,
                        p.models,
                        {},
                        page("vexa_sfpi_eeprom_read"),
                        {},
                        page_rules});
        // SFP+ modules carry their diagnostics at 0x51 (SFF-8472).
        if (port == sfp_port.number)
            rows.push_back({"sfpi_dom_read" + suffix,
                            p.models,
                            {},
                            page("vexa_sfpi_dom_read"),
                            {},
                            page_rules});

        // Byte and word access to the module's EEPROM device (0x50): a read
        // of byte 0, and byte 86 (word 86..87) written as it is.
        rows.push_back(
            {"sfpi_dev_readb" + suffix,
             p.models,
             {},
             plain("vexa_sfpi_dev_readb", port, uint8_t{0x50}, uint8_t{0}),
             value_between(0, 255),
             {path_writes, {failure, status_in({ST_I2C_FAILED})}, {wrong, value_between(0, 255)}}});
        // Unlike the byte read above, a failed word read is ST_FAILED, following the helpers'
        // convention given at the top. Two bytes are returned in one int, so the largest value is
        // 0xFFFF.
        rows.push_back(
            {"sfpi_dev_readw" + suffix,
             p.models,
             {},
             plain("vexa_sfpi_dev_readw", port, uint8_t{0x50}, uint8_t{0}),
             value_between(0, 0xFFFF),
             {path_writes, {failure, status_in({ST_FAILED})}, {wrong, value_between(0, 0xFFFF)}}});
        // The write rows below use byte 86, a control byte of the QSFP modules, so the SFP+ port
        // leaves the loop here.
        if (port == sfp_port.number)
            continue;
        auto module_byte = [port](const Ctx &c, uint8_t reg) {
            // The cast is unchecked: it holds as long as the device at 0x50 of this port is
            // simulated with the CPLD's byte registers. The value comes from the simulation and
            // not from the library under test.
            return static_cast<CpldRegisters &>(*c.chassis.module_device(port, 0x50)).get(reg);
        };
        rows.push_back({"sfpi_dev_writeb" + suffix,
                        p.models,
                        {},
                        [port, module_byte](const Ctx &c) {
                            Outcome o;
                            o.status = c.fn<int (*)(int, uint8_t, uint8_t, uint8_t)>(
                                "vexa_sfpi_dev_writeb")(port, 0x50, 86, module_byte(c, 86));
                            return o;
                        },
                        {},
                        {path_writes, {failure, status_in({ST_I2C_FAILED})}}});
        rows.push_back({"sfpi_dev_writew" + suffix,
                        p.models,
                        {},
                        [port, module_byte](const Ctx &c) {
                            // The low byte of the word belongs to register 86 and the high one to
                            // 87: bytes 0x0F and 0x10 give 0x0F | 0x10 << 8 = 0x100F. Swapping
                            // them would change the module's registers in a healthy run.
                            const auto word =
                                static_cast<uint16_t>(module_byte(c, 86) | module_byte(c, 87) << 8);
                            Outcome o;
                            o.status = c.fn<int (*)(int, uint8_t, uint8_t, uint16_t)>(
                                "vexa_sfpi_dev_writew")(port, 0x50, 86, word);
                            return o;
                        },
                        {},
                        {path_writes, {failure, status_in({ST_FAILED})}}});
    }

    // Controls: those of CPLD signals (read-modify-write of one register),
    // those of the module's byte 86 (through the module path).
    const std::vector<Rule> signal_set = {
        {read && failure, all({status_in({ST_I2C_FAILED}), no_write_after()})},
        {failure, status_in({ST_I2C_FAILED})},
        {wrong, ok}};
    // Unlike the signal rules, these allow for the CPLD writes that select the module, where a
    // failure may be got past, and they do not forbid writes after a failed read, since the path
    // may still have to be deselected.
    const std::vector<Rule> module_set = {
        path_writes, {failure, status_in({ST_I2C_FAILED})}, {wrong, ok}};
    struct Control {
        const char *name;
        std::vector<Model> models;
        int port;
        port_control control;
        int value;
        // Chooses the rules for a set control: module_set for one kept in the module's byte 86,
        // signal_set for one that is a CPLD signal.
        bool module_byte;
    };
    const Control sets[] = {
        {"reset", only_a, 48, PORT_CONTROL_RESET, 0, false},
        {"reset_pulse", only_a, 48, PORT_CONTROL_RESET_PULSE, 0, false},
        {"lp_mode", only_a, 48, PORT_CONTROL_LP_MODE, 0, false},
        {"tx_disable_sfp", only_a, 1, PORT_CONTROL_TX_DISABLE, 0, false},
        {"tx_disable_qsfp", only_a, 50, PORT_CONTROL_TX_DISABLE, 0, true},
        {"tx_disable_lane", only_a, 50, PORT_CONTROL_TX_DISABLE_LANE, 0x0200, true},
        {"reset", only_b, 3, PORT_CONTROL_RESET, 0, false},
        {"reset_pulse", only_b, 20, PORT_CONTROL_RESET_PULSE, 0, false},
        {"lp_mode", only_b, 3, PORT_CONTROL_LP_MODE, 0, false},
    };
    // Names such as sfpi_control_set_reset occur once for each model, with different ports, and
    // the model lists keep them apart.
    for (const Control &s : sets)
        rows.push_back({std::string("sfpi_control_set_") + s.name,
                        s.models,
                        {},
                        plain("vexa_sfpi_control_set", s.port, s.control, s.value),
                        {},
                        s.module_byte ? module_set : signal_set});
    const Control gets[] = {
        {"reset", only_a, 48, PORT_CONTROL_RESET, 0, false},
        {"lp_mode", only_a, 48, PORT_CONTROL_LP_MODE, 0, false},
        {"rx_los", only_a, 1, PORT_CONTROL_RX_LOS, 0, false},
        {"tx_fault", only_a, 1, PORT_CONTROL_TX_FAULT, 0, false},
        {"tx_disable_sfp", only_a, 1, PORT_CONTROL_TX_DISABLE, 0, false},
        {"tx_disable_qsfp", only_a, 50, PORT_CONTROL_TX_DISABLE, 0, true},
        {"reset", only_b, 3, PORT_CONTROL_RESET, 0, false},
        {"lp_mode", only_b, 20, PORT_CONTROL_LP_MODE, 0, false},
    };
    for (const Control &g : gets) {
        // Copied into locals for the capture, because the table is gone by the time the call runs.
        const int port = g.port;
        const port_control control = g.control;
        rows.push_back({std::string("sfpi_control_get_") + g.name,
                        g.models,
                        {},
                        [port, control](const Ctx &c) {
                            // The output int is guarded on its own, so the rules can demand that a
                            // failed read leaves it untouched, and a write wider than an int is
                            // noticed.
                            Guarded out(sizeof(int));
                            Outcome o;
                            o.status = c.fn<int (*)(int, port_control, int *)>(
                                "vexa_sfpi_control_get")(port, control, out.as<int>());
                            out.finish(o);
                            return o;
                        },
                        {},
                        {path_writes,
                         {failure, all({status_in({ST_I2C_FAILED}), untouched()})},
                         {wrong, all({ok, rec<int>([](const int &v, const int &) {
                                          // The control is a flag, so even a wrong register byte
                                          // has to be reduced to 0 or 1; a raw masked bit such as
                                          // 0x04 would fail.
                                          EXPECT_TRUE(v == 0 || v == 1) << v;
                                      })})}}});
    }
    return rows;
}

} // namespace

// The table is built on the first call and kept until the program ends, so references to its rows
// stay valid and later calls cost nothing.
const std::vector<Row> &rows()
{
    static const std::vector<Row> all_rows = [] {
        std::vector<Row> r;
        // A new group of rows has to be added to this list, or its rows are never part of the
        // sweep. The order here is the order of the groups in the table.
        for (auto part : {system_rows, cpld_rows, thermal_rows, fan_rows, psu_rows, fru_rows,
                          led_rows, manage_rows, port_rows}) {
            std::vector<Row> more = part();
            r.insert(r.end(), more.begin(), more.end());
        }
        return r;
    }();
    return all_rows;
}

} // namespace sweep
