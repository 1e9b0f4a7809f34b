// The switch as a picture: every optical cage at its place on the model's
// faceplate, coloured by its state, the front LEDs in their modes, the fan
// trays and power supplies of the rear, a legend, the platform's name and the
// time of the reading, as one SVG document ("show --svg", "manage
// --svg-file"). Each cage and LED element carries data-port / data-led and
// data-state, so that programs can read the picture as well as people.
//
// Reading and drawing are apart: read_panel() asks the platform (under the
// switch's hardware lock, as one operation), panel_svg() draws what was read
// and reads nothing.
#pragma once

#include "library_lookup.hpp"
#include "platform.hpp"
#include "snapshot.hpp"

#include <ctime>
#include <optional>
#include <string>
#include <vector>

namespace vexa::tool
{

// What a cage shows, from the most telling down: a module held in reset says
// nothing else, one in low-power mode passes no traffic, a disabled
// transmitter is what someone set, and receiver loss is what the link does.
enum class CageState { unknown, empty, present, rx_loss, tx_disabled, reset, low_power };

// "unknown", "empty", "present", "rx-loss", "tx-disabled", "reset", "low-power".
const char *cage_state_name(CageState state);

// What the module says about itself, as its memory was decoded; texts as the
// module holds them.
struct ModuleFacts {
    std::string type; // "SFP/SFP+/SFP28", "QSFP28"
    std::string vendor, part_number, serial;
    std::string statement;                       // when the memory is no known module
    std::optional<std::string> temperature;      // "35.00 °C"
    std::vector<std::string> tx_power, rx_power; // per lane: "0.5012 mW (-3.00 dBm)"
};

struct CageReading {
    int port = 0;  // as the per-port functions number it
    int label = 0; // as the faceplate numbers it, from 1
    host::CageKind kind = host::CageKind::sfp;
    CageState state = CageState::unknown;
    std::optional<bool> rx_los;                        // the RX-loss bitmap
    std::optional<bool> reset, low_power, tx_disabled; // the port's controls, where readable
    std::optional<ModuleFacts> module;
    std::vector<std::string> failures; // what could not be read for this cage
};

struct PanelReading {
    Snapshot snapshot;
    // The host's row of the platform; null for a library the host does not
    // know (then every port is drawn as one run of cages).
    const host::ModelRow *model = nullptr;
    std::vector<CageReading> cages;
    // The library calls that failed: the snapshot's, then the cages'.
    std::vector<std::string> failures;
    std::time_t time = 0;
};

// Reads everything the picture shows, holding the hardware lock throughout:
// the snapshot's identity, system EEPROM, fans, supplies, LEDs and ports,
// then for each cage with a module its reset, low-power and
// transmitter-disable controls (where the library reads them) and, for an
// SFP module with diagnostics, its diagnostics page. Nothing is written but
// the module selection that reading a module takes.
PanelReading read_panel(const Platform &platform);

// The picture as an SVG document. Texts from the hardware are shown with
// every byte that is no printable ASCII as \xNN.
std::string panel_svg(const PanelReading &reading);

// Reads the picture and replaces `path` with it whole (write_file_atomically),
// for a dashboard or web server that shows it while it is rewritten. Returns
// an empty string or why the file could not be written; the reads that
// failed are in the picture itself.
std::string write_panel_file(const Platform &platform, const std::string &path);

} // namespace vexa::tool
