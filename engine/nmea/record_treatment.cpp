/*
 * Joins the tag block handling, the filter and the retimer into one result per record. Treat reads
 * the sentence once and uses that reading for the checksum flag, the filter and the re-timing;
 * Retime repeats just the rewriting for a new moment. Both go through the same Retimer, whose lag
 * carries over from one record to the next.
 */
#include "engine/nmea/record_treatment.h"

#include "engine/log_form.h"

namespace sondrel::nmea {

std::optional<Moment> RecordedMoment(const RecordTime& time) {
    const std::chrono::year_month_day date{std::chrono::year(time.year),
                                           std::chrono::month(static_cast<unsigned>(time.month)),
                                           std::chrono::day(static_cast<unsigned>(time.day))};
    // The cast to unsigned could make a valid month or day of a negative number, so the numbers
    // before the cast are tested too.
    if (time.month < 1 || time.day < 1 || !date.ok()) return std::nullopt;
    return Moment(std::chrono::sys_days(date)) + std::chrono::hours(time.hour) +
           std::chrono::minutes(time.minute) + std::chrono::seconds(time.second) +
           std::chrono::milliseconds(time.millisecond);
}

// The retimer keeps the lag it set first, so a second call with a later `leaves` moves the
// sentence on by the difference.
std::optional<std::string> RecordTreatment::Retime(std::string_view record,
                                                   const RecordTime& recorded, Moment leaves) {
    const std::string_view sentence = WithoutTagBlock(record);
    const auto moment = RecordedMoment(recorded);
    if (options_.retime && moment) {
        if (auto retimed = retimer_.Retime(sentence, *moment, leaves)) {
            return Tagged(record, sentence, std::move(*retimed));
        }
    }
    if (options_.stripTags && sentence.size() != record.size()) return std::string(sentence);
    return std::nullopt;
}

std::string RecordTreatment::Tagged(std::string_view record, std::string_view sentence,
                                    std::string rewritten) const {
    if (options_.stripTags || sentence.size() == record.size()) return rewritten;
    // The sentence is the tail of the record, so the difference in size is the length of the block
    // before it.
    return std::string(record.substr(0, record.size() - sentence.size())) + rewritten;
}

TreatedRecord RecordTreatment::Treat(std::string_view record, const RecordTime& recorded,
                                     Moment leaves) {
    TreatedRecord treated;
    const std::string_view text = WithoutTagBlock(record);
    const std::optional<Sentence> sentence = ReadSentence(text);
    treated.badChecksum = sentence && sentence->checksum == Checksum::kBad;
    treated.passes = options_.filter.Passes(
        sentence ? std::optional<std::string_view>(sentence->address) : std::nullopt);
    // A record the filter drops never reaches the retimer, and so cannot set its lag.
    if (treated.passes && sentence && options_.retime) {
        if (const auto moment = RecordedMoment(recorded)) {
            if (auto retimed = retimer_.Retime(*sentence, *moment, leaves)) {
                treated.retimed = Tagged(record, text, std::move(*retimed));
            }
        }
    }
    // A re-timed record has already lost its block in Tagged; this covers the others, including
    // records that hold no sentence.
    if (!treated.retimed && options_.stripTags && text.size() != record.size()) {
        treated.retimed = std::string(text);
    }
    return treated;
}

}  // namespace sondrel::nmea
