// The three views of what "show" read (snapshot.hpp): text laid out as
// `sensors` lays out its readings, the JSON document's sections, and
// Prometheus metrics.
#pragma once

#include "output.hpp"
#include "snapshot.hpp"

#include <nlohmann/json.hpp>

#include <string>

namespace vexa::tool
{

std::string show_text(const Snapshot &snapshot, const Style &style);
// The sections of the "show" document (the caller adds schema_version and
// command).
void show_json(const Snapshot &snapshot, nlohmann::json &doc);
void show_metrics(const Snapshot &snapshot, Metrics &metrics);
// The ports' part of show_metrics: presence, RX loss and TX fault, and the
// modules' own readings.
void port_metrics(const PortsView &ports, Metrics &metrics);

// Pieces the other commands' views share.
nlohmann::json platform_json(const Identity &identity);
nlohmann::json thermal_json(const ThermalView &t);
nlohmann::json fan_json(const FanView &f);
nlohmann::json psu_json(const PsuView &p);
nlohmann::json onie_fields_json(const OnieFields &fields);
// A FRU text of a record without the blanks that pad its fixed-width field
// in the EEPROM (the EEPROM's bytes as they are stay in the dump).
std::string fru_field(const char *field, size_t size);
// A present port's module (module_views.cpp): its line of "show ports" (the
// text after the port number), its entry of the document's "modules", and
// its metrics families (temperature, supply voltage, per-lane bias and
// powers, labelled by port and lane).
std::string module_line(const Style &style, const PortView &port);
nlohmann::json module_json(const PortView &port);
void module_metrics(const PortsView &ports, Metrics &metrics);
// "+43.0°C"
std::string celsius(int millidegrees);
// "0-3, 8, 17" for ports 0, 1, 2, 3, 8, 17.
std::string ranges(const std::vector<int> &numbers);

} // namespace vexa::tool
