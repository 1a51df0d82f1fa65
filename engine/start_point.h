// Where a feed's first pass begins when playback starts at a recorded time of day.
//
// The feed skips, on its first pass only, the records recorded before that time: in its first
// file, and on through its chain when the first file ends earlier. It begins at the first record
// at or after it. A chain with no such record begins at its start.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/raw_file_index.h"
#include "engine/raw_record_reader.h"

namespace sondrel {

// Milliseconds since midnight of a record's time of day.
std::int64_t TimeOfDayMs(const RecordTime& time);

struct StartPoint {
    std::int32_t key = 0;       // the file to begin with
    std::uint64_t skipped = 0;  // records of that file to pass over first
};

// Reads the chain that begins at `startKey` (the files `chainKeys` lists, in order, each at
// `dataDirectory` + its name) for the first record at or after `timeOfDayMs`; nothing when no
// record is (or no file can be read).
std::optional<StartPoint> FindStartPoint(const RawFileIndex& files,
                                         const std::vector<std::int32_t>& chainKeys,
                                         const std::string& dataDirectory,
                                         std::int64_t timeOfDayMs);

}  // namespace sondrel
