// The picture drawn from a reading: a header, the faceplate with its LEDs and
// cages (front_panel_layout.cpp places them), the rear with the power
// supplies and fan trays, and a legend. The colours are the Okabe-Ito
// palette, which people with any common colour-vision deficiency tell apart,
// and every state that is not plain "working" or "empty" also carries a
// shape of its own left of the centre; the centre of every cage, unit and
// swatch is the state's colour alone.
#include "atomic_file.hpp"
#include "front_panel.hpp"
#include "front_panel_layout.hpp"

#include "optics/render.hpp"
#include "vexa/records.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

namespace vexa::tool
{

namespace
{

using panel::CageShape;
using panel::Layout;
using panel::LedPlace;

// ---- writing SVG

// A text of our own in an attribute or element: the five XML characters
// escaped.
std::string xml(const std::string &text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// A text from the hardware: printable ASCII as it is, every other byte as
// \xNN, so that no byte the hardware holds can make the document invalid.
std::string from_hardware(const std::string &text)
{
    return xml(optics::printable(text));
}

struct Attr {
    const char *name;
    std::string value;
};

Attr attr(const char *name, int value)
{
    return {name, std::to_string(value)};
}

std::string attrs(std::initializer_list<Attr> list)
{
    std::string out;
    for (const Attr &a : list)
        out += std::string(" ") + a.name + "=\"" + a.value + "\"";
    return out;
}

// <name .../>
std::string element(const char *name, std::initializer_list<Attr> list)
{
    return std::string("<") + name + attrs(list) + "/>\n";
}

// <rect .../> and <circle .../> by their geometry, with more attributes.
std::string rect(int x, int y, int w, int h, std::initializer_list<Attr> more)
{
    return "<rect" + attrs({attr("x", x), attr("y", y), attr("width", w), attr("height", h)}) +
           attrs(more) + "/>\n";
}

std::string circle(int cx, int cy, const std::string &r, std::initializer_list<Attr> more)
{
    return "<circle" + attrs({attr("cx", cx), attr("cy", cy), {"r", r}}) + attrs(more) + "/>\n";
}

std::string text(int x, int y, const std::string &escaped, std::initializer_list<Attr> more = {})
{
    return "<text" + attrs({attr("x", x), attr("y", y)}) + attrs(more) + ">" + escaped +
           "</text>\n";
}

std::string title(const std::vector<std::string> &lines)
{
    std::string joined;
    for (std::size_t i = 0; i < lines.size(); ++i)
        joined += (i == 0 ? "" : "\n") + lines[i];
    return "<title>" + joined + "</title>\n";
}

// ---- the looks of the states

enum class Glyph { none, cross, bar, ring, triangle, question };

struct Look {
    const char *state; // data-state
    const char *label; // in the legend and the titles
    const char *fill;
    Glyph glyph;
};

constexpr const char *ink = "#000000";
constexpr const char *rim = "#8B949E";   // the metal of cages and slots
constexpr const char *hole = "#0D1117";  // an empty cage or slot
constexpr const char *plate = "#2D333B"; // faceplate and rear panel
constexpr const char *silk = "#D0D7DE";  // what is printed on them
constexpr const char *paper = "#F6F8FA";
constexpr const char *dark_text = "#1F2328";
constexpr const char *grey_text = "#57606A";

// clang-format off
constexpr Look cage_looks[] = {
    // state         label             fill       glyph
    {"present",     "module present", "#009E73", Glyph::none},
    {"empty",       "empty",          hole,      Glyph::none},
    {"rx-loss",     "RX loss",        "#D55E00", Glyph::cross},
    {"tx-disabled", "TX disabled",    "#56B4E9", Glyph::bar},
    {"low-power",   "low power",      "#F0E442", Glyph::ring},
    {"reset",       "held in reset",  "#CC79A7", Glyph::triangle},
    {"unknown",     "not readable",   "#8C8C8C", Glyph::question},
};

constexpr Look unit_looks[] = {
    {"ok",     "working",      "#009E73", Glyph::none},
    {"absent", "absent",       hole,      Glyph::none},
    {"failed", "failed",       "#D55E00", Glyph::cross},
    {"error",  "not readable", "#8C8C8C", Glyph::question},
};

// The colours of the LED modes; a blinking mode is its colour with a dashed
// halo (and blinks where the viewer plays SVG animations).
constexpr Look led_looks[] = {
    {"green",  "green",  "#009E73", Glyph::none},
    {"yellow", "yellow", "#E69F00", Glyph::none},
    {"blue",   "blue",   "#56B4E9", Glyph::none},
    {"off",    "off",    "#30363D", Glyph::none},
    {"error",  "not readable", "#8C8C8C", Glyph::question},
};
// clang-format on

template <std::size_t N> const Look &look(const Look (&looks)[N], const std::string &state)
{
    for (const Look &l : looks)
        if (state == l.state)
            return l;
    return looks[N - 1];
}

// The state's shape, centred on (cx, cy), about 9 units across.
std::string glyph(Glyph g, int cx, int cy)
{
    const int s = 4;
    const auto p = [](int x, int y) { return std::to_string(x) + "," + std::to_string(y); };
    switch (g) {
    case Glyph::none:
        return "";
    case Glyph::cross:
        return element("path", {{"d", "M" + p(cx - s, cy - s) + "L" + p(cx + s, cy + s) + "M" +
                                          p(cx + s, cy - s) + "L" + p(cx - s, cy + s)},
                                {"stroke", ink},
                                {"stroke-width", "2"},
                                {"stroke-linecap", "round"}});
    case Glyph::bar:
        return element("path", {{"d", "M" + p(cx - s, cy) + "L" + p(cx + s, cy)},
                                {"stroke", ink},
                                {"stroke-width", "2.5"},
                                {"stroke-linecap", "round"}});
    case Glyph::ring:
        return circle(cx, cy, "3.5", {{"fill", "none"}, {"stroke", ink}, {"stroke-width", "1.8"}});
    case Glyph::triangle:
        return element("path", {{"d", "M" + p(cx, cy - s) + "L" + p(cx + s, cy + s) + "L" +
                                          p(cx - s, cy + s) + "Z"},
                                {"fill", ink}});
    case Glyph::question:
        return text(cx, cy + 4, "?",
                    {{"font-size", "11"},
                     {"font-weight", "bold"},
                     {"text-anchor", "middle"},
                     {"fill", ink}});
    }
    return "";
}

// A cage (or a legend swatch of one): the metal rim, the body in the state's
// colour, the state's shape at the left.
std::string cage_body(const Look &l, int x, int y, int w, int h)
{
    return rect(x - 2, y - 2, w + 4, h + 4, {{"rx", "2"}, {"fill", rim}}) +
           rect(x, y, w, h, {{"class", "body"}, {"fill", l.fill}}) +
           glyph(l.glyph, x + 8, y + h / 2);
}

// A power supply, fan tray or their legend swatch: an absent one is an empty
// slot with a dashed edge.
std::string unit_body(const Look &l, int x, int y, int w, int h)
{
    const bool absent = std::string(l.state) == "absent";
    return rect(x, y, w, h,
                {{"class", "body"},
                 {"rx", "3"},
                 {"fill", l.fill},
                 {"stroke", absent ? rim : hole},
                 {"stroke-width", "1.5"},
                 {"stroke-dasharray", absent ? "5,3" : "none"}});
}

// An LED (or its legend swatch): a lit or dark dot; blinking adds a dashed
// halo and an animation of the dot.
std::string led_body(const Look &l, bool blinking, int cx, int cy)
{
    std::string out;
    if (blinking)
        out += circle(cx, cy, "8.5",
                      {{"fill", "none"},
                       {"stroke", l.fill},
                       {"stroke-width", "1.5"},
                       {"stroke-dasharray", "2.5,2"}});
    out += "<circle" + attrs({{"class", "body"},
                              attr("cx", cx),
                              attr("cy", cy),
                              {"r", "5.5"},
                              {"fill", l.fill},
                              {"stroke", hole},
                              {"stroke-width", "1"}});
    if (blinking)
        out += ">\n<animate attributeName=\"fill-opacity\" values=\"1;1;0.15;0.15\" "
               "keyTimes=\"0;0.5;0.5;1\" dur=\"1s\" repeatCount=\"indefinite\"/>\n</circle>\n";
    else
        out += "/>\n";
    return out + glyph(l.glyph, cx, cy);
}

// ---- what is drawn of the reading

std::string description(const oid_header &hdr)
{
    return from_hardware(description_of(hdr));
}

// "green-blinking" -> the look of green, blinking; the LED's look by its mode.
struct LedLook {
    const Look *look;
    bool blinking;
    std::string state;
};

LedLook led_look(const LedView &l)
{
    if (l.status < 0)
        return {&look(led_looks, "error"), false, "error"};
    std::string mode = led_mode_name(l.record.mode);
    const std::string suffix = "-blinking";
    const bool blinking = mode.size() > suffix.size() &&
                          mode.compare(mode.size() - suffix.size(), suffix.size(), suffix) == 0;
    const std::string colour = blinking ? mode.substr(0, mode.size() - suffix.size()) : mode;
    return {&look(led_looks, colour), blinking, mode};
}

std::string led_element(const LedView &l, int cx, int cy, const char *label)
{
    const LedLook ll = led_look(l);
    std::vector<std::string> lines = {
        description(l.record.hdr) + " (LED " + std::to_string(OID_NUMBER_GET(l.id)) +
        "): " + (l.status < 0 ? "not readable: " + xml(status_text(l.status)) : xml(ll.state))};
    if (!l.state.empty())
        lines.push_back("register state " + from_hardware(l.state));
    std::string out = "<g" +
                      attrs({attr("data-led", static_cast<int>(OID_NUMBER_GET(l.id))),
                             {"data-state", xml(ll.state)}}) +
                      ">\n" + title(lines) + led_body(*ll.look, ll.blinking, cx, cy);
    if (label != nullptr)
        out += text(cx + 12, cy + 3, xml(label), {{"font-size", "9"}, {"fill", silk}});
    return out + "</g>\n";
}

std::string cage_title_state(const CageReading &c)
{
    return look(cage_looks, cage_state_name(c.state)).label;
}

std::vector<std::string> cage_title(const CageReading &c, const CageShape &shape)
{
    std::vector<std::string> lines = {"Port " + std::to_string(c.label) + " (" + shape.name +
                                      " cage, library port " + std::to_string(c.port) +
                                      "): " + cage_title_state(c)};
    if (c.module) {
        const ModuleFacts &m = *c.module;
        if (!m.statement.empty()) {
            lines.push_back(from_hardware(m.type) + ": " + xml(m.statement));
        } else {
            lines.push_back(from_hardware(m.type) + ", " + from_hardware(m.vendor) + " " +
                            from_hardware(m.part_number) + ", S/N " + from_hardware(m.serial));
        }
        if (m.temperature)
            lines.push_back("Temperature " + xml(*m.temperature));
        const auto lanes = [&](const char *what, const std::vector<std::string> &values) {
            if (values.empty())
                return;
            std::string line =
                std::string(what) +
                (values.size() > 1 ? " (lanes 1-" + std::to_string(values.size()) + ")" : "");
            for (std::size_t i = 0; i < values.size(); ++i)
                line += (i == 0 ? " " : ", ") + xml(values[i]);
            lines.push_back(line);
        };
        lanes("TX power", m.tx_power);
        lanes("RX power", m.rx_power);
    }
    std::string signals;
    const auto signal = [&](const char *name, const std::optional<bool> &v) {
        if (v)
            signals += (signals.empty() ? "" : ", ") + std::string(name) + (*v ? " yes" : " no");
    };
    signal("RX loss", c.rx_los);
    signal("TX disabled", c.tx_disabled);
    signal("in reset", c.reset);
    signal("low power", c.low_power);
    if (!signals.empty())
        lines.push_back(signals);
    for (const std::string &f : c.failures)
        lines.push_back(xml(f));
    return lines;
}

// ---- geometry

constexpr int margin = 16;
constexpr int ear = 18;           // the rack ears beside faceplate and rear
constexpr int header_height = 64; // platform, product, time
constexpr int plate_height = 100;
constexpr int caption_gap = 24; // "Front", "Rear" above each panel
constexpr int rear_height = 104;
constexpr int legend_row = 34;
constexpr int led_grid_x = 18, led_grid_dx = 48, led_grid_y = 26, led_grid_dy = 22;

// A cage's place on the faceplate, from its bank's block.
struct CagePlace {
    const CageReading *cage;
    const CageShape *shape;
    int x, y;
};

struct Front {
    std::vector<CagePlace> cages;
    int width = 0; // of the faceplate
};

// The blocks of cages: one per bank of the board, in the banks' order, and
// one more of the ports no bank holds (every port, for a platform the host
// has no row for).
struct Block {
    host::CageKind kind;
    int first;
    std::vector<const CageReading *> cages;
};

std::vector<Block> blocks_of(const PanelReading &r)
{
    std::vector<Block> blocks;
    std::vector<const CageReading *> rest;
    for (const CageReading &c : r.cages)
        rest.push_back(&c);
    if (r.model != nullptr)
        for (const host::PortBank &bank : r.model->units.banks) {
            Block b{bank.kind, bank.first, {}};
            std::erase_if(rest, [&](const CageReading *c) {
                const bool in = c->port >= bank.first && c->port < bank.first + bank.count;
                if (in)
                    b.cages.push_back(c);
                return in;
            });
            if (!b.cages.empty())
                blocks.push_back(std::move(b));
        }
    if (!rest.empty())
        blocks.push_back({host::CageKind::sfp, rest.front()->port, rest});
    return blocks;
}

Front place_cages(const PanelReading &r, const Layout &layout, int fx, int fy, int led_width)
{
    Front f;
    int x = fx + 12 + led_width;
    const std::vector<Block> blocks = blocks_of(r);
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const Block &block = blocks[b];
        const int count = static_cast<int>(block.cages.size());
        const CageShape &shape = panel::shape_of(layout, block.kind);
        if (b > 0)
            x += blocks[b - 1].kind == block.kind ? layout.bank_gap : layout.kind_gap;
        for (int n = 0; n < count; ++n) {
            const CageReading &c = *block.cages[static_cast<std::size_t>(n)];
            // Its place in the block: by its faceplate number where that
            // stays in the block, else by its order in it.
            int i = c.label - 1 - block.first;
            if (i < 0 || i >= count)
                i = n;
            const int column = i / 2, row = i % 2;
            f.cages.push_back(
                {&c, &shape, x + column * shape.pitch, fy + 24 + row * (shape.height + 8)});
        }
        x += ((count + 1) / 2 - 1) * shape.pitch + shape.width;
    }
    f.width = x - fx + 16;
    return f;
}

// The LED places: the layout's, then free places of the LED grid for the
// LEDs it does not place and no tray shows.
struct LedSpot {
    const LedView *led;
    int x, y;
    const char *label;
};

std::vector<LedSpot> place_leds(const PanelReading &r, const Layout &layout, int &led_width)
{
    std::vector<int> tray_leds;
    if (r.model != nullptr)
        for (const host::TrayRow &t : r.model->units.trays)
            tray_leds.push_back(t.led);
    std::vector<LedSpot> spots;
    std::vector<std::pair<int, int>> taken;
    for (const LedPlace &p : layout.leds)
        taken.emplace_back(p.x, p.y);
    int cell = 0;
    led_width = layout.led_block_width;
    for (const LedView &l : r.snapshot.leds) {
        const int n = static_cast<int>(OID_NUMBER_GET(l.id));
        if (std::find(tray_leds.begin(), tray_leds.end(), n) != tray_leds.end())
            continue;
        const auto placed = std::find_if(layout.leds.begin(), layout.leds.end(),
                                         [n](const LedPlace &p) { return p.led == n; });
        if (placed != layout.leds.end()) {
            spots.push_back({&l, placed->x, placed->y, placed->label});
            continue;
        }
        int x = 0, y = 0;
        do {
            x = led_grid_x + (cell / 3) * led_grid_dx;
            y = led_grid_y + (cell % 3) * led_grid_dy;
            ++cell;
        } while (std::find(taken.begin(), taken.end(), std::make_pair(x, y)) != taken.end());
        led_width = std::max(led_width, x + led_grid_dx - led_grid_x + 16);
        spots.push_back({&l, x, y, nullptr});
    }
    return spots;
}

std::string ears(int x, int y, int w, int h)
{
    std::string out;
    for (int ex : {x - ear, x + w}) {
        out += rect(ex, y, ear, h, {{"rx", "3"}, {"fill", "#444C56"}});
        for (int ey : {y + 16, y + h - 16})
            out += circle(ex + ear / 2, ey, "3.5", {{"fill", paper}});
    }
    return out;
}

// ---- the rear: supplies, then trays

const FanView *fan_numbered(const Snapshot &s, uint32_t n)
{
    for (const FanView &f : s.fans)
        if (OID_NUMBER_GET(f.id) == n)
            return &f;
    return nullptr;
}

std::string fan_line(const FanView &f)
{
    const std::string state = unit_state(f.status, f.record.status);
    std::string line = description(f.record.hdr) + ": ";
    if (state == "ok")
        return line + std::to_string(f.record.rpm) + " RPM (" +
               std::to_string(f.record.percentage) + "%)";
    return line + look(unit_looks, state).label;
}

std::string fan_element(const FanView &f, int cx, int cy, int r)
{
    const Look &l = look(unit_looks, unit_state(f.status, f.record.status));
    const bool absent = std::string(l.state) == "absent";
    std::string out =
        "<g" +
        attrs({attr("data-fan", static_cast<int>(OID_NUMBER_GET(f.id))), {"data-state", l.state}}) +
        ">\n" + title({fan_line(f)});
    out += circle(cx, cy, std::to_string(r),
                  {{"class", "body"},
                   {"fill", l.fill},
                   {"stroke", absent ? rim : hole},
                   {"stroke-width", "1.5"},
                   {"stroke-dasharray", absent ? "4,3" : "none"}});
    if (!absent) {
        // Guard ring and hub of the fan.
        out += circle(cx, cy, std::to_string(r - 5),
                      {{"fill", "none"}, {"stroke", hole}, {"stroke-width", "1"}});
        out += circle(cx, cy, "4", {{"fill", hole}});
    }
    return out + "</g>\n";
}

// A tray's state from its fans: absent when none is there, failed when one
// is missing or failed, error when one could not be read.
std::string tray_state(const std::vector<const FanView *> &fans)
{
    int absent = 0, failed = 0, error = 0;
    for (const FanView *f : fans) {
        const std::string s = f != nullptr ? unit_state(f->status, f->record.status) : "error";
        absent += s == "absent";
        failed += s == "failed";
        error += s == "error";
    }
    if (error > 0)
        return "error";
    if (!fans.empty() && absent == static_cast<int>(fans.size()))
        return "absent";
    return absent + failed > 0 ? "failed" : "ok";
}

// "Fan Tray 1" from "Fan Tray 1, Left Fan"; the tray's own number else.
std::string tray_name(const std::vector<const FanView *> &fans, std::size_t tray)
{
    for (const FanView *f : fans) {
        if (f == nullptr)
            continue;
        const std::string d = description_of(f->record.hdr);
        if (const auto comma = d.find(','); comma != std::string::npos && comma > 0)
            return from_hardware(d.substr(0, comma));
    }
    return "Fan tray " + std::to_string(tray);
}

constexpr int psu_width = 184, psu_gap = 16, tray_width = 132, tray_gap = 12, unit_height = 60;

std::string rear(const PanelReading &r, int x, int y, int w)
{
    const Snapshot &s = r.snapshot;
    std::string out =
        ears(x, y, w, rear_height) + rect(x, y, w, rear_height, {{"rx", "4"}, {"fill", plate}});
    const int uy = y + 30;
    int ux = x + 16;
    for (const PsuView &p : s.psus) {
        const std::string state = unit_state(p.status, p.record.status);
        const Look &l = look(unit_looks, state);
        std::vector<std::string> lines = {description(p.record.hdr) + ": " + l.label};
        if (state == "ok" || state == "failed")
            lines.push_back(
                from_hardware(std::string(p.record.model, strnlen(p.record.model, FRU_TEXT_SIZE))) +
                ", S/N " +
                from_hardware(
                    std::string(p.record.serial, strnlen(p.record.serial, FRU_TEXT_SIZE))));
        if (p.status < 0)
            lines.push_back(xml(status_text(p.status)));
        out += "<g" +
               attrs({attr("data-psu", static_cast<int>(OID_NUMBER_GET(p.id))),
                      {"data-state", l.state}}) +
               ">\n" + title(lines) + unit_body(l, ux, uy, psu_width, unit_height) +
               glyph(l.glyph, ux + 12, uy + unit_height / 2);
        out += text(ux, uy - 8, description(p.record.hdr) + " · " + l.label,
                    {{"font-size", "11"}, {"fill", silk}});
        // The supply's own fan, at its far end.
        for (oid child : p.record.hdr.children)
            if (child != 0 && OID_TYPE_GET(child) == OID_TYPE_FAN)
                if (const FanView *f = fan_numbered(s, OID_NUMBER_GET(child)))
                    out += fan_element(*f, ux + psu_width - 30, uy + unit_height / 2, 20);
        out += "</g>\n";
        ux += psu_width + psu_gap;
    }

    const std::span<const host::TrayRow> trays =
        r.model != nullptr ? r.model->units.trays : std::span<const host::TrayRow>{};
    int tx = x + w - 16 - static_cast<int>(trays.size()) * (tray_width + tray_gap) + tray_gap;
    tx = std::max(tx, ux + 8);
    for (std::size_t t = 0; t < trays.size(); ++t) {
        std::vector<const FanView *> fans;
        for (int n : trays[t].fans)
            fans.push_back(fan_numbered(s, static_cast<uint32_t>(n)));
        const std::string state = tray_state(fans);
        const Look &l = look(unit_looks, state);
        const std::string name = tray_name(fans, t);
        std::vector<std::string> lines = {name + ": " + l.label};
        for (const FanView *f : fans)
            if (f != nullptr)
                lines.push_back(fan_line(*f));
        out += "<g" + attrs({attr("data-tray", static_cast<int>(t)), {"data-state", l.state}}) +
               ">\n" + title(lines) + unit_body(l, tx, uy, tray_width, unit_height) +
               glyph(l.glyph, tx + tray_width / 2, uy + unit_height - 10) + "</g>\n";
        // The tray's LED sits on the panel beside the tray's name.
        for (const LedView &led : s.leds)
            if (static_cast<int>(OID_NUMBER_GET(led.id)) == trays[t].led)
                out += led_element(led, tx + 6, uy - 12, nullptr);
        out += text(tx + 18, uy - 8, name + " · " + l.label, {{"font-size", "11"}, {"fill", silk}});
        for (std::size_t i = 0; i < fans.size(); ++i)
            if (fans[i] != nullptr)
                out += fan_element(*fans[i], tx + (i == 0 ? 30 : tray_width - 30),
                                   uy + unit_height / 2, 20);
        tx += tray_width + tray_gap;
    }
    return out;
}

// ---- legend

constexpr int legend_item = 150;

std::string legend(int x, int y)
{
    std::string out;
    const auto row_name = [&](int ry, const char *name) {
        out += text(x, ry + 15, name,
                    {{"font-size", "12"}, {"font-weight", "bold"}, {"fill", dark_text}});
    };
    const auto label = [&](int lx, int ly, const char *what) {
        out += text(lx, ly, xml(what), {{"font-size", "12"}, {"fill", dark_text}});
    };
    int ix = x + 64;
    row_name(y, "Cages");
    for (const Look &l : cage_looks) {
        out += "<g" + attrs({{"data-legend", "cage"}, {"data-state", l.state}}) + ">\n" +
               cage_body(l, ix, y, 30, 22) + "</g>\n";
        label(ix + 40, y + 15, l.label);
        ix += legend_item;
    }
    y += legend_row;
    ix = x + 64;
    row_name(y, "LEDs");
    for (const Look &l : led_looks) {
        if (std::string(l.state) == "error")
            continue;
        out += "<g" + attrs({{"data-legend", "led"}, {"data-state", l.state}}) + ">\n" +
               led_body(l, false, ix + 15, y + 11) + "</g>\n";
        label(ix + 40, y + 15, l.label);
        ix += legend_item;
    }
    out += led_body(look(led_looks, "green"), true, ix + 15, y + 11);
    label(ix + 40, y + 15, "blinking (dashed ring)");
    y += legend_row;
    ix = x + 64;
    row_name(y, "Units");
    for (const Look &l : unit_looks) {
        out += "<g" + attrs({{"data-legend", "unit"}, {"data-state", l.state}}) + ">\n" +
               unit_body(l, ix, y, 30, 22) + glyph(l.glyph, ix + 8, y + 11) + "</g>\n";
        label(ix + 40, y + 15, l.label);
        ix += legend_item;
    }
    return out;
}

constexpr int legend_width = 64 + static_cast<int>(std::size(cage_looks)) * legend_item;

// The time of the reading in UTC, "%Y-%m-%dT%H:%M:%SZ" for programs.
std::string reading_time(std::time_t t, const char *format = "%Y-%m-%dT%H:%M:%SZ")
{
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[48];
    return std::strftime(buf, sizeof buf, format, &tm) > 0 ? buf : "";
}

std::string header(const PanelReading &r, int width)
{
    const Snapshot &s = r.snapshot;
    std::string out = text(margin, 30, from_hardware(s.identity.platform),
                           {{"font-size", "20"}, {"font-weight", "bold"}, {"fill", dark_text}});
    std::string product;
    if (s.eeprom && s.eeprom->fields) {
        const OnieFields &f = *s.eeprom->fields;
        const auto add = [&](const char *name, const std::optional<std::string> &v) {
            if (v)
                product += (product.empty() ? "" : " · ") + std::string(name) + from_hardware(*v);
        };
        add("", f.product_name);
        add("part ", f.part_number);
        add("S/N ", f.serial_number);
        add("MAC ", f.base_mac);
    }
    if (!product.empty())
        out += text(margin, 50, product, {{"font-size", "12"}, {"fill", grey_text}});
    out += text(width - margin, 30, reading_time(r.time, "read %Y-%m-%d %H:%M:%S UTC"),
                {{"font-size", "12"}, {"text-anchor", "end"}, {"fill", grey_text}});
    const int cages = static_cast<int>(r.cages.size());
    const int modules =
        static_cast<int>(std::count_if(r.cages.begin(), r.cages.end(), [](const CageReading &c) {
            return c.state != CageState::empty && c.state != CageState::unknown;
        }));
    std::string counts = std::to_string(cages) + " cages, " + std::to_string(modules) + " modules";
    if (r.failures.size() == 1)
        counts += ", 1 read failed";
    else if (!r.failures.empty())
        counts += ", " + std::to_string(r.failures.size()) + " reads failed";
    out += text(width - margin, 50, counts,
                {{"font-size", "12"}, {"text-anchor", "end"}, {"fill", grey_text}});
    return out;
}

} // namespace

std::string panel_svg(const PanelReading &r)
{
    const Layout &layout = panel::layout_of(r.model != nullptr ? r.model->name : "");
    int led_width = 0;
    const std::vector<LedSpot> leds = place_leds(r, layout, led_width);

    const int fx = margin + ear;
    const int fy = header_height + caption_gap;
    const Front front = place_cages(r, layout, fx, fy, led_width);
    const int units_width =
        static_cast<int>(r.snapshot.psus.size()) * (psu_width + psu_gap) +
        (r.model != nullptr ? static_cast<int>(r.model->units.trays.size()) : 0) *
            (tray_width + tray_gap) +
        40;
    const int plate_width = std::max(front.width, units_width);
    const int ry = fy + plate_height + caption_gap;
    const int ly = ry + rear_height + 28;
    const int width = std::max(fx + plate_width + ear + margin, margin + legend_width);
    const int height = ly + 3 * legend_row + margin;

    std::string out = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    out += "<svg" +
           attrs({{"xmlns", "http://www.w3.org/2000/svg"},
                  attr("width", width),
                  attr("height", height),
                  {"viewBox", "0 0 " + std::to_string(width) + " " + std::to_string(height)},
                  {"font-family", "DejaVu Sans, Verdana, Arial, sans-serif"},
                  {"data-platform", from_hardware(r.snapshot.identity.platform)},
                  {"data-time", reading_time(r.time)}}) +
           ">\n";
    out += "<desc>Front panel and rear units of " + from_hardware(r.snapshot.identity.platform) +
           " as read at " + reading_time(r.time) +
           ": each cage (data-port, the library's port number; data-label, the faceplate's) "
           "and each LED (data-led) with its data-state.</desc>\n";
    out += element("rect", {{"width", "100%"}, {"height", "100%"}, {"fill", paper}});
    out += header(r, width);

    // Front.
    out += text(fx, fy - 8, "Front",
                {{"font-size", "12"}, {"font-weight", "bold"}, {"fill", grey_text}});
    out += ears(fx, fy, plate_width, plate_height);
    out += rect(fx, fy, plate_width, plate_height, {{"rx", "4"}, {"fill", plate}});
    for (const LedSpot &s : leds)
        out += led_element(*s.led, fx + s.x, fy + s.y, s.label);
    for (const CagePlace &p : front.cages) {
        const CageReading &c = *p.cage;
        const Look &l = look(cage_looks, cage_state_name(c.state));
        out += "<g" +
               attrs({attr("data-port", c.port),
                      attr("data-label", c.label),
                      {"data-kind", c.kind == host::CageKind::sfp ? "sfp" : "qsfp"},
                      {"data-state", l.state}}) +
               ">\n" + title(cage_title(c, *p.shape)) +
               cage_body(l, p.x, p.y, p.shape->width, p.shape->height) + "</g>\n";
        const bool top = p.y == fy + 24;
        out += text(p.x + p.shape->width / 2, top ? p.y - 6 : p.y + p.shape->height + 13,
                    std::to_string(c.label),
                    {{"font-size", "9"}, {"text-anchor", "middle"}, {"fill", silk}});
    }

    // Rear.
    out += text(fx, ry - 8, "Rear",
                {{"font-size", "12"}, {"font-weight", "bold"}, {"fill", grey_text}});
    out += rear(r, fx, ry, plate_width);

    out += legend(margin, ly);
    return out + "</svg>\n";
}

std::string write_panel_file(const Platform &platform, const std::string &path)
{
    return write_file_atomically(path, panel_svg(read_panel(platform)));
}

} // namespace vexa::tool
