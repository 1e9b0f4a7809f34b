// Module log objects: registry, environment settings, the call path that
// builds one line per message, the default output function and the syslog
// level names.

#include "hux/log.h"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <pthread.h>
#include <sys/time.h>

#include "hux/memory.h"
#include "hux/printf.h"
#include "hux/pvs.h"
#include "pvs_internal.h"

static_assert(offsetof(hux_log, name) == 0);
static_assert(offsetof(hux_log, options) == 8);
static_assert(offsetof(hux_log, common_flags) == 12);
static_assert(offsetof(hux_log, custom_map) == 16);
static_assert(offsetof(hux_log, custom_flags) == 24);
static_assert(offsetof(hux_log, logf) == 32);
static_assert(offsetof(hux_log, logf_cookie) == 40);
static_assert(offsetof(hux_log, next) == 48);
static_assert(offsetof(hux_log, env_initialised) == 56);
static_assert(offsetof(hux_log, destination) == 64);
static_assert(sizeof(hux_log) == 72);
static_assert(HUX_LOG_BITS_DEFAULT ==
              (((1u << HUX_LOG_FLAG_COUNT) - 1) &
               ~(HUX_LOG_BIT_VERBOSE | HUX_LOG_BIT_TRACE | HUX_LOG_BIT_FTRACE)));
static_assert(HUX_LOG_OPTIONS_DEFAULT ==
              (HUX_LOG_OPTION_BIT_ENABLE | HUX_LOG_OPTION_BIT_TIMESTAMP));

extern "C" {
HUX_LOG_STRUCT_DEFINE(hux);
}

namespace
{

// Newest first. Registration happens in module initialisation, before
// concurrent use.
constinit hux_log *log_registry = nullptr;

// Serialises the one-time reading of a log's environment settings, which may
// happen at the first enable check from any thread.
constinit pthread_mutex_t env_lock = PTHREAD_MUTEX_INITIALIZER;

constexpr uint32_t all_common_flags = (1u << HUX_LOG_FLAG_COUNT) - 1;
constexpr uint32_t all_options = (1u << HUX_LOG_OPTION_COUNT) - 1;

// Terminal colour of each flag, none where empty.
constexpr const char *colours[HUX_LOG_FLAG_COUNT] = {
    nullptr,      // msg
    "\033[1;31m", // fatal
    "\033[0;31m", // error
    "\033[0;33m", // warn
    nullptr,      // info
    nullptr,      // verbose
    nullptr,      // trace
    "\033[0;31m", // internal
    "\033[0;31m", // bug
    nullptr,      // ftrace
    "\033[1;31m", // syslog_emerg
    "\033[1;31m", // syslog_alert
    "\033[1;31m", // syslog_crit
    "\033[0;31m", // syslog_error
    "\033[0;33m", // syslog_warn
    nullptr,      // syslog_notice
    nullptr,      // syslog_info
    nullptr,      // syslog_debug
};
constexpr const char colour_end[] = "\033[39m";

// Bits set by every name of a map found in value (substring match); "all"
// sets one bit per entry. by_position: the bit is the entry's position in the
// map, otherwise the entry's value.
uint32_t env_bits(const char *value, const hux_map_si *map, bool by_position)
{
    uint32_t bits = 0;
    unsigned entries = 0;
    for (const hux_map_si *entry = map; entry->name != nullptr; entry++, entries++) {
        unsigned bit = by_position ? entries : static_cast<unsigned>(entry->value);
        if (bit < 32 && std::strstr(value, entry->name) != nullptr)
            bits |= 1u << bit;
    }
    if (std::strstr(value, "all") != nullptr)
        bits |= entries >= 32 ? ~0u : (1u << entries) - 1;
    return bits;
}

const char *env_value(const hux_log *log, const char *suffix)
{
    // The variable name lives in a 64-byte area: longer names are cut.
    char variable[64];
    std::snprintf(variable, sizeof(variable), "%s%s", log->name != nullptr ? log->name : "",
                  suffix);
    return std::getenv(variable);
}

void hux_log_env_init__(hux_log *log)
{
    if (__atomic_load_n(&log->env_initialised, __ATOMIC_ACQUIRE))
        return;
    pthread_mutex_lock(&env_lock);
    if (!log->env_initialised) {
        if (const char *flags = env_value(log, "_log_flags")) {
            log->common_flags |= env_bits(flags, hux_log_flag_map, false) & all_common_flags;
            if (log->custom_map != nullptr)
                log->custom_flags |= env_bits(flags, log->custom_map, true);
        }
        if (const char *options = env_value(log, "_log_options"))
            log->options |= env_bits(options, hux_log_option_map, false) & all_options;
        __atomic_store_n(&log->env_initialised, 1, __ATOMIC_RELEASE);
    }
    pthread_mutex_unlock(&env_lock);
}

bool bit_set(uint32_t bits, int flag)
{
    return flag >= 0 && flag < 32 && ((bits >> flag) & 1u);
}

// The local time of day of a log line, "%m-%d %T" and the microseconds;
// the text of a second is kept per thread and made again in the next one.
struct stamp_cache {
    time_t second = -1;
    char text[128] = {};
    size_t length = 0;
};
thread_local stamp_cache thread_stamp_cache;

// Writes "<month-day time>.<microseconds> " at out (room for 128 + 8 bytes)
// and returns its length.
size_t time_stamp(char *out)
{
    struct timeval now;
    gettimeofday(&now, nullptr);
    stamp_cache &cache = thread_stamp_cache;
    if (cache.second != now.tv_sec) {
        struct tm local;
        localtime_r(&now.tv_sec, &local);
        cache.length = std::strftime(cache.text, sizeof(cache.text), "%m-%d %T", &local);
        cache.second = now.tv_sec;
    }
    std::memcpy(out, cache.text, cache.length);
    char *p = out + cache.length;
    *p++ = '.';
    auto usecs = static_cast<unsigned>(now.tv_usec);
    for (int i = 5; i >= 0; i--, usecs /= 10)
        p[i] = static_cast<char>('0' + usecs % 10);
    p[6] = ' ';
    return cache.length + 8;
}

// A line under construction: on the stack while it fits, else on the heap.
class line_builder
{
  public:
    explicit line_builder(size_t length)
        : text_(length < sizeof(on_stack_) ? on_stack_
                                           : static_cast<char *>(hux_malloc(length + 1)))
    {
    }
    ~line_builder()
    {
        if (text_ != on_stack_)
            hux_free(text_);
    }
    line_builder(const line_builder &) = delete;
    line_builder &operator=(const line_builder &) = delete;

