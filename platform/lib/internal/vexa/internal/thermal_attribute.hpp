// The one reader of a thermal sensor's sysfs attribute (millidegrees
// Celsius) into its record, for vexalib_thermal_read_file and for the
// drivers' own sensors; they differ in what a missing attribute means and
// in what a text without a number means.
#pragma once

#include "vexa/records.h"

namespace vexa::internal
{

// What a missing attribute does to the record's status.
enum class missing_attribute {
    clear_status,  // status 0: the sensor is absent, every other bit gone
    clear_present, // only STATUS_PRESENT cleared, the other bits kept
};

// What a text without a number ("abc", "NaN", an empty line) is.
enum class no_number {
    zero,   // a reading of 0, as vexa_file_read_int takes it
    failed, // a failed reading: STATUS_PRESENT and STATUS_FAILED, no temperature
};

// Reads the integer at the path (taken literally, a '%' is a character of
// the name) into info->temperature and sets STATUS_PRESENT: ST_OK. A missing
// attribute leaves the temperature alone, changes the status as `missing`
// says and gives ST_OK; a text without a number is taken as `garbage` says
// (ST_OK either way); any other failure gives ST_INTERNAL and leaves the
// record alone.
int thermal_attribute_read(const char *path, thermal_info_record *info, missing_attribute missing,
                           no_number garbage = no_number::zero);

} // namespace vexa::internal
