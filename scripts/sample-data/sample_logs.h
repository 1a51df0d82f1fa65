// Sample logs of the forms other tools write, for trying sondrel-play and sondrel-import out and
// for the tests that play them: each second a GPS fix (RMC and GGA) and an AIS message.
#pragma once

#include <string>

#include "scripts/sample-data/nmea.h"

namespace sondrel::sample {

// Plain NMEA 0183, CR LF: each second RMC, GGA, then an AIVDM between the fixes.
std::string PlainNmeaLog(const UtcTime& start, int seconds);
// NMEA 4.10 tag blocks (s: and c: in whole seconds, checksummed) before AIVDM sentences, one a
// second; CR LF.
std::string TaggedLog(const UtcTime& start, int seconds);
// An ISO 8601 time to the microsecond, "Z", a blank, then a GGA sentence, one a second; LF.
std::string StampedLog(const UtcTime& start, int seconds);

// Writes the three into `directory` (ending with "/") as plain.nmea, tagged.log, stamped.log:
// `seconds` of each from 15 January 2026 08:00 UTC. Empty, or what went wrong.
std::string WriteSampleLogs(const std::string& directory, int seconds);

}  // namespace sondrel::sample
