// What the RAW reader should make of a file and of a record, worked out the plain way, for the
// targets that feed the engine's reading layers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel::fuzz {

// The longest piece the record reader asks the text stream for.
inline constexpr std::size_t kRecordPieceLength = 254;

// The pieces the recorder's text mode delivers from `file`: a CR directly before an LF is
// read as the LF alone, 0x1A ends the file, each piece holds at most `limit` characters and
// ends after an LF, and nothing of a piece from a zero byte on is delivered (the zero byte
// still counts towards the limit).
std::vector<std::string> ReferencePieces(std::string_view file, std::size_t limit);

// The date and time fields of a record, as the reader keeps them from record to record.
struct RecordTime {
    std::int32_t month = 0;
    std::int32_t day = 0;
    std::int32_t year = 0;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;

    friend bool operator==(const RecordTime&, const RecordTime&) = default;
};

// Scans `record` at the reader's columns (date "%2d/%2d/%4d" at 0-9, time "%2d:%2d:%2d.%3d"
// at 11-22) with the engine's ScanFields, updating only the fields it reaches, and checks each
// scan against the C library's sscanf, whose partial assignment ScanFields copies.
void ScanRecordTimeChecked(std::string_view record, RecordTime& time);

// The day of the year as the reader counts it: the days before the month (a month outside
// 1-12 counts as none) plus the day, every fourth year a leap year.
std::int32_t ReferenceDayOfYear(const RecordTime& time);

}  // namespace sondrel::fuzz
