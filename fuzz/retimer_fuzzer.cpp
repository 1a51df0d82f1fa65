// Records through the re-timer, one retimer for a run of them, each with a recorded moment and
// a moment it leaves (mostly within the calendar's years, now and then anything at all).
//
// Properties: nothing crashes and no undefined behaviour; a record that is not a sentence (it
// does not begin with "$" or "!", or is not read as one) is never rewritten, nor one whose
// checksum does not match; a rewritten record is still a sentence with the same start, address,
// number of fields and line end, its checksum matches when the record's did and it has none
// when the record had none, and it is at most two characters longer (a ZDA day and month that
// grew from one digit to two) and never shorter.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/nmea/retimer.h"
#include "engine/nmea/sentence.h"
#include "fuzz/support/fuzz_check.h"

namespace sondrel::fuzz {
namespace {

using nmea::Moment;

// About 1900 to 2100, in microseconds from 1970.
constexpr std::int64_t kCalendarUs = 4'000'000'000'000'000;

Moment AnyMoment(FuzzedDataProvider& input) {
    const std::int64_t us = input.ConsumeBool() ? input.ConsumeIntegralInRange<std::int64_t>(
                                                      -kCalendarUs / 2, kCalendarUs)
                                                : input.ConsumeIntegral<std::int64_t>();
    return Moment(std::chrono::microseconds(us));
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    FuzzedDataProvider input(data, size);
    nmea::Retimer retimer;
    while (input.remaining_bytes() > 0) {
        const Moment recorded = AnyMoment(input);
        // Mostly a little after it was recorded, as a record at speed 1 leaves.
        const auto nearby = std::chrono::microseconds(input.ConsumeIntegral<std::int32_t>());
        const std::int64_t us = recorded.time_since_epoch().count();
        const bool inCalendar = us >= -kCalendarUs && us <= kCalendarUs;
        const Moment leaves =
            input.ConsumeBool() && inCalendar ? recorded + nearby : AnyMoment(input);
        const std::string record = input.ConsumeRandomLengthString(200);
        const auto sentence = nmea::ReadSentence(record);
        const auto retimed = retimer.Retime(record, recorded, leaves);
        if (record.empty() || (record.front() != '$' && record.front() != '!') || !sentence ||
            sentence->checksum == nmea::Checksum::kBad) {
            FUZZ_CHECK(!retimed);
            continue;
        }
        if (!retimed) continue;
        const auto out = nmea::ReadSentence(*retimed);
        FUZZ_CHECK(out.has_value());
        FUZZ_CHECK(out->start == sentence->start);
        FUZZ_CHECK(out->address == sentence->address);
        FUZZ_CHECK(out->lineEnd == sentence->lineEnd);
        FUZZ_CHECK(out->checksum == sentence->checksum);
        FUZZ_CHECK(std::ranges::count(out->fields, ',') ==
                   std::ranges::count(sentence->fields, ','));
        FUZZ_CHECK(retimed->size() >= record.size() && retimed->size() <= record.size() + 2);
    }
    return 0;
}
