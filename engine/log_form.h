// The forms of a recorded log, and what one line of each form says about its time.
//
// A log is one of:
//   - RAW: "MM/DD/YYYY HH:MM:SS.mmm " before every line (engine/raw_record_reader.h);
//   - stamped: an ISO 8601 date and time ("2026-01-15T08:00:00.123456Z", "T" or one blank
//     between date and time, a fraction of up to nine digits, then "Z", an offset "+hh:mm",
//     "+hhmm" or "+hh", or nothing: then the zone the reader is told (LogReading), UTC unless
//     told) or a Unix time in seconds ("1768464000.123", UTC by definition), then one blank,
//     then the payload;
//   - tagged: NMEA 4.10 tag blocks ("\s:RX1,c:1639526400*5B\!AIVDM,...") whose "c:" field is the
//     Unix time of reception. A value of twelve digits or more is in milliseconds (as seconds it
//     would lie past the year 5000), a shorter one in seconds, a fraction allowed; a value of
//     more than fourteen digits is no time;
//   - plain NMEA 0183: sentences alone, the times taken from the sentences themselves.
// The form of a file is found from its first lines, never from its name (DetectLogForm).
//
// Times are microseconds since 1970-01-01 00:00 UTC.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel {

enum class LogForm { kRaw, kStamped, kTagged, kNmea };

// "raw", "stamped", "tagged", "nmea".
std::string_view LogFormName(LogForm form);
std::optional<LogForm> LogFormNamed(std::string_view name);

// How many of a file's first non-blank lines the detection looks at.
inline constexpr std::size_t kFormSampleLines = 16;

// The form `line` (its line end kept or not) has, or none when it has no form of its own.
std::optional<LogForm> LineForm(std::string_view line);

// The form most of `firstLines` have (blank lines left out, at most kFormSampleLines looked at);
// a tie goes to the form listed first above. Lines of no form at all are RAW, whose reader takes
// anything, so a file that is none of the log forms plays as it always did.
LogForm DetectLogForm(const std::vector<std::string>& firstLines);

// How a run or an import reads its logs beyond what their lines say.
struct LogReading {
    // ISO 8601 stamps that carry no zone of their own ("2026-01-15T10:00:00") were written by a
    // clock this far east of UTC (+02:00: 7,200,000,000 us), as if they carried it. Stamps with
    // "Z" or an offset, Unix times, "c:" times and plain NMEA times (UTC by the standard) are
    // what they say.
    std::int64_t stampZoneUs = 0;

    friend bool operator==(const LogReading&, const LogReading&) = default;
};

// The offset east of UTC of a zone written as a stamp carries it: "Z", "+hh", "+hhmm" or
// "+hh:mm" (or "-" for west; hours to 23, minutes to 59), the whole of `text`; none for
// anything else (a zone's name, "+2", "+02:").
std::optional<std::int64_t> ZoneOffsetUs(std::string_view text);

// A line that begins with a time: the moment and the payload after the one blank.
struct StampedLine {
    std::int64_t unixUs = 0;
    std::string_view payload;
};

// An ISO 8601 or Unix-time stamp, one blank, then a payload of at least one character; an ISO
// stamp without a zone was written `unzonedOffsetUs` east of UTC (LogReading::stampZoneUs).
std::optional<StampedLine> ReadStampedLine(std::string_view line, std::int64_t unzonedOffsetUs = 0);

// The "c:" time of a line that begins with a tag block; none when the line has no tag block
// ("\...\", a block of printable characters) or its block no "c:" field (or one that is no
// number).
std::optional<std::int64_t> TagBlockTimeUs(std::string_view line);

// The line less the tag block it begins with (the line itself when it has none).
std::string_view WithoutTagBlock(std::string_view line);

// What a plain NMEA sentence tells about its time and its source.
struct SentenceClock {
    std::string talker;  // "GP", "II", "P" + maker ("PGRM"), "AIS" for AIVDM/AIVDO
    bool ais = false;
    std::optional<std::int64_t> timeOfDayUs;  // RMC, GGA, GLL, GNS, ZDA, GBS, GST
    std::optional<std::int64_t> dayNumber;    // days since 1970-01-01, from RMC and ZDA
};

// The clock of the sentence `line` holds, or none when it holds none (engine/nmea/sentence.h).
std::optional<SentenceClock> ReadSentenceClock(std::string_view line);

// The category a set of sentences makes: their talkers (AIS for AIVDM/AIVDO) in the order first
// met, joined by "+" ("GP", "GP+AIS"); empty for none.
std::string CategoryOfTalkers(const std::vector<std::string>& talkers);

}  // namespace sondrel
