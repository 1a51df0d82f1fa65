// Start at a recorded time of day: the first pass skips, unsent and unshown, the records before
// it, through the chain; the first record at or after it leaves at its recorded distance from
// that time (a time before the recording: at once); a chain without one starts at its
// beginning; after the wrap everything plays. Playing once ends after one pass.
#include <gtest/gtest.h>

#include <optional>

#include "engine/start_point.h"
#include "tests/engine/worker_harness.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using Waits = std::vector<std::chrono::milliseconds>;
using Payloads = std::vector<std::string>;

// Milliseconds of the day of a time.
constexpr std::int64_t At(int hour, int minute, int second, int millisecond = 0) {
    return ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
}

// ST_1.raw: a0 a1 a2 at 10:00:00, :01, :02; ST_2.raw: b0 b1 at 10:00:05, :06.
void AddChain(test::WorkerHarness& playback) {
    playback.AddFile(
        0, "ST_1.raw",
        test::RawRecord(0, "a0") + test::RawRecord(1000, "a1") + test::RawRecord(2000, "a2"));
    playback.AddFile(1, "ST_2.raw", test::RawRecord(5000, "b0") + test::RawRecord(6000, "b1"));
    playback.AddFile(2, "OTHER_1.raw", test::RawRecord(0, "other"));  // not of the chain
}

TEST(StartTime, FirstPassBeginsAtTheFirstRecordAtOrAfterIt) {
    const Payloads fromTheBeginning = {"a0\n", "a1\n", "a2\n", "b0\n", "b1\n", "a0\n"};
    const Waits fromTheBeginningWaits = {0ms, 1000ms, 1000ms, 0ms, 1000ms, 0ms};
    const struct {
        const char* what;
        std::optional<std::int64_t> startAt;
        Payloads sent;
        Waits waits;
    } cases[] = {
        {"none", std::nullopt, fromTheBeginning, fromTheBeginningWaits},
        {"before the chain", At(9, 0, 0), fromTheBeginning, fromTheBeginningWaits},
        {"at the first record", At(10, 0, 0), fromTheBeginning, fromTheBeginningWaits},
        {"at a record of the first file",
         At(10, 0, 1),
         {"a1\n", "a2\n", "b0\n", "b1\n", "a0\n", "a1\n"},
         {0ms, 1000ms, 0ms, 1000ms, 0ms, 1000ms}},
        {"between two records",
         At(10, 0, 1, 500),
         {"a2\n", "b0\n", "b1\n", "a0\n", "a1\n", "a2\n"},
         {500ms, 0ms, 1000ms, 0ms, 1000ms, 1000ms}},
        {"after the first file ends",
         At(10, 0, 3),
         {"b0\n", "b1\n", "a0\n", "a1\n", "a2\n", "b0\n"},
         {2000ms, 1000ms, 0ms, 1000ms, 1000ms, 0ms}},
        {"at the last record",
         At(10, 0, 6),
         {"b1\n", "a0\n", "a1\n", "a2\n", "b0\n", "b1\n"},
         {0ms, 0ms, 1000ms, 1000ms, 0ms, 1000ms}},
        {"after every record: the chain starts at its beginning", At(10, 0, 7), fromTheBeginning,
         fromTheBeginningWaits},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkerHarness playback(6);
        AddChain(playback);
        playback.SetStartAt(c.startAt);
        playback.Play(0);
        EXPECT_EQ(playback.Events().Sent(), c.sent);
        EXPECT_EQ(playback.Clock().Waits(), c.waits);
        std::string wire;
        for (const auto& payload : c.sent) wire += payload;
        EXPECT_EQ(playback.Sent(), wire);
        EXPECT_EQ(playback.Status().records, c.sent.size());  // skipped records are not counted
    }
}

// A start time that no record of the chain reaches is told, once, before the first record; a
// time the chain reaches, or none, tells nothing. The feed plays on from its beginning.
TEST(StartTime, AStartTimeNoRecordReachesIsTold) {
    const struct {
        std::optional<std::int64_t> startAt;
        std::vector<std::string> told;
    } cases[] = {
        {std::nullopt, {}},
        {At(9, 0, 0), {}},
        {At(10, 0, 6), {}},  // the last record
        {At(10, 0, 6, 1), {"ST " + std::to_string(At(10, 0, 6, 1))}},
        {At(23, 59, 59), {"ST " + std::to_string(At(23, 59, 59))}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.startAt.value_or(-1));
        test::WorkerHarness playback(7);
        AddChain(playback);
        playback.SetStartAt(c.startAt);
        playback.Play(0);
        EXPECT_EQ(playback.Events().StartsNotReached(), c.told);
        EXPECT_EQ(playback.Events().Sent().size(), 7u);  // the run goes on
    }
}

TEST(StartTime, PlayingOnceEndsAfterOnePass) {
    const struct {
        const char* what;
        std::optional<std::int64_t> startAt;
        Payloads sent;
    } cases[] = {
        {"from the beginning", std::nullopt, {"a0\n", "a1\n", "a2\n", "b0\n", "b1\n"}},
        {"from a start time", At(10, 0, 2), {"a2\n", "b0\n", "b1\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkerHarness playback(100);
        AddChain(playback);
        playback.SetStartAt(c.startAt);
        playback.SetOnce(true);
        playback.Play(0);
        EXPECT_TRUE(playback.EndedByItself());
        EXPECT_EQ(playback.Events().Sent(), c.sent);
        EXPECT_EQ(playback.Status().state, FeedState::kEnded);
        EXPECT_EQ(playback.Status().endReason, "played once");
    }
}

}  // namespace
}  // namespace sondrel
