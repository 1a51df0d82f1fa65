// The real Sondrel executable as a rig runs it (unattended, started by a launch argument on a
// pseudo-terminal) on a private session bus, controlled by the real playerctl and dbus-send:
// pause holds the wire, play goes on without a burst, the rate shortens the gaps, stop ends the
// run, Quit ends the program; one pause reaches every copy; and without a bus nothing changes.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/remote/bus_client.h"
#include "tests/app/remote/private_bus.h"
#include "tests/app/remote/stamped_records.h"
#include "tests/e2e/numbered_feed.h"
#include "tests/e2e/unattended_sondrel.h"
#include "tests/support/child_process.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;

// The recorded gap between records, and how many of them make a window in which a held wire
// must stay quiet.
constexpr std::chrono::milliseconds kGap = 200ms;
constexpr int kQuietGaps = 5;
constexpr double kGapMs = static_cast<double>(kGap.count());

// One copy of Sondrel, installed with its ZYL40.CFG, on a line of its own, playing a feed from
// its launch argument.
struct Rig {
    Rig(const NumberedFeed& feed, const std::map<std::string, std::string>& environment)
        : sondrel(root, line.SlavePath(), "COM1@,0," + feed.Write(root, "T1", kGap) + ",",
                  environment, true) {}

    TempDir root;
    PseudoTerminal line;
    StampedRecords wire{line.Master()};
    UnattendedSondrel sondrel;
};

// Whether no record comes for a window of several recorded gaps.
bool StaysQuiet(StampedRecords& wire) {
    const std::size_t before = wire.Count();
    return !wire.WaitFor(before + 1, kQuietGaps * kGap);
}

class RemoteControlTest : public ::testing::Test {
  protected:
    PrivateBus bus_;
    BusClient client_{bus_};
    const NumberedFeed gps_{"GPS", 20};
};

TEST_F(RemoteControlTest, PlayerctlHoldsResumesSpeedsAndStopsTheWire) {
    auto follow = std::make_unique<ChildProcess>(
        std::vector<std::string>{"sh", "-c", "exec \"$0\" \"$@\" 1>&2", "playerctl", "--follow",
                                 "-p", "sondrel", "status"},
        bus_.Environment(), "/");
    Rig rig(gps_, bus_.Environment());
    const std::string service = SondrelService(rig.sondrel.Pid());
    StampedRecords& wire = rig.wire;

    ASSERT_TRUE(client_.WaitForStatus("sondrel", "Playing")) << rig.sondrel.Errors();
    EXPECT_EQ(client_.Playerctl({"-p", "sondrel", "metadata", "title"}), "COM1: GPS");
    // The recorded pace, measured once the program has settled: a feed that starts late under
    // load catches up on its schedule at first. Means over several gaps, so one record that
    // leaves a little late on a busy machine does not decide.
    const std::size_t settled = wire.Count() + 1;
    ASSERT_TRUE(wire.WaitFor(settled + 5, kDeadline)) << rig.sondrel.Errors();
    EXPECT_GT(wire.MeanGapMs(settled, settled + 4), kGapMs * 0.6);

    // Pause holds the wire.
    EXPECT_EQ(client_.Playerctl({"-p", "sondrel", "pause"}), "");
    ASSERT_TRUE(client_.WaitForStatus("sondrel", "Paused"));
    EXPECT_TRUE(StaysQuiet(wire)) << wire.Count() << " records";

    // Play goes on from where the feed stood: the records due during the pause are not sent,
    // and the next ones keep the recorded gaps.
    const std::size_t held = wire.Count();
    EXPECT_EQ(client_.Playerctl({"-p", "sondrel", "play"}), "");
    ASSERT_TRUE(client_.WaitForStatus("sondrel", "Playing"));
    ASSERT_TRUE(wire.WaitFor(held + 4, kDeadline));
    EXPECT_GT(wire.MeanGapMs(held, held + 3), kGapMs * 0.6) << "a burst after the pause";

    // The rate divides the gaps from the next wait on.
    ASSERT_TRUE(client_.SetRate(service, "4"));
    std::string rate;
    ASSERT_TRUE(client_.Send(service,
                             {"org.freedesktop.DBus.Properties.Get",
                              "string:org.mpris.MediaPlayer2.Player", "string:Rate"},
                             &rate));
    EXPECT_NE(rate.find("double 4"), std::string::npos) << rate;
    const std::size_t faster = wire.Count() + 2;
    ASSERT_TRUE(wire.WaitFor(faster + 9, kDeadline));
    const double fasterMs = wire.MeanGapMs(faster, faster + 8);
    EXPECT_GT(fasterMs, kGapMs / 4 * 0.6);
    EXPECT_LT(fasterMs, kGapMs / 4 * 1.5);

    // Stop ends the run: the wire goes quiet.
    EXPECT_EQ(client_.Playerctl({"-p", "sondrel", "stop"}), "");
    ASSERT_TRUE(client_.WaitForStatus("sondrel", "Stopped"));
    EXPECT_TRUE(StaysQuiet(wire)) << wire.Count() << " records";
    // Nothing was skipped or sent twice along the way.
    EXPECT_TRUE(gps_.FollowOneAnother(wire.Records()));

    // A follower saw each change, whatever order the tools ran in.
    EXPECT_TRUE(WaitUntil([&] { return follow->Errors().find("Stopped\n") != std::string::npos; },
                          kDeadline));
    EXPECT_EQ(follow->Errors(), "Playing\nPaused\nPlaying\nStopped\n");

    // Quit ends the program as Exit does.
    EXPECT_TRUE(client_.Send(service, {"org.mpris.MediaPlayer2.Quit"}));
    EXPECT_EQ(rig.sondrel.WaitForExit(), std::optional<int>(0)) << rig.sondrel.Errors();
    EXPECT_EQ(rig.sondrel.Errors(), "");
}

