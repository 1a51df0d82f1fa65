// Records' date and time texts through the record scan, and their times through the pacing
// arithmetic: the record time in wrapping 32-bit milliseconds, the wait before each record and
// the moment it is due on the steady clock.
//
// Properties: no undefined behaviour for any field value (the day of the year included, which
// a malformed date can make anything); under time-stamp pacing every wait lies in 0..300000 ms
// and is the capped difference of the record times; under a poll interval it is that many
// seconds; a due moment is the previous one plus the wait, or now when that is more than a
// second past.
#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/pacing.h"
#include "fuzz/support/fuzz_check.h"
#include "fuzz/support/record_reference.h"

namespace sondrel::fuzz {
namespace {

using Clock = DueTimeSchedule::Clock;
using std::chrono::milliseconds;
using std::chrono::nanoseconds;

// No machine's steady clock runs this long; a wait that would end later is never waited out,
// so the run stops there instead of adding up times no clock can hold.
constexpr auto kLongestUptime = std::chrono::hours(24 * 365 * 100);

std::uint32_t ReferenceRecordTimeMs(std::int32_t day, const RecordTime& t) {
    const auto u = [](std::int32_t v) { return std::uint64_t{static_cast<std::uint32_t>(v)}; };
    const std::uint64_t sum = u(day) * 86400000u + u(t.hour) * 3600000u + u(t.minute) * 60000u +
                              u(t.second) * 1000u + u(t.millisecond);
    return static_cast<std::uint32_t>(sum);  // modulo 2^32
}

// Replaces the fields the scan reached with values of any size, as a record of another layout
// could leave them.
void MaybeWidenFields(FuzzedDataProvider& input, RecordTime& time) {
    if (!input.ConsumeBool()) return;
    time.hour = input.ConsumeIntegral<std::int32_t>();
    time.minute = input.ConsumeIntegral<std::int32_t>();
    time.second = input.ConsumeIntegral<std::int32_t>();
    time.millisecond = input.ConsumeIntegral<std::int32_t>();
}

}  // namespace
}  // namespace sondrel::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace sondrel;
    using namespace sondrel::fuzz;
    FuzzedDataProvider input(data, size);

    RecordPacer pacer;
    DueTimeSchedule schedule;
    RecordTime time;
    std::uint32_t previousRecordTime = 0;  // the model's, as the pacer keeps its own
    std::optional<Clock::time_point> previousDue;
    Clock::time_point now{nanoseconds(input.ConsumeIntegralInRange<std::int64_t>(
        0, nanoseconds(std::chrono::hours(24 * 365 * 10)).count()))};

    while (input.remaining_bytes() > 0) {
        const bool firstOfFile = input.ConsumeBool();
        const std::int32_t poll = input.ConsumeBool() ? input.ConsumeIntegral<std::int32_t>() : 0;
        ScanRecordTimeChecked(input.ConsumeRandomLengthString(32), time);
        MaybeWidenFields(input, time);
        const std::int32_t day =
            input.ConsumeBool() ? input.ConsumeIntegral<std::int32_t>() : ReferenceDayOfYear(time);

        const std::uint32_t recordTime =
            RecordTimeMs(day, time.hour, time.minute, time.second, time.millisecond);
        FUZZ_CHECK(recordTime == ReferenceRecordTimeMs(day, time));

        const std::int64_t wait = pacer.WaitBefore(poll, firstOfFile, recordTime);
        if (poll > 0) {
            FUZZ_CHECK(wait == std::int64_t{poll} * 1000);
        } else {
            if (firstOfFile) previousRecordTime = recordTime;
            const std::uint32_t difference = recordTime - previousRecordTime;
            previousRecordTime = recordTime;
            FUZZ_CHECK(wait >= 0 && wait <= kMaxRecordWaitMs);
            FUZZ_CHECK(wait == std::min<std::int64_t>(difference, kMaxRecordWaitMs));
        }

        const Clock::time_point due = schedule.Next(now, milliseconds(wait));
        Clock::time_point expectedDue = previousDue.value_or(now) + milliseconds(wait);
        if (now - expectedDue > DueTimeSchedule::kMaxLateness) expectedDue = now;
        FUZZ_CHECK(due == expectedDue);
        FUZZ_CHECK(due >= now - DueTimeSchedule::kMaxLateness);
        previousDue = due;

        // The worker wakes at the due moment or later (a slow port, a busy machine).
        now = std::max(now, due) + nanoseconds(input.ConsumeIntegralInRange<std::int64_t>(
                                       0, input.ConsumeBool() ? 2'000'000'000 : 600'000'000'000));
        if (now.time_since_epoch() > kLongestUptime) break;
    }
    return 0;
}
