// Start at a recorded time of day: the first pass skips, unsent and unshown, the records before
// it, through the chain; the first record at or after it leaves at its recorded distance from
// that time (a time before the recording: at once); a chain without one starts at its
// beginning; after the wrap everything plays. Playing once ends after one pass.
#include <gtest/gtest.h>

#include <optional>

#include "engine/start_point.h"
#include "tests/engine/worker_harness.h"
#include "tests/support/temp_dir.h"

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

// A plain NMEA log: two fixes a second apart, two AIS lines spread between them (08:00:00.333
// and .666), undated (1970-01-01).
const std::string kLogFix0 = "$GPGGA,080000.00,5130,N\n";
const std::string kLogAis0 = "!AIVDM,1,1,,A,x,0\n";
const std::string kLogAis1 = "!AIVDM,1,1,,A,y,0\n";
const std::string kLogFix1 = "$GPGGA,080001.00,5130,N\n";
const std::string kLog = kLogFix0 + kLogAis0 + kLogAis1 + kLogFix1;

// A log is not bisected: its search reads it as the worker plays it, so a line whose time comes
// from the lines around it is found, and the worker reads past exactly the records before it.
TEST(StartTime, ALogBeginsAtTheRecordItsReadingTimes) {
    const struct {
        const char* what;
        std::int64_t startAt;
        Payloads sent;
    } cases[] = {
        {"at the first fix", At(8, 0, 0), {kLogFix0, kLogAis0, kLogAis1, kLogFix1, kLogFix0}},
        {"between the AIS lines", At(8, 0, 0, 500), {kLogAis1, kLogFix1, kLogFix0}},
        {"at the last fix", At(8, 0, 1), {kLogFix1, kLogFix0, kLogAis0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkerHarness playback(static_cast<int>(c.sent.size()));
        playback.AddFile(0, "LOG_1.nmea", kLog);
        playback.SetStartAt(c.startAt);
        playback.Play(0);
        EXPECT_EQ(playback.Events().Sent(), c.sent);
        EXPECT_EQ(playback.Status().records, c.sent.size());
    }
}

// The search's answer for a log: the record's index and time; a chain's span from a log's first
// and last record, as its reading times them (the AIS line after the last fix takes its time).
TEST(StartTime, ALogIsSearchedAndSpannedByItsReading) {
    test::TempDir dir;
    dir.Write("LOG_1.nmea", kLog + "!AIVDM,1,1,,A,z,0\n");
    dir.Write("RAW_1.raw", test::RawRecord(0, "a") + test::RawRecord(2000, "b"));
    const RawFileIndex files = {{0, "LOG_1.nmea"}, {1, "RAW_1.raw"}};

    const auto point = FindRecordedPoint(files, {0}, dir.Root(), At(8, 0, 0, 400));
    ASSERT_TRUE(point);
    EXPECT_EQ(point->recordIndex, std::optional<std::uint64_t>(2));
    EXPECT_EQ(TimeOfDayMs(point->time), At(8, 0, 0, 666));

    const auto raw = FindRecordedPoint(files, {1}, dir.Root(), 1);
    ASSERT_TRUE(raw);
    EXPECT_FALSE(raw->recordIndex);  // a RAW file is reached by its offset

    const auto logSpan = ReadChainSpan(files, {0}, dir.Root());
    ASSERT_TRUE(logSpan);
    EXPECT_EQ(logSpan->firstMs, At(8, 0, 0));
    EXPECT_EQ(logSpan->lastMs, At(8, 0, 1));
    const auto mixed = ReadChainSpan(files, {0, 1}, dir.Root());
    ASSERT_TRUE(mixed);
    EXPECT_EQ(mixed->firstMs, At(8, 0, 0));
    EXPECT_EQ(mixed->lastMs % kDayMs, At(10, 0, 2));  // the RAW file's last, from its end
}

}  // namespace
}  // namespace sondrel
