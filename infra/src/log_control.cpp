// Run-time control of module log objects: show, flags, options, output.

#include "hux/log_control.h"

#include <cstring>

#include "hux/log_enums.h"

namespace
{

// Reads and changes the state of log objects while the program runs: common flags, custom flags
// and options, each kept as bits of a 32-bit word, plus the output function and its cookie. Names
// are first resolved to masks or numbers, and numbers become masks in bit__, which the getters
// test and set_bits__ applies. The variants for the whole list walk hux_log_list() and call the
// single-log function on each entry. Nothing here writes a log line; hux_log_show prints the state
// to a stream that the caller passes.
constexpr int word_bits = 32;

bool bit_in_range(int bit)
{
    return bit >= 0 && bit < word_bits;
}

uint32_t single_bit(int bit)
{
    return bit_in_range(bit) ? (1u << bit) : 0u;
}

void set_bits(uint32_t *word, uint32_t bits, int value)
{
    if (value != 0) {
        *word |= bits;
    } else {
        *word &= ~bits;
    }
}

// A flag name resolved against one log: common and custom bits.
struct flag_bits {
    uint32_t common;
    uint32_t custom;
};

bool hux_log_bits__(const hux_log *log, const char *name, flag_bits *bits)
{
    *bits = {0, 0};
    if (name == nullptr) {
        return false;
    }
    if (strcmp(name, "all") == 0) {
        // Every common flag (msg .. syslog_debug); custom flags have no fixed count.
        *bits = {(1u << HUX_LOG_FLAG_COUNT) - 1u, ~0u};
        return true;
    }
    if (log != nullptr && log->custom_map != nullptr) {
        for (const hux_map_si *e = log->custom_map; e->name != nullptr; e++) {
            if (strcmp(e->name, name) == 0) {
                bits->custom = single_bit(e->value);
                return true;
            }
        }
    }
    hux_log_flag flag = HUX_LOG_FLAG_MSG;
    if (hux_log_flag_value(name, &flag, 0) == 0) {
        bits->common = single_bit(flag);
        return true;
    }
    return false;
}

// "%s " for every listed flag whose state is `set`; returns how many.
int show_flags(const hux_log *log, hux_pvs *pvs, bool set)
{
    int listed = 0;
    for (int f = 0; f < HUX_LOG_FLAG_COUNT; f++) {
        if (((log->common_flags & single_bit(f)) != 0) == set) {
            hux_pvs_printf(pvs, "%s ", hux_log_flag_name(static_cast<hux_log_flag>(f)));
            listed++;
        }
    }
    for (const hux_map_si *e = log->custom_map; e != nullptr && e->name != nullptr; e++) {
        if (((log->custom_flags & single_bit(e->value)) != 0) == set) {
            hux_pvs_printf(pvs, "%s ", e->name);
            listed++;
        }
    }
    return listed;
}

int show_options(const hux_log *log, hux_pvs *pvs, bool set)
{
    int listed = 0;
    for (int o = 0; o < HUX_LOG_OPTION_COUNT; o++) {
        if (((log->options & single_bit(o)) != 0) == set) {
            hux_pvs_printf(pvs, "%s ", hux_log_option_name(static_cast<hux_log_option>(o)));
            listed++;
        }
    }
    return listed;
}

template <typename F> int for_all_logs(F apply)
{
    for (hux_log *log = hux_log_list(); log != nullptr; log = log->next) {
        apply(log);
    }
    return 0;
}

} // namespace

