#include "engine/start_point.h"

#include <chrono>

#include "engine/log_record_reader.h"
#include "engine/record_search.h"

namespace sondrel {
namespace {

// Whether the file at `path` is a log of another tool, as the worker's reader tells it from its
// first lines; `reader` is left open on it when it is. False when it is RAW or cannot be opened
// (the RAW search then tells why).
bool OpensAsLog(LogRecordReader& reader, const std::string& path) {
    if (path.empty() || reader.Open(path) != RawFileOpen::kOpened) return false;
    if (reader.Form() != LogForm::kRaw) return true;
    reader.Close();
    return false;
}

// A log read through from its start: the first record for which `reached` holds, with the
// number of records before it.
template <typename Reached>
std::optional<StartPoint> FindInLog(LogRecordReader& reader, std::int32_t key,
                                    const Reached& reached) {
    std::uint64_t index = 0;
    std::uint64_t before = reader.Position();
    while (auto record = reader.Next()) {
        if (reached(record->time)) {
            return StartPoint{key, before, record->time, reader.Size(), {}, index};
        }
        ++index;
        before = reader.Position();
    }
    return std::nullopt;
}

// The first record of the chain that `find` finds in a RAW file, or `reached` holds for in a
// log, file by file.
template <typename Find, typename Reached>
std::optional<StartPoint> FindFirst(const RawFileIndex& files,
                                    const std::vector<std::int32_t>& chainKeys,
                                    const std::string& dataDirectory, const LogReading& logs,
                                    const Find& find, const Reached& reached) {
    for (const std::int32_t key : chainKeys) {
        const auto name = files.find(key);
        const std::string path =
            name == files.end() ? std::string() : dataDirectory + std::string(name->second);
        if (LogRecordReader log(std::nullopt, logs); OpensAsLog(log, path)) {
            if (auto found = FindInLog(log, key, reached)) return found;
            continue;
        }
        RawFileSearch search;
        const RawFileOpen opened = search.Open(path);
        if (opened != RawFileOpen::kOpened) return StartPoint{key, 0, {}, 0, opened, {}};
        if (const auto found = find(search)) {
            return StartPoint{key, found->offset, found->time, search.Size(), {}, {}};
        }
    }
    return std::nullopt;
}

// The recorded moments of a log's first and last record, read through; nothing when it has
// none.
std::optional<ChainSpan> LogSpan(LogRecordReader& reader) {
    std::optional<ChainSpan> span;
    while (auto record = reader.Next()) {
        const std::int64_t ms = RecordedMs(record->time);
        if (!span) span = ChainSpan{ms, ms};
        span->lastMs = ms;
    }
    return span;
}

// The recorded moment of the first (or last) record of one file of the chain.
std::optional<std::int64_t> EndMs(const RawFileIndex& files, std::int32_t key,
                                  const std::string& dataDirectory, const LogReading& logs,
                                  bool last) {
    const auto name = files.find(key);
    if (name == files.end()) return std::nullopt;
    const std::string path = dataDirectory + std::string(name->second);
    if (LogRecordReader log(std::nullopt, logs); OpensAsLog(log, path)) {
        if (!last) {
            const auto first = log.Next();
            if (!first) return std::nullopt;
            return RecordedMs(first->time);
        }
        const auto span = LogSpan(log);
        if (!span) return std::nullopt;
        return span->lastMs;
    }
    RawFileSearch search;
    if (search.Open(path) != RawFileOpen::kOpened) return std::nullopt;
    const auto found = last ? search.Last() : search.First();
    if (!found) return std::nullopt;
    return RecordedMs(found->time);
}

}  // namespace

std::int64_t TimeOfDayMs(const RecordTime& time) {
    return std::int64_t{time.hour} * 3600000 + std::int64_t{time.minute} * 60000 +
           std::int64_t{time.second} * 1000 + time.millisecond;
}

std::int64_t RecordedMs(const RecordTime& time) {
    using namespace std::chrono;
    const year_month_day date{year(time.year), month(static_cast<unsigned>(time.month)),
                              day(static_cast<unsigned>(time.day))};
    const std::int64_t days =
        date.ok() ? sys_days(date).time_since_epoch().count() : std::int64_t{time.dayOfYear};
    return days * kDayMs + TimeOfDayMs(time);
}

std::optional<StartPoint> FindStartPoint(const RawFileIndex& files,
                                         const std::vector<std::int32_t>& chainKeys,
                                         const std::string& dataDirectory, std::int64_t timeOfDayMs,
                                         const LogReading& logs) {
    return FindFirst(
        files, chainKeys, dataDirectory, logs,
        [&](RawFileSearch& search) { return search.AtOrAfterTimeOfDay(timeOfDayMs); },
        [&](const RecordTime& time) { return TimeOfDayMs(time) >= timeOfDayMs; });
}

std::optional<StartPoint> FindRecordedPoint(const RawFileIndex& files,
                                            const std::vector<std::int32_t>& chainKeys,
                                            const std::string& dataDirectory,
                                            std::int64_t recordedMs, const LogReading& logs) {
    return FindFirst(
        files, chainKeys, dataDirectory, logs,
        [&](RawFileSearch& search) { return search.AtOrAfter(recordedMs); },
        [&](const RecordTime& time) { return RecordedMs(time) >= recordedMs; });
}

std::optional<ChainSpan> ReadChainSpan(const RawFileIndex& files,
                                       const std::vector<std::int32_t>& chainKeys,
                                       const std::string& dataDirectory, const LogReading& logs) {
    if (chainKeys.empty()) return std::nullopt;
    const auto firstMs = EndMs(files, chainKeys.front(), dataDirectory, logs, false);
    const auto lastMs = EndMs(files, chainKeys.back(), dataDirectory, logs, true);
    if (!firstMs || !lastMs) return std::nullopt;
    return ChainSpan{*firstMs, *lastMs};
}

}  // namespace sondrel
