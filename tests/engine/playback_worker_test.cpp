#include "engine/playback_worker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "tests/engine/worker_harness.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using test::RecordingEvents;
using test::RecordLine;

using Playback = test::WorkerHarness;

std::string Joined(const std::vector<std::string>& parts) {
    std::string all;
    for (const auto& part : parts) all += part;
    return all;
}

// Each file holds one record whose payload names the file's key.
TEST(PlaybackWorker, ChainOrder) {
    using Files = std::map<std::int32_t, std::string>;
    const Files abc = {
        {0, "ABC_0101.raw"}, {1, "ABC_0102.raw"}, {2, "ABC_0103.raw"}, {3, "DEF_0101.raw"}};
    const struct {
        const char* what;
        Files files;
        std::int32_t start;
        std::string played;
    } cases[] = {
        {"start at the first file", abc, 0, "0120120"},
        {"earlier files of the category are never played", abc, 1, "1212121"},
        {"last key wraps to itself", abc, 3, "3333333"},
        {"category is a prefix",
         {{0, "AB_0101.raw"}, {1, "ABC_0101.raw"}, {2, "X_1.raw"}},
         0,
         "0101010"},
        {"letter case counts", {{0, "abc_0101.raw"}, {1, "ABC_0102.raw"}}, 0, "0000000"},
        {"shorter name does not match", {{0, "LONGER_1.raw"}, {1, "LONG.raw"}}, 0, "0000000"},
        {"missing key ends the chain", {{0, "G_1.raw"}, {2, "G_2.raw"}}, 0, "0000000"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Playback playback(7);
        for (const auto& [key, name] : c.files) {
            playback.AddFile(key, name,
                             RecordLine("01/05/2003", "12:00:00.000", std::to_string(key)));
        }
        playback.Play(c.start);
        std::string played;
        for (const auto& payload : playback.Events().Sent()) played += payload.substr(0, 1);
        EXPECT_EQ(played, c.played);
        EXPECT_EQ(playback.Sent(), Joined(playback.Events().Sent()));
        for (const auto wait : playback.Clock().Waits()) EXPECT_EQ(wait, 0ms);  // first records
    }
}

TEST(PlaybackWorker, FileErrorsShowTheirMessageAndEndTheWorker) {
    const struct {
        const char* what;
        bool secondExists;
        FileProblem problem;
    } cases[] = {
        {"missing", false, FileProblem::kCannotOpen},
        {"empty", true, FileProblem::kEmpty},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Playback playback(100);
        playback.AddFile(0, "CAT_T1.raw", RecordLine("01/05/2003", "12:00:00.000", "one"));
        if (c.secondExists) {
            playback.AddFile(1, "CAT_T2.raw", "");
        } else {
            playback.AddName(1, "CAT_T2.raw");
        }
        playback.Play(0);
        EXPECT_TRUE(playback.EndedByItself());
        const std::vector<RecordingEvents::Problem> expected = {{c.problem, "CAT_T2.raw"}};
        EXPECT_EQ(playback.Events().Problems(), expected);
        EXPECT_EQ(playback.Events().Sent(), std::vector<std::string>{"one\n"});
    }
}

TEST(PlaybackWorker, PacesByTimeStampsWithCapAndYearWrap) {
    const std::string first = RecordLine("12/31/2003", "23:50:00.000", "a") +
                              RecordLine("12/31/2003", "23:50:01.500", "b") +
                              RecordLine("12/31/2003", "23:59:59.900", "c") +
                              RecordLine("01/01/2004", "00:00:00.100", "d");
    const std::string second = RecordLine("02/09/2003", "23:59:59.900", "e") +
                               RecordLine("02/10/2003", "00:00:00.100", "f") +
                               RecordLine("02/10/2003", "00:00:00.100", "g");
    Playback playback(9);
    playback.AddFile(0, "T_1.raw", first);
    playback.AddFile(1, "T_2.raw", second);
    playback.Play(0);
    const std::vector<std::chrono::milliseconds> expected = {
        0ms, 1500ms, 300000ms, 300000ms,  // the cap, and the new year is earlier: the cap again
        0ms, 200ms,  0ms,                 // next file starts at once; midnight in the year
        0ms, 1500ms};                     // the chain starts over, at once
    EXPECT_EQ(playback.Clock().Waits(), expected);
    EXPECT_EQ(playback.Sent(), "a\nb\nc\nd\ne\nf\ng\na\nb\n");
}

// Every feed keeps to the run's one clock, whatever its first record did: a first record that
// leaves late (a thread woken late on a busy machine) does not move the feed's later records, so
// feeds that start together stay together (the clock itself starts only once every feed has its
// first record in hand). Later late wakes move nothing either.
TEST(PlaybackWorker, RecordsAfterALateFirstOneKeepToTheRunsClock) {
    std::string file;
    for (const char* time : {"12:00:00.000", "12:00:00.025", "12:00:00.050", "12:00:00.075"}) {
        file += RecordLine("01/05/2003", time, "r");
    }
    Playback playback(4);
    playback.AddFile(0, "R_1.raw", file);
    playback.Clock().WakeLate(0, 4ms);
    playback.Clock().WakeLate(2, 3ms);
    playback.Play(0);
    const std::vector<std::chrono::milliseconds> expected = {0ms, 25ms, 25ms, 25ms};
    EXPECT_EQ(playback.Clock().Waits(), expected);
}

// The worker's thread asks for real-time priority for each record with a moment until it has
// left, steps down for a record that became due long ago (here the wake before it was 20 ms
// late), and ends ordinary.
TEST(PlaybackWorker, ThreadRoleFollowsTheRecords) {
    std::string file;
    for (const char* time : {"12:00:00.000", "12:00:00.010", "12:00:00.010"}) {
        file += RecordLine("01/05/2003", time, "r");
    }
    test::RecordingScheduling scheduling;
    Playback playback(3);
    playback.SetScheduling(&scheduling);
    playback.AddFile(0, "R_1.raw", file);
    playback.Clock().WakeLate(1, 20ms);
    playback.Play(0);
    // The next pass's first record is due at the third's moment, still 20 ms ago: no change.
    const std::vector<ThreadRole> expected = {ThreadRole::kMoment, ThreadRole::kOrdinary,
                                              ThreadRole::kMoment, ThreadRole::kOrdinary,
                                              ThreadRole::kBulk,   ThreadRole::kOrdinary};
    EXPECT_EQ(scheduling.Roles(), expected);
    EXPECT_EQ(playback.Sent(), "r\nr\nr\n");
}

TEST(PlaybackWorker, PollIntervalIsReadBeforeEveryRecord) {
    std::string file;
    for (int i = 0; i < 3; ++i) {
        file += RecordLine("01/05/2003", ("12:00:0" + std::to_string(i) + ".000").c_str(), "p");
    }
    Playback playback(6);
    playback.AddFile(0, "P_1.raw", file);
    playback.Poll() = 2;
    // While the fourth record waits, the interval is set back to 0 (as Stop does).
    playback.Clock().OnSleep([&](std::size_t index, auto) {
        if (index == 3) playback.Poll() = 0;
    });
    playback.Play(0);
    const std::vector<std::chrono::milliseconds> expected = {2000ms, 2000ms, 2000ms, 2000ms,
                                                             // measured from time 0: the cap
                                                             300000ms, 1000ms};
    EXPECT_EQ(playback.Clock().Waits(), expected);
}

// Z_1.raw is replaced (under a new inode, so the pass reading it is not disturbed) at the first
// wait, which is the first record's or the first pause.
TEST(PlaybackWorker, PassWithoutRecordsPausesOneSecond) {
    const struct {
        const char* what;
        std::string first;  // Z_1.raw until the first wait
        std::string later;  // Z_1.raw after it
        std::vector<std::chrono::milliseconds> waits;
        std::vector<std::string> sent;
    } cases[] = {
        {"no file yields a record", "\x1A", "\x1A", {1000ms, 1000ms, 1000ms}, {}},
        {"a pass that sent records does not excuse the idle passes after it",
         RecordLine("01/05/2003", "12:00:00.000", "once"),
         "\x1A",
         {0ms, 1000ms, 1000ms},
         {"once\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Playback playback(3);
        playback.AddFile(0, "Z_1.raw", c.first);
        playback.AddFile(1, "Z_2.raw", "\x1A trailing bytes never read\n");
        playback.Clock().OnSleep([&](std::size_t index, auto) {
            if (index == 0) playback.ReplaceFile("Z_1.raw", c.later);
        });
        playback.Play(0);
        EXPECT_EQ(playback.Clock().Waits(), c.waits);
        EXPECT_EQ(playback.Events().Sent(), c.sent);
    }
}

}  // namespace
}  // namespace sondrel
