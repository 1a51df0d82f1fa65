// Sentences the benchmarks generate: well-formed NMEA with a checksum that matches, as
// instruments send them, so a run spends no time on reports of bad checksums.
#pragma once

#include <string>
#include <string_view>

namespace sondrel::bench {

// "$" + body + "*" + the checksum of body.
std::string Sentence(std::string_view body);

}  // namespace sondrel::bench
