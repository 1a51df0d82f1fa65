// The reader of RAW record files, one per playback worker.
//
// A record line holds the date at columns 0-9 (MM/DD/YYYY), the time of day at columns 11-22
// (hh:mm:ss.mmm) and, from column 24 on, the payload that goes to the port unchanged. Nothing is
// validated: the scans assign what they can, and every field they do not reach keeps its value
// from the previous record, also across files (the reader keeps it for the next one).
//
// Calling order per file: Open; only when it gave kOpened, Next until it gives nothing; Close. A
// file still open when the reader is destroyed, or found empty, is released.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/raw_text_stream.h"

namespace sondrel {

// A record's date and time as scanned; every field starts at 0.
struct RecordTime {
    std::int32_t year = 0;
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;
    std::int32_t dayOfYear = 0;  // from year, month and day

    friend bool operator==(const RecordTime&, const RecordTime&) = default;
};

struct RawRecord {
    RecordTime time;
    std::string payload;  // the bytes to send
};

enum class RawFileOpen {
    kOpened,
    kCannotOpen,  // missing, not a regular file, unreadable, or no name
    kEmpty,       // a regular file of size 0
};

// The day of the year: the days before `month` (every fourth year a leap year) plus `day`. A month
// outside 0-12 (a malformed line) counts as month 0, the days before it as none.
std::int32_t DayOfYear(std::int32_t year, std::int32_t month, std::int32_t day);

// Opens the RAW file at `path` for reading (blocking reads) as the reader does: only a regular
// file opens; an existing file of size 0 is kEmpty. `file` and `size` are set when kOpened.
RawFileOpen OpenRawFile(const std::string& path, UniqueFd& file, std::uint64_t& size);

// Scans a record's date and time from the start of its delivered text onto `time` (fields the
// scans do not reach keep their values) and works out the day of the year. True when all four
// fields of the time of day were read.
bool ScanRecordTime(std::string_view text, RecordTime& time);

// One read takes at most this many characters; a longer line continues as a record of its own.
inline constexpr std::size_t kRawPieceLength = 254;

// Opens `path` as a record file (a regular file, read in text mode): kOpened with `file` and
// `size` set, or why not.
RawFileOpen OpenRecordFile(const std::string& path, std::unique_ptr<RawTextStream>& file,
                           std::uint64_t& size);

// The record one piece of a RAW file holds: `time` takes what the stamp's scans reach and keeps
// the rest from the record before.
RawRecord ReadRawPiece(std::string piece, RecordTime& time);

class RawRecordReader {
  public:
    RawRecordReader();
    ~RawRecordReader();
    RawRecordReader(const RawRecordReader&) = delete;
    RawRecordReader& operator=(const RawRecordReader&) = delete;

    // Opens the file at `path` (its full path; empty: kCannotOpen).
    RawFileOpen Open(const std::string& path);
    // The next record, or nothing at the end of the file.
    std::optional<RawRecord> Next();
    void Close();

    // Goes on from byte `offset` of the open file (a line's first byte, as a search found it),
    // the fields a record does not carry taken from `carried`. False on a read error.
    bool SeekTo(std::uint64_t offset, const RecordTime& carried);

    // Where the reader stands in the open file: bytes taken and the file's size (0 and 0 when
    // no file is open).
    std::uint64_t Position() const { return file_ ? file_->Consumed() : 0; }
    std::uint64_t Size() const { return file_ ? size_ : 0; }

  private:
    std::unique_ptr<RawTextStream> file_;
    std::uint64_t size_ = 0;
    RecordTime time_;  // carried over to the next record
};

}  // namespace sondrel
