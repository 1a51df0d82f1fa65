/*
 * Reads a log file line by line and hands out records, giving a time to lines that have none. Open
 * reads ahead to find the form and keeps those pieces, which Next takes before reading on. RAW
 * pieces become records directly; lines of other forms go through Take, which passes them to Timed
 * or Untimed and so into `ready_`, the queue Next empties. Lines whose time depends on a later one
 * sit in `waiting_` until Timed, the waiting limit or the end of the file releases them. Open has
 * to succeed before Next gives anything.
 */
#include "engine/log_record_reader.h"

#include <chrono>

#include "engine/nmea/sentence.h"

namespace sondrel {
namespace {

constexpr std::int64_t kDayUs = std::int64_t{86400} * 1000000;
// A time of day must fall back by more than this to count as a new day, so sentences slightly out
// of order do not move the date.
constexpr std::int64_t kHalfDayUs = kDayUs / 2;

bool IsBlank(std::string_view line) {
    return line.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

RecordTime RecordTimeOfUs(std::int64_t unixUs) {
    using namespace std::chrono;
    const sys_time<microseconds> moment{microseconds(unixUs)};
    // Floor, not truncation, so that times before 1970 land on their own day: -1 us is 1969-12-31
    // 23:59:59.999, not a negative clock on 1970-01-01.
    const sys_days day = floor<days>(moment);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<milliseconds>(moment - day)};
    RecordTime time;
    time.year = static_cast<int>(date.year());
    time.month = static_cast<std::int32_t>(static_cast<unsigned>(date.month()));
    time.day = static_cast<std::int32_t>(static_cast<unsigned>(date.day()));
    time.hour = static_cast<std::int32_t>(clock.hours().count());
    time.minute = static_cast<std::int32_t>(clock.minutes().count());
    time.second = static_cast<std::int32_t>(clock.seconds().count());
    time.millisecond = static_cast<std::int32_t>(clock.subseconds().count());
    time.dayOfYear = DayOfYear(time.year, time.month, time.day);
    return time;
}

LogRecordReader::LogRecordReader(std::optional<LogForm> form, LogReading reading)
    : forced_(form), reading_(reading) {}
LogRecordReader::~LogRecordReader() = default;

RawFileOpen LogRecordReader::Open(const std::string& path) {
    // Clears what the last file left behind, its counts included, so Counts must be read before
    // the next Open.
    Close();
    const RawFileOpen opened = OpenRecordFile(path, file_, size_);
    if (opened != RawFileOpen::kOpened) return opened;

    // The first lines, kept as the pieces a RAW file's records are, tell the form.
    std::vector<std::string> lines;
    std::size_t nonBlank = 0;
    std::string piece;
    std::string line;
    while (nonBlank < kFormSampleLines && file_->ReadPiece(kRawPieceLength, piece)) {
        // Each piece is kept with the byte position after it, so that Position and SeekTo can work
        // as if nothing had been read ahead.
        earlyPieces_.emplace_back(piece, file_->Consumed());
        line += piece;
        // A piece without a line end is part of a longer line, so joining goes on. An empty piece
        // ends its line, as in NextLine.
        if (!piece.empty() && piece.back() != '\n') continue;
        if (!IsBlank(line)) ++nonBlank;
        lines.push_back(std::move(line));
        line.clear();
    }
    if (!line.empty()) lines.push_back(std::move(line));
    form_ = forced_ ? *forced_ : DetectLogForm(lines);
    return RawFileOpen::kOpened;
}

bool LogRecordReader::SeekTo(std::uint64_t offset, const RecordTime& carried) {
    if (!file_ || form_ != LogForm::kRaw) return false;
    rawTime_ = carried;
    // Within the lines read ahead for the form (the stream may have reached the end of a small
    // file there): the pieces before the offset are passed over.
    if (!earlyPieces_.empty() && offset < earlyPieces_.back().second) {
        // With pieces ending at 40, 95 and 130 and offset 95, two are dropped and `start` lands on
        // 95: true. Offset 60 also drops two, but 95 is not 60: false. The deque cannot run empty,
        // since the offset lies before the end of its last piece.
        std::uint64_t start = position_;
        while (start < offset) {
            start = earlyPieces_.front().second;
            earlyPieces_.pop_front();
        }
        position_ = start;
        return start == offset;
    }
    earlyPieces_.clear();
    if (!file_->Seek(offset)) return false;
    position_ = offset;
    return true;
}

void LogRecordReader::Close() {
    file_.reset();
    size_ = 0;
    position_ = 0;
    form_ = LogForm::kRaw;
    counts_ = {};
    earlyPieces_.clear();
    ended_ = false;
    ready_.clear();
    waiting_.clear();
    lastUs_.reset();
    lastTalker_.clear();
    burst_ = false;
    dateSearched_ = false;
    early_.clear();
    day_ = 0;
    lastTimeOfDay_.reset();
    // A RAW file's carried fields stay for the next file, as RawRecordReader keeps them.
}

bool LogRecordReader::NextPiece(std::string& piece) {
    if (!earlyPieces_.empty()) {
        piece = std::move(earlyPieces_.front().first);
        position_ = earlyPieces_.front().second;
        earlyPieces_.pop_front();
        return true;
    }
    if (!file_ || !file_->ReadPiece(kRawPieceLength, piece)) return false;
    position_ = file_->Consumed();
    return true;
}

bool LogRecordReader::NextLine(std::string& line) {
    line.clear();
    std::string piece;
    while (NextPiece(piece)) {
        line += piece;
        // An empty piece began with a zero byte and was read on to its line's end.
        if (piece.empty() || piece.back() == '\n') return true;
    }
    // The last line of a file may lack a line end and still counts.
    return !line.empty();
}

std::optional<RawRecord> LogRecordReader::Next() {
    if (!file_) return std::nullopt;
    if (form_ == LogForm::kRaw) {
        std::string piece;
        if (!NextPiece(piece)) return std::nullopt;
        ++counts_.lines;
        return ReadRawPiece(std::move(piece), rawTime_);
    }
    std::string line;
    // One line may release many records or none, so lines are taken until something is ready or
    // the file ends.
    while (ready_.empty() && !ended_) {
        if (NextLine(line)) {
            ++counts_.lines;
            Take(std::move(line));
            continue;
        }
        ended_ = true;
        // A file that ended before a date was found still has its lines in `early_`. They must go
        // through before GiveWaiting, because they can add to `waiting_`.
        if (form_ == LogForm::kNmea && !dateSearched_) FindFirstDate();
        GiveWaiting(std::nullopt);
    }
    if (ready_.empty()) return std::nullopt;
    RawRecord record = std::move(ready_.front());
    ready_.pop_front();
    return record;
}

void LogRecordReader::Take(std::string line) {
    // Next counts the line before calling Take, so numbers start at 1.
    const std::uint64_t number = counts_.lines;
    switch (form_) {
        case LogForm::kRaw:
            break;
        case LogForm::kStamped:
            if (const auto stamped = ReadStampedLine(line, reading_.stampZoneUs)) {
                Timed(stamped->unixUs, std::string(stamped->payload));
            } else {
                NotOfForm(number);
                Untimed(std::move(line), number, false);
            }
            break;
        case LogForm::kTagged:
            if (const auto us = TagBlockTimeUs(line)) {
                Timed(*us, std::move(line));
            } else {
                // A sentence of a tag group after its first carries no "c:" of its own.
                if (!nmea::ReadSentence(WithoutTagBlock(line))) NotOfForm(number);
                Untimed(std::move(line), number, false);
            }
            break;
        case LogForm::kNmea: {
            auto clock = ReadSentenceClock(line);
            if (!dateSearched_) {
                early_.push_back({std::move(line), std::move(clock), number});
                if (early_.back().clock && early_.back().clock->dayNumber) FindFirstDate();
                // FindFirstDate empties `early_`, so when the line above has called it this test
                // fails and it does not run twice.
                if (early_.size() >= kDateSearchLines) FindFirstDate();
                break;
            }
            TakeSentence(std::move(line), std::move(clock), number);
            break;
        }
    }
}

void LogRecordReader::FindFirstDate() {
    dateSearched_ = true;
    // The day of the first line is the first date less the midnights crossed on the way to it.
    std::int64_t crossed = 0;
    std::optional<std::int64_t> previous;
    std::optional<std::int64_t> firstDay;
    for (const Early& early : early_) {
        if (!early.clock || !early.clock->timeOfDayUs) continue;
        const std::int64_t timeOfDay = *early.clock->timeOfDayUs;
        // Say 23:59:50, 00:00:10, then an RMC at 00:00:20 dated day 20468. One midnight is
        // crossed, so the first line is on day 20467, and TakeSentence, counting again below,
        // reaches 20468 by itself.
        if (previous && timeOfDay + kHalfDayUs < *previous) ++crossed;
        if (early.clock->dayNumber) {
            firstDay = *early.clock->dayNumber - crossed;
            break;
        }
        previous = timeOfDay;
    }
    counts_.undated = !firstDay;
    day_ = firstDay.value_or(0);
    std::vector<Early> early = std::move(early_);
    early_.clear();
    for (Early& line : early)
        TakeSentence(std::move(line.line), std::move(line.clock), line.number);
}

void LogRecordReader::TakeSentence(std::string line, std::optional<SentenceClock> clock,
                                   std::uint64_t number) {
    if (!clock) {
        NotOfForm(number);
        burst_ = false;
        Untimed(std::move(line), number, true);
        return;
    }
    if (clock->timeOfDayUs) {
        const std::int64_t timeOfDay = *clock->timeOfDayUs;
        if (clock->dayNumber) {
            // A date in the sentence wins over the midnight count, so a crossing is not added on
            // top of it.
            day_ = *clock->dayNumber;
        } else if (lastTimeOfDay_ && timeOfDay + kHalfDayUs < *lastTimeOfDay_) {
            ++day_;
        }
        lastTimeOfDay_ = timeOfDay;
        Timed(day_ * kDayUs + timeOfDay, std::move(line));
        lastTalker_ = clock->talker;
        burst_ = true;
        return;
    }
    // Once a line waits, later lines of the same talker wait too, or they would overtake it. After
    // RMC, GSV, VDM, GSV with one GPS talker, the first GSV leaves with the RMC; the VDM and the
    // second GSV are spread.
    const bool inBurst = burst_ && waiting_.empty() && !clock->ais && clock->talker == lastTalker_;
    if (!inBurst) burst_ = false;
    Untimed(std::move(line), number, !inBurst);
}

void LogRecordReader::Timed(std::int64_t us, std::string payload) {
    // Must run before `lastUs_` changes, as it spreads the waiting lines from the old time to this
    // one, and before the push, so that they leave ahead of this record.
    GiveWaiting(us);
    ready_.push_back({RecordTimeOfUs(us), std::move(payload)});
    lastUs_ = us;
}

void LogRecordReader::Untimed(std::string payload, std::uint64_t number, bool wait) {
    GivenTime(number);
    // A line that need not wait leaves with the last time if there is one; before the first time
    // it waits regardless. A full `waiting_` is released the same way, which bounds its memory.
    if ((!wait && lastUs_) || (wait && lastUs_ && waiting_.size() >= kLongestWait)) {
        GiveWaiting(lastUs_);
        ready_.push_back({RecordTimeOfUs(*lastUs_), std::move(payload)});
        return;
    }
    waiting_.push_back({std::move(payload), number});
    // No time has been met after this many lines, so they leave at 1970-01-01 rather than pile up
    // further.
    if (waiting_.size() >= kLongestWait && !lastUs_) {
        counts_.noTime += waiting_.size();
        for (Waiting& line : waiting_)
            ready_.push_back({RecordTimeOfUs(0), std::move(line.payload)});
        waiting_.clear();
    }
}

void LogRecordReader::GiveWaiting(std::optional<std::int64_t> until) {
    if (waiting_.empty()) return;
    const auto count = static_cast<std::int64_t>(waiting_.size());
    std::int64_t index = 0;
    for (Waiting& line : waiting_) {
        ++index;
        std::int64_t us = 0;
        if (lastUs_ && until && *until > *lastUs_) {
            // In two parts, so that a long gap times many lines cannot overflow.
            const std::int64_t gap = *until - *lastUs_;
            // Three lines between 100 and 110: gap / 4 is 2 and gap % 4 is 2, which gives 102, 105
            // and 107, the same as 10 * index / 4 rounded down.
            us = *lastUs_ + gap / (count + 1) * index + gap % (count + 1) * index / (count + 1);
        } else if (lastUs_) {
            us = *lastUs_;
        } else if (until) {
            us = *until;
        } else {
            ++counts_.noTime;
        }
        ready_.push_back({RecordTimeOfUs(us), std::move(line.payload)});
    }
    waiting_.clear();
}

void LogRecordReader::NotOfForm(std::uint64_t number) {
    if (counts_.notOfForm++ == 0) counts_.firstNotOfForm = number;
}

void LogRecordReader::GivenTime(std::uint64_t number) {
    if (counts_.givenTime++ == 0) counts_.firstGivenTime = number;
}

}  // namespace sondrel
