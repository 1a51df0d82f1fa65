#include "engine/start_point.h"

#include <chrono>

#include "engine/log_record_reader.h"

namespace sondrel {
namespace {

// The first record of the chain for which `reached` holds.
std::optional<StartPoint> FindFirst(const RawFileIndex& files,
                                    const std::vector<std::int32_t>& chainKeys,
                                    const std::string& dataDirectory,
                                    const std::function<bool(const RecordTime&)>& reached) {
    // One reader for the whole chain: a line too short to carry a time keeps the fields of the
    // line before it, across files too, as it will when the records are played.
    LogRecordReader reader;
    for (const std::int32_t key : chainKeys) {
        const auto name = files.find(key);
        if (name == files.end()) return std::nullopt;
        if (reader.Open(dataDirectory + name->second) != RawFileOpen::kOpened) return std::nullopt;
        std::uint64_t index = 0;
        while (auto record = reader.Next()) {
            if (reached(record->time)) return StartPoint{key, index, record->time};
            ++index;
        }
    }
    return std::nullopt;
}

// The first and last record of one file; nothing when it cannot be read or has none.
std::optional<ChainSpan> FileSpan(const RawFileIndex& files, std::int32_t key,
                                  const std::string& dataDirectory) {
    const auto name = files.find(key);
    if (name == files.end()) return std::nullopt;
    LogRecordReader reader;
    if (reader.Open(dataDirectory + name->second) != RawFileOpen::kOpened) return std::nullopt;
    std::optional<ChainSpan> span;
    while (auto record = reader.Next()) {
        const std::int64_t ms = RecordedMs(record->time);
        if (!span) span = ChainSpan{ms, ms};
        span->lastMs = ms;
    }
    return span;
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
                                         const std::string& dataDirectory,
                                         std::int64_t timeOfDayMs) {
    return FindFirst(files, chainKeys, dataDirectory,
                     [&](const RecordTime& time) { return TimeOfDayMs(time) >= timeOfDayMs; });
}

std::optional<StartPoint> FindRecordedPoint(const RawFileIndex& files,
                                            const std::vector<std::int32_t>& chainKeys,
                                            const std::string& dataDirectory,
                                            std::int64_t recordedMs) {
    return FindFirst(files, chainKeys, dataDirectory,
                     [&](const RecordTime& time) { return RecordedMs(time) >= recordedMs; });
}

std::optional<ChainSpan> ReadChainSpan(const RawFileIndex& files,
                                       const std::vector<std::int32_t>& chainKeys,
                                       const std::string& dataDirectory) {
    if (chainKeys.empty()) return std::nullopt;
    const auto first = FileSpan(files, chainKeys.front(), dataDirectory);
    const auto last =
        chainKeys.size() == 1 ? first : FileSpan(files, chainKeys.back(), dataDirectory);
    if (!first || !last) return std::nullopt;
    return ChainSpan{first->firstMs, last->lastMs};
}

}  // namespace sondrel
