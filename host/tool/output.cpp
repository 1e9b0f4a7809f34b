/*
 * Turns values into the text the tool prints: escaped and coloured strings, JSON text and a
 * metrics exposition. Escaping has to come before colouring, since printable() would turn the ESC
 * byte of a colour code into the visible text \x1b. For metrics, gauge() and counter() both go
 * through sample(), which renders the line at once and files it under its family; text() later
 * joins the families in the order they first appeared.
 */
#include "output.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace vexa::tool
{

namespace
{

const char *colour_of(const std::string &state)
{
    if (state == "ok")
        return "\033[32m";
    // (warning and critical: an alarm, and a problem of `check`)
    if (state == "absent" || state == "warning")
        return "\033[33m";
    if (state == "failed" || state == "error" || state == "critical")
        return "\033[1;31m";
    return nullptr;
}

// Length of the UTF-8 sequence that starts at text[i], 0 when it is none.
size_t utf8_sequence(const std::string &text, size_t i)
{
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    size_t n = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c < 0xE0 ? 2 : 0;
    // Checked before the loop below, which could otherwise read past the text. A sequence cut off
    // by the end counts as none, and printable() then escapes its bytes one at a time.
    if (n == 0 || i + n > text.size())
        return 0;
    for (size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80)
            return 0;
    return n;
}

std::string escape_label(const std::string &value)
{
    std::string out;
    // sample() runs printable() first, so a newline in a label arrives here as the four characters
    // \x0a and leaves as \\x0a; doubling the backslash lets a reader of the metrics get those four
    // back.
    for (char c : value) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '"')
            out += "\\\"";
        else if (c == '\n')
            out += "\\n";
        else
            out += c;
    }
    return out;
}

// The shortest text that reads back as the value: 36.512 and 2147483.647
// whole, 43 without a fraction.
std::string number_text(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value > 0 ? "+Inf" : "-Inf";
    // The shortest text that reads back as the value, in plain decimals
    // ("0.0005", not "5e-04") unless that takes more than the room here.
    char buf[64];
    // Fixed notation of a large value can outgrow the buffer: 1e100 needs 101 digits, so to_chars
    // reports an error and the shortest form below gives 1e+100.
    if (const auto [end, error] =
            std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed);
        error == std::errc())
        return std::string(buf, end);
    const auto [end, error] = std::to_chars(buf, buf + sizeof buf, value);
    return error == std::errc() ? std::string(buf, end) : "NaN";
}

} // namespace

std::string printable(const std::string &text)
{
    std::string out;
    char hex[8];
    for (size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
            ++i;
        } else if (size_t n = c >= 0x80 ? utf8_sequence(text, i) : 0; n > 0) {
            out += text.substr(i, n);
            i += n;
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", c);
            out += hex;
            ++i;
        }
    }
    return out;
}

std::string printable_lines(const std::string &text)
{
    std::string out;
    // Split at newlines because printable() would escape them. "a\nb" gives "a" with its newline,
    // then "b" without one, as the input had none there.
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        const bool newline = end != std::string::npos;
        if (!newline)
            end = text.size();
        out += printable(text.substr(start, end - start)) + (newline ? "\n" : "");
        start = end + 1;
    }
    return out;
}

std::string paint(const Style &style, const std::string &state, const std::string &text)
{
    const char *colour = style.colour ? colour_of(state) : nullptr;
    return colour ? colour + text + "\033[0m" : text;
}

std::string paint_state(const Style &style, const std::string &state)
{
    return paint(style, state,
                 state == "ok"       ? state
                 : state == "absent" ? state
                 : state == "failed" ? "FAILED"
                 : state == "error"  ? "ERROR"
                                     : state);
}

std::string pad(const std::string &text, size_t width)
{
    // Width is counted in bytes, so the colour codes of a painted text would count too: pad first,
    // then paint.
    return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

nlohmann::json document(const std::string &command)
{
    return nlohmann::json{{"schema_version", schema_version}, {"command", command}};
}

std::string json_text(const nlohmann::json &doc)
{
    // With the replace handler, bytes that are not valid UTF-8 come out as U+FFFD; the default
    // handler would throw instead.
    return doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string oid_text(uint32_t id)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%08x", id);
    return buf;
}

void Metrics::gauge(const std::string &name, const std::string &help, const Labels &labels,
                    double value)
{
    sample("gauge", name, help, labels, value);
}

void Metrics::counter(const std::string &name, const std::string &help, const Labels &labels,
                      double value)
{
    sample("counter", name, help, labels, value);
}

void Metrics::sample(const std::string &type, const std::string &name, const std::string &help,
                     const Labels &labels, double value)
{
    std::vector<std::string> label_names;
    for (const auto &label : labels)
        label_names.push_back(label.first);
    Family *family = nullptr;
    for (Family &f : families_)
        if (f.name == name)
            family = &f;
    // A new name opens a family and fixes its type, help and label names; a later call with other
    // help text keeps the first. The pointer is taken after push_back, which may move the
    // elements.
    if (family == nullptr) {
        families_.push_back({name, help, type, label_names, {}});
        family = &families_.back();
    } else if (family->type != type || family->label_names != label_names) {
        // Label names are compared in order, so port, lane and lane, port count as different sets.
        throw std::logic_error("metric " + name + " written with another type or label set");
    }
    std::string sample = name;
    if (!labels.empty()) {
        sample += "{";
        for (size_t i = 0; i < labels.size(); ++i)
            sample += (i ? "," : "") + labels[i].first + "=\"" +
                      escape_label(printable(labels[i].second)) + "\"";
        sample += "}";
    }
    family->samples.push_back(sample + " " + number_text(value));
}

std::string Metrics::text() const
{
    std::string out;
    for (const Family &f : families_) {
        out += "# HELP " + f.name + " " + f.help + "\n";
        out += "# TYPE " + f.name + " " + f.type + "\n";
        for (const std::string &s : f.samples)
            out += s + "\n";
    }
    return out;
}

} // namespace vexa::tool
