#include "engine/record_urgency.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/engine/playback_fakes.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using Clock = RecordUrgency::Clock;
using test::RecordingScheduling;
constexpr auto kMoment = ThreadRole::kMoment;
constexpr auto kBulk = ThreadRole::kBulk;
constexpr auto kOrdinary = ThreadRole::kOrdinary;

struct Record {
    Clock::duration overdue;  // how long ago the record became due (negative: due later)
    bool fullSpeed = false;
};

struct UrgencyCase {
    const char* name;
    bool grantsMoments;
    std::vector<Record> records;
    std::vector<bool> keepsMoment;  // ForRecord's answer for each record
    std::vector<ThreadRole> roles;  // asked of the system, the end of the worker included
};

class RecordUrgencyTable : public testing::TestWithParam<UrgencyCase> {};

TEST_P(RecordUrgencyTable, RolesFollowTheRecords) {
    const UrgencyCase& c = GetParam();
    RecordingScheduling scheduling(c.grantsMoments);
    std::vector<bool> answers;
    {
        RecordUrgency urgency(&scheduling);
        const Clock::time_point now = Clock::now();
        for (const Record& r : c.records) {  // as the worker does: the role, the send
            answers.push_back(urgency.ForRecord(now - r.overdue, now, r.fullSpeed));
            urgency.Left();
        }
    }
    EXPECT_EQ(answers, c.keepsMoment);
    EXPECT_EQ(scheduling.Roles(), c.roles);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RecordUrgencyTable,
    testing::Values(
        // Real-time from before the wait until the record has left, no longer.
        UrgencyCase{"PacedRecordsEachAsk",
                    true,
                    {{-25ms}, {-25ms}, {0ms}},
                    {true, true, true},
                    {kMoment, kOrdinary, kMoment, kOrdinary, kMoment, kOrdinary}},
        // The later records of a burst recorded at one moment still keep it; a feed that fell
        // behind steps down and comes back up with its next record in time.
        UrgencyCase{"OverdueStepsDown",
                    true,
                    {{0ms}, {5ms}, {5ms + 1us}, {40ms}, {-25ms}},
                    {true, true, false, false, true},
                    {kMoment, kOrdinary, kMoment, kOrdinary, kBulk, kMoment, kOrdinary}},
        UrgencyCase{"FullSpeedHasNoMoment",
                    true,
                    {{-25ms}, {-25ms, true}, {-25ms}},
                    {true, false, true},
                    {kMoment, kOrdinary, kBulk, kMoment, kOrdinary}},
        // A thread that ends stepped down goes back to ordinary.
        UrgencyCase{"EndsOrdinary",
                    true,
                    {{0ms}, {1s}},
                    {true, false},
                    {kMoment, kOrdinary, kBulk, kOrdinary}},
        // Never granted real-time priority: no step down either, since stepping back up would
        // need that permission.
        UrgencyCase{
            "OverdueBeforeAnyMomentStaysOrdinary", true, {{2s, true}, {2s}}, {false, false}, {}},
        UrgencyCase{
            "RefusedAsksNoMore", false, {{0ms}, {1s}, {-25ms}}, {true, false, true}, {kMoment}}),
    [](const testing::TestParamInfo<UrgencyCase>& param) { return param.param.name; });

TEST(RecordUrgency, WithoutSchedulingOnlyTells) {
    RecordUrgency urgency(nullptr);
    const Clock::time_point now = Clock::now();
    EXPECT_TRUE(urgency.ForRecord(now + 25ms, now, false));
    EXPECT_FALSE(urgency.ForRecord(now - 1s, now, false));
    EXPECT_FALSE(urgency.ForRecord(now, now, true));
}

}  // namespace
}  // namespace sondrel
