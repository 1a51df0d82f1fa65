// The notice for a start time that some recordings never reach: a feed with no record at or
// after the time asked for plays from its beginning instead (engine/feed_chain.h), and the run
// goes on; the operator is told which feeds did so, in the status line, not in a box.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sondrel {

// "Start at 08:30:00: no recording of WIND reaches it; WIND plays from its beginning." For
// several categories: "... of GPS, DEPTH or WIND reaches it; they play from their beginning."
// `startAtMs` is the time of day asked for, in milliseconds; `categories` in the order told.
std::string StartNotReachedText(const std::vector<std::string>& categories, std::int64_t startAtMs);

}  // namespace sondrel