TEST_F(RemoteControlTest, AllPlayersPauseHoldsEveryCopy) {
    Rig first(gps_, bus_.Environment());
    Rig second(gps_, bus_.Environment());
    for (Rig* rig : {&first, &second}) {
        ASSERT_TRUE(client_.WaitForStatus(SondrelPlayer(rig->sondrel.Pid()), "Playing"));
        ASSERT_TRUE(rig->wire.WaitFor(2, kDeadline)) << rig->sondrel.Errors();
    }

    EXPECT_EQ(client_.Playerctl({"--all-players", "pause"}), "");
    for (Rig* rig : {&first, &second}) {
        ASSERT_TRUE(client_.WaitForStatus(SondrelPlayer(rig->sondrel.Pid()), "Paused"));
    }
    // One window for both: the second copy's wire is looked at after the same wait.
    const std::size_t secondHeld = second.wire.Count();
    EXPECT_TRUE(StaysQuiet(first.wire));
    EXPECT_EQ(second.wire.Count(), secondHeld);
    for (Rig* rig : {&first, &second}) {
        EXPECT_EQ(rig->sondrel.Terminate(), std::optional<int>(0)) << rig->sondrel.Errors();
    }
}

TEST(RemoteWithoutBus, PlaysAsBeforeAndSaysNothing) {
    const NumberedFeed gps("GPS", 20);
    Rig rig(gps, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}});
    ASSERT_TRUE(rig.wire.WaitFor(4, kDeadline)) << rig.sondrel.Errors();
    EXPECT_TRUE(gps.FollowOneAnother(rig.wire.Records()));
    EXPECT_GT(rig.wire.MeanGapMs(1, 3), kGapMs * 0.6);
    EXPECT_EQ(rig.sondrel.Terminate(), std::optional<int>(0));
    EXPECT_EQ(rig.sondrel.Errors(), "");
}

}  // namespace
}  // namespace sondrel::test
