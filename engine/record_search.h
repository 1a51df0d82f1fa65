// Finding records in a RAW file by a few small reads, whatever the file's size.
//
// A record the search can place is a line whose time of day scans whole (columns 11-22); lines
// whose time does not scan (blank lines, a payload cut short by a zero byte, the continuation
// of a line longer than a read) are passed over, as they carry the time of the line before them
// when they are played. A record's date fields that do not scan keep the values of the file's
// first such record, so a file whose dates never scan is placed by its times of day.
//
// The first record is the first such line from the start; the last is found by reading
// backwards from the end of the file. A record at or after a recorded moment is found by
// bisection on byte offsets: each probe reads from a byte offset on to the next line start and
// takes the first record from there. Records are written in time order; every probe checks that
// its record lies between the two records that bound the search, and a file where one does not
// (its times go backwards: a clock set back, a midnight crossed without dates) is searched once
// from its start instead, record by record, as the reader plays it. The text mode's rules hold
// as the reader keeps them: a CR before an LF is no part of the line, a zero byte ends what a
// record carries, and a 0x1A ends the file (one in the last 64 KiB is always seen; one further
// in is seen when a probe meets it, and the file is then searched from its start).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "engine/raw_record_reader.h"
#include "platform/unique_fd.h"

namespace sondrel {

// A record the search found: where its line begins in the file, and its date and time.
struct FoundRecord {
    std::uint64_t offset = 0;
    RecordTime time;
};

class RawFileSearch {
  public:
    // Opens the file at `path` as the reader does (only a regular file; size 0: kEmpty).
    RawFileOpen Open(const std::string& path);

    // The file's first and last record; nothing when it has none.
    std::optional<FoundRecord> First();
    std::optional<FoundRecord> Last();

    // The first record recorded at or after `recordedMs` (RecordedMs); nothing when none is.
    std::optional<FoundRecord> AtOrAfter(std::int64_t recordedMs);

    // The first record whose time of day is at or after `timeOfDayMs` (a file that spans days
    // is matched on each of its dates in turn); nothing when none is.
    std::optional<FoundRecord> AtOrAfterTimeOfDay(std::int64_t timeOfDayMs);

    // Whether the last search had to go through the file record by record (its times were
    // found to go backwards).
    bool SearchedInOrder() const { return searchedInOrder_; }

    // The open file's size in bytes.
    std::uint64_t Size() const { return size_; }

  private:
    struct Probe {
        FoundRecord record;
        std::int64_t ms = 0;     // RecordedMs of record.time
        std::uint64_t next = 0;  // the next line's first byte
    };
    // The first record whose line begins at or after `from` and before `before`.
    std::optional<Probe> ProbeFrom(std::uint64_t from, std::uint64_t before);
    // The record on the line that begins at `offset`, its unscanned fields from `base`; nothing
    // when its time does not scan.
    std::optional<FoundRecord> RecordAt(std::uint64_t offset, const RecordTime& base);
    // Where the line that holds byte `offset` ends (after its LF), or where the file does.
    std::uint64_t LineEnd(std::uint64_t offset);
    // The logical end of the file: its size, or a 0x1A in its last 64 KiB.
    std::uint64_t End();
    std::optional<Probe> FirstProbe();  // sets base_
    std::optional<Probe> LastProbe();
    // Bisection for the first record at or after `ms`, between `low` (before it) and `high` (at
    // or after it); nothing when the probes find the file out of order.
    std::optional<Probe> Bisect(Probe low, Probe high, std::int64_t ms);
    // The record-by-record search from the start: the first record for which `reached` holds.
    template <typename Reached>
    std::optional<FoundRecord> InOrder(const Reached& reached);
    std::size_t ReadAt(std::uint64_t offset, char* into, std::size_t size);

    UniqueFd file_;
    std::string path_;
    std::uint64_t size_ = 0;
    std::optional<std::uint64_t> end_;  // End(), once worked out
    RecordTime base_;                   // what a record's unscanned fields are taken from
    bool outOfOrder_ = false;           // a probe found the file out of time order
    bool searchedInOrder_ = false;
};

}  // namespace sondrel
