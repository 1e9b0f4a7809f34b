// dump FILE: the whole platform state as one JSON document: what "show"
// reads, and the raw state behind it ("raw"): the CPLD registers as found,
// the EEPROMs' bytes, the sensor and PMBus words, the sysfs values and the
// module memories, in the form chassis-sim --from-dump replays
// (sim/include/sim/dump.hpp). The raw reads go through the library's
// exported I2C functions and its tables; files are read directly.
#include "board_sources.hpp"
#include "commands.hpp"
#include "hardware_lock.hpp"
#include "module_reader.hpp"
#include "views.hpp"

#include "io/bounded_file.hpp"
#include "sim/device_kinds.hpp"
#include "vexa/fani.h"
#include "vexa/i2c.h"
#include "vexa/status.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vexa::tool
{

using nlohmann::json;
namespace device_kind = sim::device_kind;

namespace
{

// Builds one JSON document from a single locked pass over the hardware and delivers it to a file
// or to standard output. prepare_dump hands the file name to dump, which takes the hardware lock,
// has RawReader turn each I2C source of the board's table into an object, adds the files and the
// modules, and takes the snapshot last. The order matters, because reading modules changes state
// that the registers show. A device that does not answer becomes a null or an error text in the
// document, and the dump goes on. The lock is released before the text is formatted and written.
constexpr Option dump_options[] = {
    {.name = "file",
     .help = "output file, - for standard output",
     .type_name = "FILE",
     .required = true},
};

// Bytes, the limit handed to every file read here, text and binary alike.
constexpr size_t file_limit = 65536;

// At least two digits, so 10 gives "0x0a". The callers test for a negative status first: -1 would
// come out as "0xffffffff", which looks like data.
std::string hex_byte(int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%02x", value);
    return buf;
}

std::string hex_word(int value)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%04x", value);
    return buf;
}

// Turns one I2C source into one JSON object. Each helper gets its own copy of the common head
// (bus, address, name), adds the device kind, and then either the readings or an error, not both.
class RawReader
{
  public:
    explicit RawReader(const Platform &p)
        : p_(p), readb_(p.need<int (*)(int, uint8_t, uint8_t, uint32_t)>("vexa_i2c_readb")),
          readw_(p.need<int (*)(int, uint8_t, uint8_t, uint32_t)>("vexa_i2c_readw")),
          read_(p.need<int (*)(int, uint8_t, uint8_t, int, uint8_t *, uint32_t)>("vexa_i2c_read"))
    {
    }

    // The source's kind picks the helper. The system EEPROM shares the helper of the other EEPROMs
    // and differs only in the call that fetches its bytes.
    json device(const I2cSource &s) const
    {
        json d{{"bus", s.bus}, {"address", hex_byte(s.address)}, {"name", s.name}};
        switch (s.kind) {
        case SourceKind::cpld:
            return cpld(d, s);
        case SourceKind::system:
        case SourceKind::eeprom:
            return eeprom(d, s);
        case SourceKind::tmp75:
            return tmp75(d, s);
        case SourceKind::sensor_chip:
            return sensor_chip(d, s);
        case SourceKind::pmbus:
            return pmbus(d, s);
        }
        return d;
    }

  private:
    // Keeps what the object already holds, so a silent device is still listed with its bus,
    // address and kind beside the reason.
    static json failed(json d, int status)
    {
        d["error"] = status_text(status);
        return d;
    }

    json cpld(json d, const I2cSource &s) const
    {
        d["device"] = device_kind::cpld;
        // Looked up for each device, unlike the I2C functions, because the function's name starts
        // with the source's own CPLD prefix.
        auto read = p_.need<int (*)(int)>((std::string(s.cpld) + "_cpld_read").c_str());
        json regs = json::object();
        int answered = 0, last = 0;
        for (const EnumEntry &reg : p_.enumeration(std::string(s.cpld) + "_cpld_reg")) {
            const int value = read(reg.value);
            answered += value >= 0;
            // Remembers the latest failure, for use when nothing answers. With reads of 5, -1 and
            // 7, answered ends at 2, the middle register becomes null and the -1 is not reported
            // as the device's error.
            last = value < 0 ? value : last;
            regs[hex_byte(reg.value)] = value < 0 ? json(nullptr) : json(hex_byte(value));
        }
        // An empty register table is no failure: without the second test it would be reported as
        // an error with status 0.
        if (answered == 0 && !regs.empty())
            return failed(d, last);
        d["registers"] = regs;
        return d;
    }

    json eeprom(json d, const I2cSource &s) const
    {
        d["device"] = device_kind::eeprom;
        // Both reads below fill these 256 bytes. The buffer is zeroed beforehand and goes into the
        // document only when the status is not negative.
        std::vector<uint8_t> bytes(256, 0);
        const int status = s.kind == SourceKind::system
                               ? p_.system_eeprom(bytes)
                               : read_(s.bus, s.address, 0, 256, bytes.data(), 0);
        if (status < 0)
            return failed(d, status);
        d["bytes"] = hex_bytes(bytes);
        return d;
    }

    json tmp75(json d, const I2cSource &s) const
    {
        d["device"] = device_kind::tmp75;
        const int word = readw_(s.bus, s.address, 0, 0);
        const int config = readb_(s.bus, s.address, 1, 0);
        // One answer is enough to keep the device, with null for the other value. When both fail,
        // the status of the temperature read stands for the device.
        if (word < 0 && config < 0)
            return failed(d, word);
        d["temperature_word"] = word < 0 ? json(nullptr) : json(hex_word(word));
        d["config"] = config < 0 ? json(nullptr) : json(hex_byte(config));
        return d;
    }

    json sensor_chip(json d, const I2cSource &s) const
    {
        d["device"] = device_kind::sensor_chip;
        json regs = json::object();
        int answered = 0, last = 0;
        for (uint8_t reg : s.registers) {
            // These chips are read with packet error checking, so a byte garbled on the bus counts
            // as a failed read rather than as a value.
            const int value = readb_(s.bus, s.address, reg, I2C_OPT_PEC);
            answered += value >= 0;
            last = value < 0 ? value : last;
            regs[hex_byte(reg)] = value < 0 ? json(nullptr) : json(hex_byte(value));
        }
        if (answered == 0)
            return failed(d, last);
        d["registers"] = regs;
        return d;
    }

    json pmbus(json d, const I2cSource &s) const
    {
        // PMBus command codes of the first fan's measured speed and of its commanded speed. Both
        // words are stored raw, without conversion to a speed.
        constexpr uint8_t read_fan_speed_1 = 0x90, fan_command_1 = 0x3B;
        d["device"] = device_kind::pmbus;
        const int speed = readw_(s.bus, s.address, read_fan_speed_1, I2C_OPT_PEC);
        const int command = readw_(s.bus, s.address, fan_command_1, I2C_OPT_PEC);
        if (speed < 0 && command < 0)
            return failed(d, speed);
        d["fan_speed_word"] = speed < 0 ? json(nullptr) : json(hex_word(speed));
        d["fan_command"] = command < 0 ? json(nullptr) : json(hex_word(command));
        return d;
    }

    // Must stay the first member: the constructor looks up the function pointers below through p_,
    // and members are initialised in the order of their declaration. The platform must outlive the
    // reader.
    const Platform &p_;
    int (*readb_)(int, uint8_t, uint8_t, uint32_t);
    int (*readw_)(int, uint8_t, uint8_t, uint32_t);
    int (*read_)(int, uint8_t, uint8_t, int, uint8_t *, uint32_t);
};

// A file as found: its text, its bytes (binary attributes such as EEPROMs),
// missing, or there but not readable.
json file_state(const std::string &path, bool binary)
{
    struct stat st {
    };
    // Only ENOENT means missing. Any other failure falls through to the read, whose refusal then
    // gives the reason. Since lstat does not follow links, a dangling link is there but
    // unreadable, not missing.
    if (::lstat(path.c_str(), &st) != 0 && errno == ENOENT)
        return json{{"missing", true}};
    std::vector<uint8_t> bytes;
    const std::string refusal =
        io::read_bounded_file(path, file_limit, io::file_kind::regular, bytes);
    if (!refusal.empty())
        return json{{"unreadable", refusal}};
    if (binary)
        return json{{"bytes", hex_bytes(bytes)}};
    return json{{"text", std::string(bytes.begin(), bytes.end())}};
}

// The files the library's own tables name: the chassis fans' speed, target
// and alarm attributes, and the fan trays' FRU EEPROMs.
void library_files(const Platform &p, json &files)
{
    const auto *fans =
        static_cast<const sys_fan_device_record *>(p.driver().symbol("sys_fan_devices__"));
    const auto *trays =
        static_cast<const char *const *>(p.driver().symbol("sys_fan_fru_devices__"));
    uint32_t chassis_fans = 0;
    // Takes the highest fan number among the platform's objects, not their count, as the bound of
    // the tables below.
    for (oid id : p.objects())
        if (OID_TYPE_GET(id) == OID_TYPE_FAN)
            chassis_fans = std::max(chassis_fans, OID_NUMBER_GET(id));
    const std::string devices = "/sys/bus/i2c/devices/";
    // The fan table is indexed by fan number from 1, so entry 0 is not looked at, while the tray
    // table below starts at 0. A table the library does not export skips its loop.
    for (uint32_t n = 1; fans != nullptr && n <= chassis_fans; ++n) {
        if (fans[n].device == nullptr)
            continue;
        for (const char *attribute : {fans[n].speed, fans[n].target, fans[n].alarm})
            if (attribute != nullptr) {
                const std::string path = devices + fans[n].device + "/" + attribute;
                files[path] = file_state(path, false);
            }
    }
    // One tray for every two chassis fans.
    for (uint32_t tray = 0; trays != nullptr && tray < (chassis_fans + 1) / 2; ++tray)
        if (trays[tray] != nullptr) {
            const std::string path = devices + trays[tray] + "/eeprom";
            files[path] = file_state(path, true);
        }
}

// Each present module's memory as the program can read it: device 0x50,
// an SFP's A2h page, a QSFP module's upper pages (read under the hardware
// lock, never on flat memory), and why what could not be read was not.
json modules(const Platform &p)
{
    json list = json::array();
    std::vector<bool> present;
    if (p.presence(present) < 0)
        return list;
    for (size_t port = 0; port < present.size(); ++port) {
        if (!present[port])
            continue;
        json m{{"port", port}};
        const ModuleMemory memory = read_module(p, static_cast<int>(port), true);
        if (memory.status < 0) {
            m["eeprom"] = nullptr;
            m["error"] = status_text(memory.status);
            list.push_back(m);
            continue;
        }
        m["eeprom"] = hex_bytes(memory.lower);
        if (memory.has_diagnostics_page) {
            // A null "dom" means the module has the page but it could not be read; no "dom" at all
            // means it has no such page.
            m["dom"] = memory.diagnostics ? json(hex_bytes(*memory.diagnostics)) : json(nullptr);
            if (!memory.diagnostics)
                m["dom_error"] = memory.diagnostics_why_not;
        }
        json pages = json::object(), errors = json::object();
        for (const PageRead &page : memory.pages) {
            // Keyed by the page number as text, since JSON object keys are strings: page 3 is "3".
            // A page lands in exactly one of the two objects, and an object left empty is not
            // written.
            if (page.upper)
                pages[std::to_string(page.page)] = hex_bytes(*page.upper);
            else
                errors[std::to_string(page.page)] = page.why_not;
        }
        if (!pages.empty())
            m["pages"] = pages;
        if (!errors.empty())
            m["page_errors"] = errors;
        list.push_back(m);
    }
    return list;
}

// Writes the text to the file whole: into a new file beside it, renamed over
// it at the end, so that a reader never sees half a dump.
std::string write_whole(const std::string &file, const std::string &text)
{
    struct stat st {
    };
    // A failing stat is no error here, as the file usually does not exist yet. The type is checked
    // because a rename would replace a device node or a pipe with a plain file.
    if (::stat(file.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return "is a directory";
        if (!S_ISREG(st.st_mode))
            return "is not a regular file";
    }
    // In the same directory as the target, since rename cannot cross file systems. mkstemp
    // overwrites the six X's in place, so temp then holds the real name for the rename and the
    // unlink.
    std::string temp = file + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0)
        return std::strerror(errno);
    std::string error;
    size_t done = 0;
    while (done < text.size() && error.empty()) {
        // write may take only part of the text, so each round continues at done. An interrupted
        // call is repeated and does not count as an error.
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            error = std::strerror(errno);
        else
            done += static_cast<size_t>(n);
    }
    // mkstemp creates the file readable by its owner alone; this opens it to other readers before
    // it appears under its final name.
    if (error.empty() && ::fchmod(fd, 0644) != 0)
        error = std::strerror(errno);
    // Closes on every path, since close can report a write error that came late. The first error
    // is the one kept.
    if (::close(fd) != 0 && error.empty())
        error = std::strerror(errno);
    if (error.empty() && ::rename(temp.c_str(), file.c_str()) != 0)
        error = std::strerror(errno);
    if (!error.empty())
        ::unlink(temp.c_str());
    return error;
}

int dump(const Context &c, const std::string &file)
{
    const Platform &p = c.platform;
    // Checked before the lock is taken or the hardware touched: without a table there is no list
    // of devices to read.
    const BoardSources *board = board_sources(p.name());
    if (board == nullptr) {
        report_error("no raw-state table for platform " + p.name() + ": cannot dump it");
        return cli::exit_failure;
    }
    json doc = document("dump");
    doc["platform"] = json{{"name", p.name()},
                           {"library", p.driver().path()},
                           {"interface_version", p.interface_version()}};
    // The whole state of one moment: no other program's operation between
    // the reads (its module selection, its register writes). The registers
    // first, as found: reading the modules moves the module selection.
    std::optional<HardwareLock> lock(std::in_place, p);
    const RawReader reader(p);
    json i2c = json::array();
    for (const I2cSource &s : board->i2c)
        i2c.push_back(reader.device(s));
    json files = json::object();
    for (const char *path : board->files)
        files[path] = file_state(path, false);
    // Adds to the same object, keyed by path, so a path that the board's table also names is read
    // again and the later state stays.
    library_files(p, files);
    doc["raw"] = json{{"i2c", i2c}, {"files", files}, {"modules", modules(p)}};

    const Snapshot s = take_snapshot(p, {Section::eeprom, Section::cpld, Section::thermal,
                                         Section::fan, Section::psu, Section::led, Section::ports});
    // Everything below works on data already in memory, so other programs need not wait for the
    // formatting or for a slow disk.
    lock.reset();
    json show = document("show");
    show_json(s, show);
    doc["show"] = show;
    const std::string text = json_text(doc);
    if (file == "-") {
        emit(text);
    } else if (const std::string error = write_whole(file, text); !error.empty()) {
        report_error(file + ": " + error);
        return cli::exit_failure;
    } else if (c.format == Format::json) {
        // The dump itself went to the file, so standard output gets a short document naming the
        // file and the platform.
        json done = document("dump");
        done["file"] = file;
        done["platform"] = doc["platform"];
        emit(json_text(done));
    } else {
        emit("dump of " + p.name() + " written to " + file + "\n");
    }
    return cli::exit_ok;
}

Runner prepare_dump(const Arguments &a)
{
    // The name is copied into the closure: value() returns a reference into the Arguments, and the
    // runner is called later.
    return [file = a.value("file")](const Context &c) { return dump(c, file); };
}

} // namespace

// A const at namespace scope is local to its source file by default; extern lets the list of
// commands refer to this one.
extern const Command dump_command{
    .path = "dump",
    .help = "write the whole platform state (what show reads, and the raw EEPROM bytes, CPLD "
            "registers, sensor and PMBus words and sysfs values) as one JSON document, which "
            "chassis-sim --from-dump replays",
    .options = dump_options,
    .prepare = prepare_dump,
};

} // namespace vexa::tool
