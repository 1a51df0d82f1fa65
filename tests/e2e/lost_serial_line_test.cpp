// The real program on a serial line that goes away: a pseudo-terminal pair from socat under fixed
// link names, ended as an unplugged adapter ends and started again under the same names.
// Playback resumes on the line with whole records, standard error says `lost:` and `back` once
// each, and SIGTERM while the line is down ends the program with status 0 -- also when the
// program was started with its standard descriptors closed.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tests/e2e/arriving_stream.h"
#include "tests/e2e/numbered_feed.h"
#include "tests/e2e/unattended_sondrel.h"
#include "tests/support/socat_pair.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;

class LostSerialLineTest : public ::testing::Test {
  protected:
    LostSerialLineTest() : line_(root_.Path()) {
        line_.Start();
        launch_ = "COM1@,0," + gps_.Write(root_, "T1", 10ms) + ",";
        name_ = "Sondrel: COM1 (" + line_.ProgramEnd().string() + ")";
    }

    // Reads at the test's end until `count` whole records have arrived.
    static bool ReadRecords(ArrivingStream& end, std::size_t count) {
        return ReadUntil(
            {&end}, [&] { return WholeRecords(end.Text()).size() >= count; }, kDeadline);
    }

    TempDir root_;
    SocatPair line_;
    const NumberedFeed gps_{"GPS", 30, 20};
    std::string launch_;
    std::string name_;  // how standard error names the port
};

TEST_F(LostSerialLineTest, PlaybackResumesWhenTheLineComesBackUnderItsName) {
    ArrivingStream before(line_.OpenTestEnd());
    UnattendedSondrel sondrel(root_, line_.ProgramEnd().string(), launch_);
    ASSERT_TRUE(ReadRecords(before, gps_.payloads.size())) << sondrel.Errors();
    EXPECT_TRUE(gps_.FollowOneAnother(WholeRecords(before.Text())));

    line_.Stop();
    ASSERT_TRUE(sondrel.WaitForErrorLines(name_ + " lost: ")) << sondrel.Errors();
    line_.Start();
    ArrivingStream after(line_.OpenTestEnd());
    ASSERT_TRUE(sondrel.WaitForErrorLines(name_ + " back")) << sondrel.Errors();
    ASSERT_TRUE(ReadRecords(after, 2 * gps_.payloads.size())) << sondrel.Errors();
    // Records due while the line was down were dropped: the new line starts with a whole record
    // wherever the schedule is, and goes on in order.
    EXPECT_TRUE(gps_.FollowOneAnother(WholeRecords(after.Text())));

    EXPECT_EQ(sondrel.ErrorLinesStartingWith(name_ + " lost: "), 1u) << sondrel.Errors();
    EXPECT_EQ(sondrel.ErrorLinesStartingWith(name_ + " back"), 1u) << sondrel.Errors();
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
}

TEST_F(LostSerialLineTest, SigtermWhileTheLineIsDownEndsWithStatusZero) {
    ArrivingStream before(line_.OpenTestEnd());
    UnattendedSondrel sondrel(root_, line_.ProgramEnd().string(), launch_);
    ASSERT_TRUE(ReadRecords(before, 5)) << sondrel.Errors();

    line_.Stop();
    ASSERT_TRUE(sondrel.WaitForErrorLines(name_ + " lost: ")) << sondrel.Errors();
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
    EXPECT_EQ(sondrel.ErrorLinesStartingWith(name_ + " back"), 0u) << sondrel.Errors();
}

// With 0, 1 and 2 closed at the start, the report of the lost line must go nowhere, not into a
// descriptor the program opened for itself: the machine-wide lock file, opened on descriptor 2,
// took every message (a self-pipe there once took them for an exit request). Installed with
// its ZYL40.CFG, so that no message at start-up is written while descriptor 2 is still closed.
TEST_F(LostSerialLineTest, WithEveryStandardDescriptorClosedPlaybackStillResumes) {
    ArrivingStream before(line_.OpenTestEnd());
    UnattendedSondrel sondrel(root_, line_.ProgramEnd().string(), launch_, {}, true,
                              StandardDescriptors::kClosed);
    ASSERT_TRUE(ReadRecords(before, 5));

    line_.Stop();
    line_.Start();
    ArrivingStream after(line_.OpenTestEnd());
    ASSERT_TRUE(ReadRecords(after, 5));
    EXPECT_TRUE(gps_.FollowOneAnother(WholeRecords(after.Text())));
    EXPECT_EQ(ReadFile(root_.Path() / "Sondrel.lock"), "");
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0));
}

}  // namespace
}  // namespace sondrel::test
