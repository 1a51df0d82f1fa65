// The files one feed plays, in order, and where its first pass begins.
//
// A chain starts at a file index key and goes on through the following keys while their names
// begin with the start file's chain prefix (byte for byte, letter case significant); after its
// last file it starts again at the start key. A start time moves the beginning of the first pass
// only (engine/start_point.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/log_form.h"
#include "engine/raw_file_index.h"
#include "engine/raw_record_reader.h"

namespace sondrel {

struct FeedChain {
    std::string category;            // the start file's chain prefix
    std::vector<std::int32_t> keys;  // in playing order, the start key first
};

// The chain that begins at `startKey`.
FeedChain ChainFrom(const RawFileIndex& files, std::int32_t startKey);

// The name `files` gives `key` now; empty when it has none.
std::string FileNameAt(const RawFileIndex& files, std::int32_t key);

struct ChainStart {
    std::size_t link = 0;        // the place in the chain's keys of the file to begin with
    std::uint64_t offset = 0;    // where in that file the record begun with starts
    RecordTime time;             // that record's date and time (the fields it does not carry)
    std::uint64_t fileSize = 0;  // of that file
    // The recorded moment (RecordedMs) of the record begun with, when it was found at the time
    // asked for; none: the chain begins at its start, or at a file it cannot play.
    std::optional<std::int64_t> foundMs;
    // The search met a file that is empty or cannot be opened before it found a record: the
    // chain begins at that file, which tells its own problem when it is played.
    bool fileProblem = false;
    // The file is a log of another tool: the records before the one begun with, read past
    // (`offset` then only shows the place).
    std::optional<std::uint64_t> recordIndex;
};

// Where the first pass of `chain` begins: at the first record at or after `startAtMs` (a time
// of day in milliseconds, the files read from `dataDirectory`) when one is given and found, else
// at the chain's first record. Logs are read as `logs` says, as the worker reads them.
ChainStart FirstPassStart(const RawFileIndex& files, const FeedChain& chain,
                          const std::string& dataDirectory, std::optional<std::int64_t> startAtMs,
                          const LogReading& logs = {});

// Where the chain goes on after a seek to the recorded moment `recordedMs` (RecordedMs): at its
// first record at or after it, else at its first record.
ChainStart SoughtStart(const RawFileIndex& files, const FeedChain& chain,
                       const std::string& dataDirectory, std::int64_t recordedMs,
                       const LogReading& logs = {});

}  // namespace sondrel
