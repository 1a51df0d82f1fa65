// sondrel-import's work: a log of another tool (engine/log_form.h) written as RAW recordings.
//
// Each line goes to the RAW file of its category: the talker of its sentence ("GP", "HE",
// "PGRM"), AIS for AIVDM and AIVDO; a line that holds no sentence goes with the line before it
// (the first category for those at the start, "LOG" when the log holds no sentence at all).
// Each file is "<category>_<YYYYMMDD>.raw", dated by the log's first record, so that the
// categories of one log share a time stamp in the dialog. A record is the time the log reader
// gave the line (UTC, to the millisecond) and the line as that reader reads it (text mode: a CR
// before the LF is dropped, as when the log or the RAW file plays), with an LF added when the
// line has none.
//
// No file is ever overwritten: the records are written to hidden files in the directory first,
// then linked to their names, and an existing name refuses the whole log (nothing of it stays).
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/log_form.h"
#include "engine/log_record_reader.h"
#include "platform/outcome.h"

namespace sondrel::import {

struct WrittenFile {
    std::string path;
    std::uint64_t records = 0;
};

struct Imported {
    LogForm form = LogForm::kNmea;
    std::vector<WrittenFile> files;
    LogLineCounts counts;
    // Lines longer than one RAW record holds: they play from the RAW file in pieces.
    std::uint64_t tooLong = 0;
    std::uint64_t firstTooLong = 0;
};

// Told the bytes read so far and the file's size, now and then.
using Progress = std::function<void(std::uint64_t read, std::uint64_t size)>;

// Writes the log at `path` into `directory` (ending with "/"); `form`: the form it must have
// (none: its own); `reading`: what its lines do not say (the zone of stamps without one). Refused,
// with a reason naming the file at fault: a path that is no regular file, an empty or binary file,
// a RAW recording (it needs no import), a form other than the one asked for, an existing output.
Outcome<Imported> ImportLog(const std::string& path, const std::string& directory,
                            std::optional<LogForm> form, const LogReading& reading = {},
                            const Progress& progress = {});

// The lines that tell what an import found beyond its files, each naming the log (and the
// first line at fault): lines not of the form, lines given a time, lines with none, no date.
std::vector<std::string> ImportNotes(const std::string& path, const Imported& imported);

}  // namespace sondrel::import
