// What a feed's status says while it waits and once it has ended, from a worker on a
// pseudo-terminal.
#include "engine/feed_status.h"

#include <gtest/gtest.h>

#include "tests/engine/worker_harness.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;

const std::string kFirst =
    test::RawRecord(0, "$A,0") + test::RawRecord(1000, "$A,1") + test::RawRecord(2000, "$A,2");
const std::string kSecond = test::RawRecord(5000, "$B,0") + test::RawRecord(6000, "$B,1");

TEST(FeedStatus, WhileWaitingForTheNextRecord) {
    test::WorkerHarness playback(2);  // the third record's wait never ends
    playback.AddFile(0, "ST_1.raw", kFirst);
    playback.Start(0);
    ASSERT_TRUE(test::WaitUntil([&] { return playback.Clock().Parked(); }));
    const FeedStatus status = playback.Status();
    EXPECT_EQ(status.category, "ST");
    EXPECT_EQ(status.file, "ST_1.raw");
    EXPECT_TRUE(status.anySent);
    EXPECT_EQ(status.records, 2u);
    EXPECT_EQ(status.bytes, 10u);  // "$A,0\n$A,1\n"
    EXPECT_EQ(status.lastRecordTime.second, 1);
    EXPECT_EQ(status.state, FeedState::kWaiting);
    EXPECT_EQ(status.due, playback.Clock().Start() + 2000ms);
    EXPECT_EQ(status.position, 2 * kFirst.size() / 3);  // two of three equal lines read
    EXPECT_EQ(status.size, kFirst.size());
    playback.Stop();
    EXPECT_EQ(playback.Status().state, FeedState::kEnded);
    EXPECT_EQ(playback.Status().endReason, "stopped");
}

TEST(FeedStatus, AfterOnePass) {
    test::WorkerHarness playback(100);
    playback.AddFile(0, "ST_1.raw", kFirst);
    playback.AddFile(1, "ST_2.raw", kSecond);
    playback.SetOnce(true);
    playback.Play(0);
    const FeedStatus status = playback.Status();
    EXPECT_EQ(status.file, "ST_2.raw");
    EXPECT_EQ(status.records, 5u);
    EXPECT_EQ(status.bytes, 25u);
    EXPECT_EQ(status.lastRecordTime.hour, 10);
    EXPECT_EQ(status.lastRecordTime.second, 6);
    EXPECT_EQ(status.lastLateness, 0us);  // the fake clock sends each record at its moment
    EXPECT_EQ(status.state, FeedState::kEnded);
    EXPECT_EQ(status.endReason, "played once");
    EXPECT_EQ(status.position, kSecond.size());
    EXPECT_EQ(status.size, kSecond.size());
}

TEST(FeedStatus, AFileThatCannotBeOpenedEndsTheFeedWithItsReason) {
    test::WorkerHarness playback(100);
    playback.AddName(0, "GONE_1.raw");
    playback.Play(0);
    EXPECT_EQ(playback.Status().state, FeedState::kEnded);
    EXPECT_EQ(playback.Status().endReason, "cannot open the file");
    EXPECT_EQ(playback.Status().file, "GONE_1.raw");  // the file it could not play
    EXPECT_FALSE(playback.Status().anySent);
}

}  // namespace
}  // namespace sondrel
