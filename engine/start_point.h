// Where a feed begins: at a recorded time of day when playback starts at one, and at a recorded
// date and time when the run is sought.
//
// The feed skips the records recorded before that time: in its first file, and on through its
// chain when the first file ends earlier. It begins at the first record at or after it. A chain
// with no such record begins at its start. Each file is searched by a few small reads
// (engine/record_search.h), never read whole unless its times go backwards. A log of another
// tool (a file whose first lines are not RAW, engine/log_form.h) is read through from its start
// by the log reader, as it will be played: its records' times depend on the lines before them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/log_form.h"
#include "engine/raw_file_index.h"
#include "engine/raw_record_reader.h"

namespace sondrel {

inline constexpr std::int64_t kDayMs = 86400000;

// Milliseconds since midnight of a record's time of day.
std::int64_t TimeOfDayMs(const RecordTime& time);

// A record's recorded date and time, in milliseconds since 1970-01-01 00:00 of the same clock
// (a record with no valid date counts from its day of the year). Recordings that cross midnight
// or a year's end keep their order on it.
std::int64_t RecordedMs(const RecordTime& time);

struct StartPoint {
    std::int32_t key = 0;        // the file to begin with
    std::uint64_t offset = 0;    // where in that file the record begun with starts
    RecordTime time;             // the recorded time of the record begun with
    std::uint64_t fileSize = 0;  // of that file
    // The search stopped at this file: it is empty or cannot be opened (no record found).
    std::optional<RawFileOpen> problem;
    // A log of another tool (engine/log_form.h): how many records come before the one begun
    // with. Such a file is searched by reading it through, and played by reading past them.
    std::optional<std::uint64_t> recordIndex;
};

// Searches the chain that begins at `startKey` (the files `chainKeys` lists, in order, each at
// `dataDirectory` + its name) for the first record at or after `timeOfDayMs`; nothing when no
// record is. A file that is empty or cannot be opened ends the search there, and the point names
// it (`problem`) instead of a record. A log is read as `logs` says, as the worker reads it.
std::optional<StartPoint> FindStartPoint(const RawFileIndex& files,
                                         const std::vector<std::int32_t>& chainKeys,
                                         const std::string& dataDirectory, std::int64_t timeOfDayMs,
                                         const LogReading& logs = {});

// The same for the first record recorded at or after `recordedMs` (RecordedMs).
std::optional<StartPoint> FindRecordedPoint(const RawFileIndex& files,
                                            const std::vector<std::int32_t>& chainKeys,
                                            const std::string& dataDirectory,
                                            std::int64_t recordedMs, const LogReading& logs = {});

// The recorded moments (RecordedMs) of a chain's first and last record.
struct ChainSpan {
    std::int64_t firstMs = 0;
    std::int64_t lastMs = 0;
};

// Reads the first record of the chain's first file (from its start) and the last of its last
// file (from its end; a log's by reading it through); nothing when either cannot be read or has
// no record.
std::optional<ChainSpan> ReadChainSpan(const RawFileIndex& files,
                                       const std::vector<std::int32_t>& chainKeys,
                                       const std::string& dataDirectory,
                                       const LogReading& logs = {});

}  // namespace sondrel