    char *end() { return text_ + used_; }
    void grew(size_t n) { used_ += n; }
    void append(const char *text, size_t n)
    {
        std::memcpy(text_ + used_, text, n);
        used_ += n;
    }
    const char *finish()
    {
        text_[used_] = '\0';
        return text_;
    }

  private:
    char on_stack_[1024];
    char *text_;
    size_t used_ = 0;
};

// Builds the whole line (stamp, message, function, file and line, newline)
// and hands it to the output function in one call. The message is printed by
// the print engine into a buffer stream on the stack, so that a line that
// fits it needs no allocation of the log's own.
void write_log_line(hux_log *log, int flag, const char *function, const char *file, int line,
                    const char *format, va_list args)
{
    if (log->logf == nullptr)
        return;
    hux::detail::buffer_stream message;
    hux::detail::buffer_stream_open(&message);
    hux_vprintf(&message.pub.pvs, format, args);

    const bool stamp = (log->options & HUX_LOG_OPTION_BIT_TIMESTAMP) != 0;
    const bool with_function = (log->options & HUX_LOG_OPTION_BIT_FUNC) != 0;
    const bool with_position =
        (log->options & HUX_LOG_OPTION_BIT_FILE_LINE) != 0 || flag == HUX_LOG_FLAG_FATAL;
    if (function == nullptr)
        function = "";
    if (file == nullptr)
        file = "";
    char position[32] = {};
    int position_length = 0;
    if (with_position)
        position_length = std::snprintf(position, sizeof(position), ":%d]", line);
    const size_t function_length = with_function ? std::strlen(function) : 0;
    const size_t file_length = with_position ? std::strlen(file) : 0;
    const size_t length =
        (stamp ? 128 + 8 : 0) + static_cast<size_t>(message.pub.size) +
        (with_function ? function_length + 3 : 0) +
        (with_position ? file_length + 2 + static_cast<size_t>(position_length) : 0) + 1;

    line_builder out(length);
    if (stamp)
        out.grew(time_stamp(out.end()));
    for (const hux_pvs_chunk *chunk = message.pub.first; chunk != nullptr; chunk = chunk->next)
        out.append(chunk->text, static_cast<size_t>(chunk->size) - 1);
    if (with_function) {
        out.append(" [", 2);
        out.append(function, function_length);
        out.append("]", 1);
    }
    if (with_position) {
        out.append(" [", 2);
        out.append(file, file_length);
        out.append(position, static_cast<size_t>(position_length));
    }
    out.append("\n", 1);
    log->logf(log->logf_cookie, flag, out.finish());
    hux::detail::buffer_stream_close(&message);
}

// Syslog level names; each level adds its flags to those of the level before.
struct syslog_level {
    const char *names[3];
    uint32_t adds;
};
constexpr syslog_level syslog_levels[] = {
    {{"emergencies"},
     HUX_LOG_BIT_MSG | HUX_LOG_BIT_FATAL | HUX_LOG_BIT_BUG | HUX_LOG_BIT_SYSLOG_EMERG |
         HUX_LOG_BIT_SYSLOG_ALERT | HUX_LOG_BIT_SYSLOG_CRIT | HUX_LOG_BIT_SYSLOG_ERROR |
         HUX_LOG_BIT_SYSLOG_WARN | HUX_LOG_BIT_SYSLOG_NOTICE | HUX_LOG_BIT_SYSLOG_INFO |
         HUX_LOG_BIT_SYSLOG_DEBUG},
    {{"alerts", "critical", "errors"}, HUX_LOG_BIT_ERROR | HUX_LOG_BIT_INTERNAL},
    {{"warnings"}, HUX_LOG_BIT_WARN},
    {{"notifications"}, HUX_LOG_BIT_INFO},
    {{"informational", "verbose"}, HUX_LOG_BIT_VERBOSE},
    {{"debugging", "trace"}, HUX_LOG_BIT_TRACE},
};

} // namespace

