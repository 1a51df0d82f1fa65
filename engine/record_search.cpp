#include "engine/record_search.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "engine/start_point.h"

namespace sondrel {
namespace {

constexpr char kEndOfFileMark = 0x1A;
// A line's date and time stand in its first 23 characters; a read of this many bytes holds them
// (and a CR before them that the text mode drops).
constexpr std::size_t kHeadBytes = 64;
// Reads while looking for a line's end, and the tail read for the end-of-file mark.
constexpr std::size_t kChunk = 4096;
constexpr std::size_t kTail = 64 * 1024;
// A file that spans more dates than this is matched on a time of day record by record.
constexpr int kMaxDates = 1000;

}  // namespace

RawFileOpen RawFileSearch::Open(const std::string& path) {
    file_.Reset();
    path_ = path;
    size_ = 0;
    end_.reset();
    base_ = RecordTime{};
    outOfOrder_ = false;
    searchedInOrder_ = false;
    return OpenRawFile(path, file_, size_);
}

std::size_t RawFileSearch::ReadAt(std::uint64_t offset, char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n =
            ::pread(file_.Get(), into + done, size - done, static_cast<off_t>(offset + done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

std::uint64_t RawFileSearch::End() {
    if (end_) return *end_;
    const std::uint64_t start = size_ > kTail ? size_ - kTail : 0;
    std::string tail(static_cast<std::size_t>(size_ - start), '\0');
    tail.resize(ReadAt(start, tail.data(), tail.size()));
    const auto mark = tail.find(kEndOfFileMark);
    end_ = mark == std::string::npos ? start + tail.size() : start + mark;
    return *end_;
}

std::uint64_t RawFileSearch::LineEnd(std::uint64_t offset) {
    const std::uint64_t end = End();
    std::string chunk;
    while (offset < end) {
        chunk.resize(static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, end - offset)));
        chunk.resize(ReadAt(offset, chunk.data(), chunk.size()));
        if (chunk.empty()) return end;
        const auto stop = chunk.find_first_of(std::string_view("\n\x1A", 2));
        if (stop != std::string::npos) {
            if (chunk[stop] == '\n') return offset + stop + 1;
            outOfOrder_ = true;  // a mark further in than the tail read: the file ends earlier
            return offset + stop;
        }
        offset += chunk.size();
    }
    return end;
}

std::optional<FoundRecord> RawFileSearch::RecordAt(std::uint64_t offset, const RecordTime& base) {
    const std::uint64_t end = End();
    if (offset >= end) return std::nullopt;
    char head[kHeadBytes];
    const std::size_t got = ReadAt(
        offset, head, static_cast<std::size_t>(std::min<std::uint64_t>(kHeadBytes, end - offset)));
    // The text the reader delivers from the line's start: a CR before an LF dropped, a zero
    // byte ending what the record carries, a 0x1A ending the file.
    std::string text;
    for (std::size_t i = 0; i < got; ++i) {
        const char c = head[i];
        if (c == kEndOfFileMark) {
            outOfOrder_ = true;
            break;
        }
        if (c == '\0') break;
        if (c == '\r' && i + 1 < got && head[i + 1] == '\n') continue;
        text.push_back(c);
        if (c == '\n') break;
    }
    FoundRecord found{offset, base};
    if (!ScanRecordTime(text, found.time)) return std::nullopt;
    return found;
}

std::optional<RawFileSearch::Probe> RawFileSearch::ProbeFrom(std::uint64_t from,
                                                             std::uint64_t before) {
    // A line begins at the file's start or after an LF.
    std::uint64_t line = from == 0 ? 0 : LineEnd(from - 1);
    const std::uint64_t limit = std::min(before, End());
    while (line < limit && !outOfOrder_) {
        const auto record = RecordAt(line, base_);
        const std::uint64_t next = LineEnd(line);
        if (record) return Probe{*record, RecordedMs(record->time), next};
        line = next;
    }
    return std::nullopt;
}

std::optional<RawFileSearch::Probe> RawFileSearch::FirstProbe() {
    // The file's first record gives the fields the later ones may not carry.
    for (std::uint64_t line = 0; line < End() && !outOfOrder_;) {
        const std::uint64_t next = LineEnd(line);
        if (const auto record = RecordAt(line, RecordTime{})) {
            base_ = record->time;
            return Probe{*record, RecordedMs(record->time), next};
        }
        line = next;
    }
    return std::nullopt;
}

std::optional<RawFileSearch::Probe> RawFileSearch::LastProbe() {
    const std::uint64_t end = End();
    // Line starts from the end backwards: after each LF, and the file's start.
    std::string chunk;
    for (std::uint64_t pos = end; pos > 0;) {
        const std::uint64_t start = pos > kChunk ? pos - kChunk : 0;
        chunk.resize(static_cast<std::size_t>(pos - start));
        chunk.resize(ReadAt(start, chunk.data(), chunk.size()));
        for (std::size_t i = chunk.size(); i-- > 0;) {
            if (chunk[i] != '\n' || start + i + 1 >= end) continue;
            if (const auto record = RecordAt(start + i + 1, base_)) {
                return Probe{*record, RecordedMs(record->time), end};
            }
        }
        pos = start;
    }
    if (const auto record = RecordAt(0, base_))
        return Probe{*record, RecordedMs(record->time), end};
    return std::nullopt;
}

std::optional<FoundRecord> RawFileSearch::First() {
    const auto first = FirstProbe();
    if (!first) return std::nullopt;
    return first->record;
}

std::optional<FoundRecord> RawFileSearch::Last() {
    if (!FirstProbe()) return std::nullopt;
    const auto last = LastProbe();
    if (!last) return std::nullopt;
    return last->record;
}

std::optional<RawFileSearch::Probe> RawFileSearch::Bisect(Probe low, Probe high, std::int64_t ms) {
    // low.ms < ms <= high.ms; the answer is the first record after `low` at or after `ms`,
    // `high` or one before it.
    std::uint64_t bound = high.record.offset;
    while (low.next < bound) {
        const std::uint64_t mid =
            std::max(low.next, low.record.offset + (bound - low.record.offset) / 2);
        const auto probe = ProbeFrom(mid, bound);
        if (outOfOrder_) return std::nullopt;
        if (!probe) {
            bound = mid;
            continue;
        }
        if (probe->ms < low.ms || probe->ms > high.ms) {
            outOfOrder_ = true;
            return std::nullopt;
        }
        if (probe->ms >= ms) {
            high = *probe;
            bound = probe->record.offset;
        } else {
            low = *probe;
        }
    }
    return high;
}

template <typename Reached>
std::optional<FoundRecord> RawFileSearch::InOrder(const Reached& reached) {
    searchedInOrder_ = true;
    RawRecordReader reader;
    if (reader.Open(path_) != RawFileOpen::kOpened) return std::nullopt;
    for (;;) {
        const std::uint64_t offset = reader.Position();
        const auto record = reader.Next();
        if (!record) return std::nullopt;
        if (reached(record->time)) return FoundRecord{offset, record->time};
    }
}

std::optional<FoundRecord> RawFileSearch::AtOrAfter(std::int64_t recordedMs) {
    searchedInOrder_ = false;
    const auto reached = [&](const RecordTime& time) { return RecordedMs(time) >= recordedMs; };
    const auto first = FirstProbe();
    if (outOfOrder_) return InOrder(reached);
    if (!first) return std::nullopt;
    if (first->ms >= recordedMs) return first->record;
    const auto last = LastProbe();
    if (!last) return std::nullopt;
    if (last->ms < first->ms || outOfOrder_) return InOrder(reached);
    if (last->ms < recordedMs) return std::nullopt;
    const auto found = Bisect(*first, *last, recordedMs);
    if (!found) return InOrder(reached);
    return found->record;
}

std::optional<FoundRecord> RawFileSearch::AtOrAfterTimeOfDay(std::int64_t timeOfDayMs) {
    searchedInOrder_ = false;
    const auto reached = [&](const RecordTime& time) { return TimeOfDayMs(time) >= timeOfDayMs; };
    const auto first = FirstProbe();
    if (outOfOrder_) return InOrder(reached);
    if (!first) return std::nullopt;
    if (reached(first->record.time)) return first->record;
    const auto last = LastProbe();
    if (!last) return std::nullopt;
    if (last->ms < first->ms || outOfOrder_) return InOrder(reached);
    // The records are in time order: on each date from the first record's on, the first record
    // at or after that date's `timeOfDayMs`; the first whose time of day reaches it is the one.
    Probe low = *first;
    for (int dates = 0; dates < kMaxDates; ++dates) {
        const std::int64_t target = low.ms - TimeOfDayMs(low.record.time) + timeOfDayMs;
        if (last->ms < target) return std::nullopt;
        const auto found = Bisect(low, *last, target);
        if (!found) return InOrder(reached);
        if (reached(found->record.time)) return found->record;
        low = *found;
    }
    return InOrder(reached);
}

}  // namespace sondrel
