// init: the start-up a core runs once after loading a driver library: the
// system interface's, then each object interface's (thermal sensors, fans,
// power supplies, LEDs, optical ports), as far as the library has them.
#include "commands.hpp"
#include "hardware_lock.hpp"

namespace vexa::tool
{

namespace
{

int init(const Context &c)
{
    static const char *const functions[] = {"vexa_sysi_init", "vexa_thermali_init",
                                            "vexa_fani_init", "vexa_psui_init",
                                            "vexa_ledi_init", "vexa_sfpi_init"};
    nlohmann::json calls = nlohmann::json::array();
    std::string text;
    int failures = 0;
    // The start-up is one operation: another program sees the switch before
    // it or after it.
    std::optional<HardwareLock> lock(std::in_place, c.platform);
    for (const char *name : functions) {
        auto fn = c.platform.maybe<int (*)()>(name);
        if (fn == nullptr)
            continue;
        const int status = fn();
        failures += status < 0;
        calls.push_back({{"function", name}, {"status", status_name(status)}});
        text += pad(std::string(name) + ":", 20) + " " + status_name(status) + "\n";
        if (status < 0)
            report_error(std::string(name) + ": " + status_text(status));
    }
    lock.reset();
    if (c.format == Format::json) {
        nlohmann::json doc = document("init");
        doc["calls"] = calls;
        emit(json_text(doc));
    } else {
        emit(text);
    }
    return failures ? cli::exit_failure : cli::exit_ok;
}

} // namespace

extern const Command init_command{
    .path = "init",
    .help = "run the start-up of every interface of the library, as the core does once after "
            "loading it (LEDs to their start-up modes, optical modules out of reset, ...)",
    .prepare = without_arguments<init>,
};

} // namespace vexa::tool
