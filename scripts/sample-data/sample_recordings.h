// Sample recordings for a demonstration data root: a survey vessel's GPS, gyro compass and echo
// sounder, recorded as RAW files.
//
// A RAW line is the recorded time "MM/DD/YYYY HH:MM:SS.mmm" (separators at columns 10 and 23)
// followed from column 24 by the sentence exactly as the instrument sent it, CR LF included.
// The feeds come from one simulated passage, so the GPS track, the gyro heading and the depth
// agree with one another and with the recorded times.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "scripts/sample-data/nmea.h"

namespace sondrel::sample {

struct SampleFile {
    std::string name;   // e.g. GPS_20261216.raw
    std::string bytes;  // the RAW lines
};

// "MM/DD/YYYY HH:MM:SS.mmm " + sentence.
std::string RawLine(const UtcTime& time, std::string_view sentence);

// The files of the sample data: GPS, GYRO and DEPTH of 16 December 2026 (`minutes` long, from
// 08:00 UTC), and a shorter GPS recording of 17 December 2026 in port.
std::vector<SampleFile> SampleRecordings(int minutes);

// Writes the sample files into <dataRoot>SondrelData/ (made if missing). Returns an error text,
// empty on success.
std::string WriteSampleData(const std::string& dataRoot, int minutes);

}  // namespace sondrel::sample
