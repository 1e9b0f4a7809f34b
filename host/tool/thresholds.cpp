/*
 * Judges a sensor's reading in steps: usable thresholds first, then the highest one reached, then
 * its name.
 */
#include "thresholds.hpp"

namespace vexa::tool
{

std::optional<std::array<int, 3>> thresholds_of(const ThermalView &t)
{
    if (t.status < 0 || (t.record.caps & THERMAL_CAPS_ALL) != THERMAL_CAPS_ALL)
        return std::nullopt;
    return std::array<int, 3>{t.record.threshold_1, t.record.threshold_2, t.record.threshold_3};
}

Alarm alarm_of(const ThermalView &t)
{
    const auto thresholds = thresholds_of(t);
    if (!thresholds || unit_state(t.status, t.record.status) != "ok")
        return Alarm::none;
    Alarm alarm = Alarm::none;
    // Later matches overwrite earlier ones: with 45000, 55000 and 60000, a reading of 57000 ends
    // at i = 1, critical.
    for (size_t i = 0; i < thresholds->size(); ++i)
        if (t.record.temperature >= (*thresholds)[i])
            alarm = static_cast<Alarm>(i + 1);
    return alarm;
}

std::string_view alarm_name(Alarm alarm)
{
    // Alarm::none has no entry in threshold_names, hence the minus one.
    return alarm == Alarm::none ? std::string_view{}
                                : threshold_names[static_cast<size_t>(alarm) - 1];
}

} // namespace vexa::tool
