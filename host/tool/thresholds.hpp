// The three thresholds of a thermal sensor, as operators read them. The
// library reports them lowest to highest (45, 55 and 60 degrees on both
// switches) and acts on none of them: its fan control follows its own table
// of levels (full speed above 80 degrees, or when a sensor fails). They are
// what the readings are judged by, and every view calls them the same:
//
//   warning   the lowest: the sensor runs hotter than the switch is meant to;
//   critical  the middle: cooling is not keeping up, act now (airflow, fans,
//             room temperature);
//   shutdown  the highest: the temperature at which the switch is to be
//             turned off before the hardware is damaged.
//
// A reading at or above a threshold is an alarm of that threshold's name,
// the highest one crossed ("ALARM (critical)"), as `sensors` marks a
// reading beyond a limit.
#pragma once

#include "snapshot.hpp"

#include <array>
#include <optional>
#include <string_view>

namespace vexa::tool
{

enum class Alarm { none, warning, critical, shutdown };

// The names, lowest threshold first.
inline constexpr std::array<std::string_view, 3> threshold_names{"warning", "critical", "shutdown"};

// The thresholds of a sensor the library read, lowest first, in
// millidegrees; nullopt when the library gives none for it.
std::optional<std::array<int, 3>> thresholds_of(const ThermalView &t);

// The highest threshold the sensor's reading is at or above; none when it is
// below all of them, or has no reading or no thresholds.
Alarm alarm_of(const ThermalView &t);

// "warning", "critical", "shutdown"; empty for none.
std::string_view alarm_name(Alarm alarm);

} // namespace vexa::tool