extern "C" {

HUX_API void hux_log_register(hux_log *log)
{
    if (log == nullptr)
        return;
    for (hux_log *known = log_registry; known != nullptr; known = known->next)
        if (known == log)
            return;
    log->next = log_registry;
    log_registry = log;
    hux_log_env_init__(log);
}

HUX_API hux_log *hux_log_find(const char *name)
{
    if (name == nullptr)
        return nullptr;
    for (hux_log *log = log_registry; log != nullptr; log = log->next)
        if (log->name != nullptr && std::strcmp(log->name, name) == 0)
            return log;
    return nullptr;
}

HUX_API hux_log *hux_log_list(void)
{
    return log_registry;
}

HUX_API int hux_log_enabled(hux_log *log, int flag)
{
    if (log == nullptr)
        return 0;
    hux_log_env_init__(log);
    return log->logf != nullptr && bit_set(log->common_flags, flag) ? 1 : 0;
}

HUX_API int hux_log_custom_enabled(hux_log *log, int flag)
{
    if (log == nullptr)
        return 0;
    hux_log_env_init__(log);
    return log->logf != nullptr && bit_set(log->custom_flags, flag) ? 1 : 0;
}

HUX_API void hux_log_vcommon(hux_log *log, int flag, hux_ratelimiter *ratelimiter, uint64_t time,
                             const char *function, const char *file, int line, const char *format,
                             va_list args)
{
    if (log == nullptr)
        return;
    if (flag != HUX_LOG_FLAG_MSG && flag != HUX_LOG_FLAG_FATAL && !hux_log_enabled(log, flag))
        return;
    if (ratelimiter != nullptr && hux_ratelimiter_limit(ratelimiter, time) != 0)
        return;
    write_log_line(log, flag, function, file, line, format, args);
}

HUX_API void hux_log_common(hux_log *log, int flag, hux_ratelimiter *ratelimiter, uint64_t time,
                            const char *function, const char *file, int line, const char *format,
                            ...)
{
    va_list args;
    va_start(args, format);
    hux_log_vcommon(log, flag, ratelimiter, time, function, file, line, format, args);
    va_end(args);
}

HUX_API void hux_log_vcustom(hux_log *log, int custom_flag, hux_ratelimiter *ratelimiter,
                             uint64_t time, const char *function, const char *file, int line,
                             const char *format, va_list args)
{
    if (!hux_log_custom_enabled(log, custom_flag))
        return;
    if (ratelimiter != nullptr && hux_ratelimiter_limit(ratelimiter, time) != 0)
        return;
    write_log_line(log, HUX_LOG_FLAG_INFO, function, file, line, format, args);
}

HUX_API void hux_log_custom(hux_log *log, int custom_flag, hux_ratelimiter *ratelimiter,
                            uint64_t time, const char *function, const char *file, int line,
                            const char *format, ...)
{
    va_list args;
    va_start(args, format);
    hux_log_vcustom(log, custom_flag, ratelimiter, time, function, file, line, format, args);
    va_end(args);
}

HUX_API void hux_pvs_logf(void *cookie, int flag, const char *line)
{
    auto *pvs = static_cast<hux_pvs *>(cookie);
    const char *colour = nullptr;
    if (pvs != nullptr && hux_pvs_isatty(pvs) == 1 && flag >= 0 && flag < HUX_LOG_FLAG_COUNT)
        colour = colours[flag];
    if (colour != nullptr)
        hux_printf(pvs, "%s", colour);
    hux_printf(pvs, "%s", line != nullptr ? line : "");
    if (colour != nullptr)
        hux_printf(pvs, "%s", colour_end);
}

HUX_API int hux_log_syslog_level_map(const char *level_name, uint32_t *mask)
{
    if (mask == nullptr)
        return -1;
    uint32_t set = 0;
    for (const syslog_level &level : syslog_levels) {
        set |= level.adds;
        for (const char *name : level.names) {
            if (name != nullptr && level_name != nullptr && std::strcmp(name, level_name) == 0) {
                *mask = set;
                return 0;
            }
        }
    }
    *mask = set;
    return -1;
}

} // extern "C"
