#include "engine/start_point.h"

namespace sondrel {

std::int64_t TimeOfDayMs(const RecordTime& time) {
    return std::int64_t{time.hour} * 3600000 + std::int64_t{time.minute} * 60000 +
           std::int64_t{time.second} * 1000 + time.millisecond;
}

std::optional<StartPoint> FindStartPoint(const RawFileIndex& files,
                                         const std::vector<std::int32_t>& chainKeys,
                                         const std::string& dataDirectory,
                                         std::int64_t timeOfDayMs) {
    // One reader for the whole chain: a line too short to carry a time keeps the fields of the
    // line before it, across files too, as it will when the records are played.
    RawRecordReader reader;
    for (const std::int32_t key : chainKeys) {
        const auto name = files.find(key);
        if (name == files.end()) return std::nullopt;
        if (reader.Open(dataDirectory + name->second) != RawFileOpen::kOpened) return std::nullopt;
        std::uint64_t index = 0;
        while (auto record = reader.Next()) {
            if (TimeOfDayMs(record->time) >= timeOfDayMs) return StartPoint{key, index};
            ++index;
        }
    }
    return std::nullopt;
}

}  // namespace sondrel
