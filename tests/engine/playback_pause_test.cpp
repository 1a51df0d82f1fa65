// Pause and resume: a pause moves a feed's schedule by its length, holds a record whose moment
// comes while it lasts, sends nothing due meanwhile in a burst, and Stop ends a paused feed.
#include <gtest/gtest.h>

#include "tests/engine/worker_harness.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using Waits = std::vector<std::chrono::milliseconds>;

// Records p0 .. p3, a second apart.
std::string FourRecords() {
    std::string file;
    for (int i = 0; i < 4; ++i) file += test::RawRecord(i * 1000, "p" + std::to_string(i));
    return file;
}

TEST(PlaybackPause, MovesTheScheduleByItsLength) {
    const struct {
        const char* what;
        std::size_t record;                // the record whose wait the pause falls into
        std::chrono::milliseconds before;  // how long before that record's moment it begins
        std::chrono::milliseconds length;
        Waits waits;
    } cases[] = {
        {"inside a wait", 1, 600ms, 200ms, {0ms, 1000ms, 200ms, 1000ms, 1000ms}},
        {"ending at the record's moment", 1, 600ms, 600ms, {0ms, 1000ms, 600ms, 1000ms, 1000ms}},
        // Records 2 and 3 were due while it lasted: they follow at their own gaps.
        {"past the record's moment", 1, 600ms, 5000ms, {0ms, 1000ms, 5000ms, 1000ms, 1000ms}},
        {"from the record's moment", 1, 0ms, 2500ms, {0ms, 1000ms, 2500ms, 1000ms, 1000ms}},
        {"before the first record", 0, 0ms, 3000ms, {0ms, 3000ms, 1000ms, 1000ms, 1000ms}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkerHarness playback(5);
        playback.AddFile(0, "P_1.raw", FourRecords());
        const bool held = c.length > c.before;  // the pause is still on at the record's moment
        std::chrono::steady_clock::time_point resumeAt{};
        playback.Clock().OnSleep([&](std::size_t index, auto due) {
            if (index != c.record) return;
            playback.PlayClock().Pause(due - c.before);
            resumeAt = due - c.before + c.length;
            if (!held) playback.PlayClock().Resume(resumeAt);
        });
        playback.Start(0);
        if (held) {
            ASSERT_TRUE(playback.WaitForState(FeedState::kPaused));
            EXPECT_EQ(playback.Events().Sent().size(), c.record);  // nothing leaves meanwhile
            playback.Clock().AdvanceTo(resumeAt);
            playback.PlayClock().Resume(resumeAt);
        }
        playback.Finish();
        EXPECT_EQ(playback.Clock().Waits(), c.waits);
        EXPECT_EQ(playback.Sent(), "p0\np1\np2\np3\n");
        // Each record left at its moved moment: the pause is no lateness.
        EXPECT_EQ(playback.Status().worstLateness, 0us);
    }
}

TEST(PlaybackPause, StopEndsAPausedFeed) {
    test::WorkerHarness playback(10);
    playback.AddFile(0, "P_1.raw", FourRecords());
    playback.Clock().OnSleep([&](std::size_t index, auto due) {
        if (index == 1) playback.PlayClock().Pause(due);
    });
    playback.Start(0);
    ASSERT_TRUE(playback.WaitForState(FeedState::kPaused));
    playback.Stop();
    EXPECT_FALSE(playback.Running());
    EXPECT_EQ(playback.Status().state, FeedState::kEnded);
    EXPECT_EQ(playback.Status().endReason, "stopped");
    EXPECT_EQ(playback.Sent(), "p0\n");
    EXPECT_TRUE(playback.PlayClock().Paused());  // the pause belongs to the session, not the run
}

// A seek while paused shows at once where the feed now stands in its file: its progress is the
// found record's place, before anything leaves.
TEST(PlaybackPause, ASeekWhilePausedShowsWhereTheFeedStands) {
    test::WorkerHarness playback(10);
    const std::string file = FourRecords();
    playback.AddFile(0, "P_1.raw", file);
    playback.Clock().OnSleep([&](std::size_t index, auto due) {
        if (index == 1) playback.PlayClock().Pause(due);
    });
    playback.Start(0);
    ASSERT_TRUE(playback.WaitForState(FeedState::kPaused));
    // The record at 10:00:02.500 or after: p3, the file's fourth line.
    ASSERT_TRUE(playback.PlayClock().Seek(2500ms, playback.Clock().Now()));
    const std::uint64_t p3 = file.find(test::RawRecord(3000, "p3"));
    EXPECT_TRUE(test::WaitUntil([&] { return playback.Status().position == p3; }))
        << playback.Status().position;
    EXPECT_EQ(playback.Status().size, file.size());
    EXPECT_EQ(playback.Sent(), "");
    EXPECT_EQ(playback.Events().Sent().size(), 1u);  // p0 only
    playback.Stop();
}

}  // namespace
}  // namespace sondrel
