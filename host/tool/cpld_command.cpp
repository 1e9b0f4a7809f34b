// cpld dump: every register that the library's register tables name, of the
// system, master and slave CPLDs: as the library's own dump prints them, or
// as JSON.
#include "commands.hpp"
#include "hardware_lock.hpp"

namespace vexa::tool
{

using nlohmann::json;

namespace
{

struct CpldRow {
    const char *name;   // of the CPLD
    const char *prefix; // of its functions and register table
};

constexpr CpldRow cplds[] = {{"system", "sys"}, {"master", "master"}, {"slave", "slave"}};

int cpld_dump(const Context &c)
{
    const Platform &p = c.platform;
    json list = json::array();
    std::string text;
    int failures = 0;
    // The registers of one moment: no other program's write between them.
    std::optional<HardwareLock> lock(std::in_place, p);
    for (const CpldRow &row : cplds) {
        const std::string prefix = row.prefix;
        auto read = p.need<int (*)(int)>((prefix + "_cpld_read").c_str());
        json registers = json::array();
        for (const EnumEntry &reg : p.enumeration(prefix + "_cpld_reg")) {
            const int value = read(reg.value);
            failures += value < 0;
            if (value < 0)
                report_error(std::string(row.name) + " CPLD register " + reg.name + ": " +
                             status_text(value));
            registers.push_back(json{{"name", reg.name},
                                     {"register", reg.value},
                                     {"value", value < 0 ? json(nullptr) : json(value)},
                                     {"status", status_name(value < 0 ? value : 0)}});
        }
        list.push_back(json{{"name", row.name}, {"registers", registers}});
        if (c.format == Format::text) {
            auto dump = p.need<void (*)(hux_pvs *)>((prefix + "_cpld_dump").c_str());
            std::string name = row.name;
            name[0] = static_cast<char>(name[0] - 'a' + 'A');
            text += name + " CPLD\n" + p.capture(dump) + "\n";
        }
    }
    lock.reset();
    if (c.format == Format::json) {
        json doc = document("cpld dump");
        doc["cplds"] = list;
        emit(json_text(doc));
    } else {
        if (!text.empty())
            text.pop_back();
        emit(text);
    }
    return failures ? cli::exit_failure : cli::exit_ok;
}

} // namespace

extern const Command cpld_dump_command{
    .path = "cpld dump",
    .help = "every named register of the three CPLDs",
    .prepare = without_arguments<cpld_dump>,
};

} // namespace vexa::tool