extern "C" {

HUX_API void hux_log_show(hux_log *log, hux_pvs *pvs)
{
    if (log == nullptr) {
        return;
    }
    hux_pvs_printf(pvs, "name: %s\n", log->name != nullptr ? log->name : "");
    hux_pvs_printf(pvs, "dest: %s\n", log->destination != nullptr ? log->destination : "");
    hux_pvs_printf(pvs, "enabled options: ");
    if (show_options(log, pvs, true) == 0) {
        hux_pvs_printf(pvs, "none.");
    }
    hux_pvs_printf(pvs, "\n");
    hux_pvs_printf(pvs, "disabled options: ");
    if (show_options(log, pvs, false) == 0) {
        hux_pvs_printf(pvs, "none. ");
    }
    hux_pvs_printf(pvs, "\n");
    hux_pvs_printf(pvs, "enabled: ");
    if (show_flags(log, pvs, true) == 0) {
        hux_pvs_printf(pvs, "none.");
    }
    hux_pvs_printf(pvs, "\n");
    hux_pvs_printf(pvs, "disabled: ");
    if (show_flags(log, pvs, false) == 0) {
        hux_pvs_printf(pvs, "none");
    }
    hux_pvs_printf(pvs, "\n");
}

// The cookie is known to be a hux_pvs only while hux_pvs_logf is the output function. With another
// function it may point to anything, so null is returned instead of a wrong cast.
HUX_API hux_pvs *hux_log_pvs_get(hux_log *log)
{
    if (log == nullptr || log->logf != hux_pvs_logf) {
        return nullptr;
    }
    return static_cast<hux_pvs *>(log->logf_cookie);
}

// Returns the old cookie whatever output function it belonged to, hence the void pointer; a caller
// can't assume it is a stream. The destination text stays as it was.
HUX_API void *hux_log_pvs_set(hux_log *log, hux_pvs *pvs)
{
    if (log == nullptr) {
        return nullptr;
    }
    void *previous = log->logf_cookie;
    log->logf = hux_pvs_logf;
    log->logf_cookie = pvs;
    return previous;
}

HUX_API int hux_log_pvs_set_all(hux_pvs *pvs)
{
    return for_all_logs([pvs](hux_log *log) { hux_log_pvs_set(log, pvs); });
}

// Either result pointer may be null when the caller wants just the other value. With a null log
// neither is written, so the caller should initialise both.
HUX_API void hux_logf_get(hux_log *log, hux_log_f *logf, void **cookie)
{
    if (log == nullptr) {
        return;
    }
    if (logf != nullptr) {
        *logf = log->logf;
    }
    if (cookie != nullptr) {
        *cookie = log->logf_cookie;
    }
}

HUX_API int hux_logf_set(hux_log *log, const char *destination, hux_log_f logf, void *cookie)
{
    if (log == nullptr) {
        return 0;
    }
    // The pointer is stored, not the text, so the string must live as long as the log refers to
    // it, and so must whatever the cookie points to.
    log->destination = destination;
    log->logf = logf;
    log->logf_cookie = cookie;
    return 0;
}

HUX_API int hux_logf_set_all(const char *destination, hux_log_f logf, void *cookie)
{
    return for_all_logs([destination, logf, cookie](hux_log *log) {
        hux_logf_set(log, destination, logf, cookie);
    });
}

// Returns -1 for a null log or an unknown name, to tell these apart from a flag that is off. A
// mask of several bits asks whether any of them is set, so "all" gives 1 as soon as one flag is
// on.
HUX_API int hux_log_flag_get(hux_log *log, const char *name)
{
    flag_bits bits;
    if (log == nullptr || !hux_log_bits__(log, name, &bits)) {
        return -1;
    }
    return ((log->common_flags & bits.common) != 0 || (log->custom_flags & bits.custom) != 0) ? 1
                                                                                              : 0;
}

HUX_API int hux_log_flag_set(hux_log *log, const char *name, int value)
{
    flag_bits bits;
    if (log == nullptr || !hux_log_bits__(log, name, &bits)) {
        return 0;
    }
    set_bits(&log->common_flags, bits.common, value);
    set_bits(&log->custom_flags, bits.custom, value);
    return 1;
}

HUX_API int hux_log_flag_set_all(const char *name, int value)
{
    return for_all_logs([name, value](hux_log *log) { hux_log_flag_set(log, name, value); });
}

HUX_API int hux_log_fid_get(hux_log *log, int flag)
{
    if (log == nullptr) {
        return -1;
    }
    return (log->common_flags & single_bit(flag)) != 0 ? 1 : 0;
}

HUX_API int hux_log_fid_set(hux_log *log, int flag, int value)
{
    if (log == nullptr) {
        return 0;
    }
    set_bits(&log->common_flags, single_bit(flag), value);
    return 1;
}

HUX_API int hux_log_fid_set_all(int flag, int value)
{
    return for_all_logs([flag, value](hux_log *log) { hux_log_fid_set(log, flag, value); });
}

HUX_API int hux_log_custom_fid_get(hux_log *log, int flag)
{
    if (log == nullptr) {
        return -1;
    }
    return (log->custom_flags & single_bit(flag)) != 0 ? 1 : 0;
}

HUX_API int hux_log_custom_fid_set(hux_log *log, int flag, int value)
{
    if (log == nullptr) {
        return 0;
    }
    set_bits(&log->custom_flags, single_bit(flag), value);
    return 1;
}

HUX_API int hux_log_custom_fid_set_all(int flag, int value)
{
    return for_all_logs([flag, value](hux_log *log) { hux_log_custom_fid_set(log, flag, value); });
}

HUX_API int hux_log_option_get(hux_log *log, int option)
{
    if (log == nullptr) {
        return 0;
    }
    return (log->options & single_bit(option)) != 0 ? 1 : 0;
}

HUX_API int hux_log_option_set(hux_log *log, int option, int value)
{
    if (log == nullptr) {
        return 0;
    }
    set_bits(&log->options, single_bit(option), value);
    return 1;
}

HUX_API int hux_log_option_set_all(int option, int value)
{
    return for_all_logs([option, value](hux_log *log) { hux_log_option_set(log, option, value); });
}

HUX_API int hux_log_option_name_get(hux_log *log, const char *name)
{
    hux_log_option option = HUX_LOG_OPTION_ENABLE;
    if (hux_log_option_value(name, &option, 0) < 0) {
        return -1;
    }
    return hux_log_option_get(log, option);
}

// There are three results: -1 for an unknown name, 0 for a null log and 1 when the option was
// written.
HUX_API int hux_log_option_name_set(hux_log *log, const char *name, int value)
{
    hux_log_option option = HUX_LOG_OPTION_ENABLE;
    if (hux_log_option_value(name, &option, 0) < 0) {
        return -1;
    }
    return hux_log_option_set(log, option, value);
}

HUX_API int hux_log_option_name_set_all(const char *name, int value)
{
    return for_all_logs([name, value](hux_log *log) { hux_log_option_name_set(log, name, value); });
}

} // extern "C"
