#include "engine/nmea/record_treatment.h"

namespace sondrel::nmea {

std::optional<Moment> RecordedMoment(const RecordTime& time) {
    const std::chrono::year_month_day date{std::chrono::year(time.year),
                                           std::chrono::month(static_cast<unsigned>(time.month)),
                                           std::chrono::day(static_cast<unsigned>(time.day))};
    if (time.month < 1 || time.day < 1 || !date.ok()) return std::nullopt;
    return Moment(std::chrono::sys_days(date)) + std::chrono::hours(time.hour) +
           std::chrono::minutes(time.minute) + std::chrono::seconds(time.second) +
           std::chrono::milliseconds(time.millisecond);
}

std::optional<std::string> RecordTreatment::Retime(std::string_view record,
                                                   const RecordTime& recorded, Moment leaves) {
    const auto moment = RecordedMoment(recorded);
    if (!options_.retime || !moment) return std::nullopt;
    return retimer_.Retime(record, *moment, leaves);
}

TreatedRecord RecordTreatment::Treat(std::string_view record, const RecordTime& recorded,
                                     Moment leaves) {
    TreatedRecord treated;
    const std::optional<Sentence> sentence = ReadSentence(record);
    treated.badChecksum = sentence && sentence->checksum == Checksum::kBad;
    treated.passes = options_.filter.Passes(
        sentence ? std::optional<std::string_view>(sentence->address) : std::nullopt);
    if (treated.passes && sentence && options_.retime) {
        if (const auto moment = RecordedMoment(recorded)) {
            treated.retimed = retimer_.Retime(*sentence, *moment, leaves);
        }
    }
    return treated;
}

}  // namespace sondrel::nmea
