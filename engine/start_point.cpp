#include "engine/start_point.h"

#include <chrono>

#include "engine/record_search.h"

namespace sondrel {
namespace {

// The first record of the chain that `find` finds in a file, file by file.
template <typename Find>
std::optional<StartPoint> FindFirst(const RawFileIndex& files,
                                    const std::vector<std::int32_t>& chainKeys,
                                    const std::string& dataDirectory, const Find& find) {
    for (const std::int32_t key : chainKeys) {
        const auto name = files.find(key);
        RawFileSearch search;
        const RawFileOpen opened =
            search.Open(name == files.end() ? std::string() : dataDirectory + name->second);
        if (opened != RawFileOpen::kOpened) return StartPoint{key, 0, {}, 0, opened};
        if (const auto found = find(search)) {
            return StartPoint{key, found->offset, found->time, search.Size(), {}};
        }
    }
    return std::nullopt;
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
                     [&](RawFileSearch& search) { return search.AtOrAfterTimeOfDay(timeOfDayMs); });
}

std::optional<StartPoint> FindRecordedPoint(const RawFileIndex& files,
                                            const std::vector<std::int32_t>& chainKeys,
                                            const std::string& dataDirectory,
                                            std::int64_t recordedMs) {
    return FindFirst(files, chainKeys, dataDirectory,
                     [&](RawFileSearch& search) { return search.AtOrAfter(recordedMs); });
}

std::optional<ChainSpan> ReadChainSpan(const RawFileIndex& files,
                                       const std::vector<std::int32_t>& chainKeys,
                                       const std::string& dataDirectory) {
    if (chainKeys.empty()) return std::nullopt;
    const auto search = [&](std::int32_t key, RawFileSearch& into) {
        const auto name = files.find(key);
        return name != files.end() &&
               into.Open(dataDirectory + name->second) == RawFileOpen::kOpened;
    };
    RawFileSearch first;
    RawFileSearch last;
    if (!search(chainKeys.front(), first) || !search(chainKeys.back(), last)) return std::nullopt;
    const auto firstRecord = first.First();
    const auto lastRecord = last.Last();
    if (!firstRecord || !lastRecord) return std::nullopt;
    return ChainSpan{RecordedMs(firstRecord->time), RecordedMs(lastRecord->time)};
}

}  // namespace sondrel
