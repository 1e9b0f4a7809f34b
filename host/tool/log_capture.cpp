/*
 * Redirects each log registered at construction to one static callback and puts the former
 * handlers back at destruction. The callback finds its capture through the cookie, then forwards
 * or stores the line as the two flags say. Captures can nest, since an inner one saves the outer
 * one's handler, but they must then end in reverse order.
 */
#include "log_capture.hpp"

#include "log_output.hpp"

namespace vexa::tool
{

LogCapture::LogCapture(const Platform &platform, bool forward, bool keep)
    : platform_(platform), forward_(forward), keep_(keep)
{
    auto list = platform_.need<hux_log *(*)()>("hux_log_list");
    auto get = platform_.need<void (*)(hux_log *, hux_log_f *, void **)>("hux_logf_get");
    auto set = platform_.need<int (*)(hux_log *, const char *, hux_log_f, void *)>("hux_logf_set");
    for (hux_log *log = list(); log != nullptr; log = log->next) {
        // The destination is read before hux_logf_set is given the new one; only the pointer is
        // kept, so the string must outlive the capture.
        Saved s{log, nullptr, nullptr, log->destination};
        get(log, &s.logf, &s.cookie);
        saved_.push_back(s);
        set(log, "{vexa-platform}", &LogCapture::output, this);
    }
}

LogCapture::~LogCapture()
{
    auto set = platform_.need<int (*)(hux_log *, const char *, hux_log_f, void *)>("hux_logf_set");
    for (const Saved &s : saved_)
        set(s.log, s.destination, s.logf, s.cookie);
}

std::vector<LogMessage> LogCapture::take()
{
    std::vector<LogMessage> out;
    out.swap(messages_);
    return out;
}

void LogCapture::output(void *cookie, int flag, const char *line)
{
    auto *self = static_cast<LogCapture *>(cookie);
    const std::string whole = line != nullptr ? line : "";
    if (self->forward_)
        log_library_line(flag, whole);
    if (!self->keep_)
        return;
    std::string text = whole;
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    // The message from its module tag on, without the time stamp that the
    // log may put in front of it.
    if (const size_t tag = text.find('['); tag != std::string::npos)
        text.erase(0, tag);
    // From "10:02 [vexalib] bad\n", text is "[vexalib] bad" and line keeps everything.
    self->messages_.push_back({log_flag_name(flag), text, flag, whole});
}

} // namespace vexa::tool
