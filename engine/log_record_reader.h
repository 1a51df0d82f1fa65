// The reader of recorded logs, one per playback worker: RAW files and the logs other tools write
// (engine/log_form.h), each line given to the worker as a record of its time and payload.
//
// It has the RAW reader's habits: text mode (engine/raw_text_stream.h), nothing read twice, and
// RAW files read exactly as RawRecordReader reads them. The form is found from the file's first
// lines unless one is given. Times are UTC (an ISO stamp without a zone is read in the zone the
// reader is told, LogReading).
//
// What each log form's records carry:
//   - stamped: the stamp's time, the payload after the blank;
//   - tagged: the "c:" time, the whole line as recorded, tag block included;
//   - plain NMEA: the time of day of RMC, GGA, GLL, GNS, ZDA, GBS and GST sentences, on the date
//     of the latest RMC or ZDA date; the whole line as recorded.
// A line with no time of its own (no stamp, no "c:", no time field) is given one:
//   - stamped and tagged logs: the time of the line before it;
//   - plain NMEA: a sentence from the talker of the timed sentence before it, following that
//     sentence directly or through such sentences only (the talker's burst after its fix), leaves
//     with it. Any other line without a time (AIS, another talker, whatever follows one of those
//     up to the next timed sentence) is spread evenly between the timed sentences around it: the
//     k such lines between times t0 and t1 get t0 + (t1 - t0) * i / (k + 1), i = 1..k.
//   - lines before the first timed line take its time; lines after the last, the last one's.
// When a time goes back, later lines keep their own times (they leave at once): nothing is
// reordered.
//
// Plain NMEA's date: the date of the latest RMC or ZDA sentence that has one. Until the first
// such sentence (looked for in the first kDateSearchLines lines) the date is the one that first
// date implies, counting back the midnights crossed before it. A time of day more than 12 hours
// earlier than the one before has crossed midnight (the day goes on by one) unless a date says
// otherwise. A log with no date at all is dated 1970-01-01 and its midnights counted the same way.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/log_form.h"
#include "engine/raw_record_reader.h"
#include "engine/raw_text_stream.h"

namespace sondrel {

// How many lines of a plain NMEA log are looked through for its first date before its records
// leave, and the most lines that wait for a later time before they are given the time before.
inline constexpr std::size_t kDateSearchLines = 4096;
inline constexpr std::size_t kLongestWait = 100000;

// What a log's reading found, for whoever reports on it.
struct LogLineCounts {
    std::uint64_t lines = 0;
    // Lines that are not of the file's form; the first one's number (from 1), 0 for none.
    std::uint64_t notOfForm = 0;
    std::uint64_t firstNotOfForm = 0;
    // Lines with no time of their own, given one by the rules above; the first one's number.
    std::uint64_t givenTime = 0;
    std::uint64_t firstGivenTime = 0;
    // Lines of a log with no time anywhere (or that waited longest with none before): they
    // carry 1970-01-01 00:00:00.
    std::uint64_t noTime = 0;
    bool undated = false;  // a plain NMEA log without any date: dated 1970-01-01
};

// The RecordTime (millisecond resolution, UTC calendar) of a time in microseconds since 1970.
RecordTime RecordTimeOfUs(std::int64_t unixUs);

class LogRecordReader {
  public:
    // `form`: how every file is read; none: each file's own, from its first lines. `reading`:
    // what the lines do not say (the zone of stamps without one).
    explicit LogRecordReader(std::optional<LogForm> form = std::nullopt, LogReading reading = {});
    ~LogRecordReader();
    LogRecordReader(const LogRecordReader&) = delete;
    LogRecordReader& operator=(const LogRecordReader&) = delete;

    // As RawRecordReader::Open.
    RawFileOpen Open(const std::string& path);
    std::optional<RawRecord> Next();
    void Close();

    // A RAW file only: goes on from byte `offset` (a line's first byte, as RawFileSearch found
    // it), the fields a record does not carry taken from `carried`. False on a read error or
    // when the open file is of a log form, whose records depend on the lines before them (the
    // worker reads such a file forward to the record found instead).
    bool SeekTo(std::uint64_t offset, const RecordTime& carried);

    // The bytes of the pieces handed on so far (those read ahead to find the form not counted);
    // for a log form, of the lines read, some of which may wait for a later time.
    std::uint64_t Position() const { return file_ ? position_ : 0; }
    std::uint64_t Size() const { return file_ ? size_ : 0; }

    // The open file's form, and what its reading found so far.
    LogForm Form() const { return form_; }
    const LogLineCounts& Counts() const { return counts_; }

  private:
    struct Waiting {
        std::string payload;
        std::uint64_t line = 0;
    };
    struct Early {
        std::string line;
        std::optional<SentenceClock> clock;
        std::uint64_t number = 0;
    };

    bool NextPiece(std::string& piece);
    bool NextLine(std::string& line);
    void Take(std::string line);
    void TakeSentence(std::string line, std::optional<SentenceClock> clock, std::uint64_t number);
    void FindFirstDate();
    void Timed(std::int64_t us, std::string payload);
    void Untimed(std::string payload, std::uint64_t number, bool wait);
    void GiveWaiting(std::optional<std::int64_t> until);
    void NotOfForm(std::uint64_t number);
    void GivenTime(std::uint64_t number);

    std::optional<LogForm> forced_;
    LogReading reading_;
    std::unique_ptr<RawTextStream> file_;
    std::uint64_t size_ = 0;
    LogForm form_ = LogForm::kRaw;
    LogLineCounts counts_;
    // Read to find the form, not yet taken, each with the bytes consumed after it.
    std::deque<std::pair<std::string, std::uint64_t>> earlyPieces_;
    std::uint64_t position_ = 0;
    RecordTime rawTime_;  // a RAW file's fields carried over
    bool ended_ = false;

    std::deque<RawRecord> ready_;
    std::deque<Waiting> waiting_;  // lines that wait for the next time
    std::optional<std::int64_t> lastUs_;
    // Plain NMEA: the talker of the last timed sentence, whether its burst still goes on, the
    // day and the time of day the next sentence is read against.
    std::string lastTalker_;
    bool burst_ = false;
    bool dateSearched_ = false;
    std::vector<Early> early_;
    std::int64_t day_ = 0;
    std::optional<std::int64_t> lastTimeOfDay_;
};

}  // namespace sondrel
