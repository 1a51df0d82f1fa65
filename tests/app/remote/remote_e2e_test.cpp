// The real Sondrel executable as a rig runs it (unattended, started by a launch argument on a
// pseudo-terminal) on a private session bus, controlled by the real playerctl and dbus-send:
// pause holds the wire, play goes on without a burst, the rate shortens the gaps, stop ends the
// run, Quit ends the program; one pause reaches every copy; and without a bus nothing changes.
//
// The pace is judged by the player's own clock, as MPRIS tells it (Position), not by how long
// the test waited: on a shared machine a record may leave late, never early. So the wire is held
// to the clock (no record leaves before the clock reaches its recorded time, and the wire keeps
// up with the clock), and the clock's rate is bounded by readings taken between known moments.
#include <gtest/gtest.h>

#include <chrono>
#include <limits>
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
// What a clock's rate may differ by from the one asked for, between readings that bound it (the
// clock's and the readings' rounding to microseconds).
constexpr double kRateSlack = 1.01;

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

using Clock = std::chrono::steady_clock;

// The player's clock as MPRIS tells it: Position, the recorded time from the run's first moment,
// and the moments just before and after it was asked, between which the player read it.
struct ClockReading {
    Clock::time_point before;
    Clock::time_point after;
    std::chrono::microseconds position{};
};

std::optional<ClockReading> ReadClock(const BusClient& client, const std::string& service) {
    ClockReading reading;
    reading.before = Clock::now();
    std::string reply;
    const bool sent = client.Send(service,
                                  {"org.freedesktop.DBus.Properties.Get",
                                   "string:org.mpris.MediaPlayer2.Player", "string:Position"},
                                  &reply);
    reading.after = Clock::now();
    const std::string int64 = "int64 ";
    const std::size_t at = reply.find(int64);
    if (!sent || at == std::string::npos) return std::nullopt;
    reading.position = std::chrono::microseconds(std::stoll(reply.substr(at + int64.size())));
    return reading;
}

// Reads the clock until it stands `span` of recorded time past `from`.
std::optional<ClockReading> ClockPast(const BusClient& client, const std::string& service,
                                      const ClockReading& from, std::chrono::milliseconds span) {
    std::optional<ClockReading> reading;
    const bool past = WaitUntil(
        [&] {
            reading = ReadClock(client, service);
            return reading && reading->position >= from.position + span;
        },
        kDeadline);
    return past ? reading : std::nullopt;
}

// The least and the most the clock's rate can have been between two readings: the recorded time
// it moved over the longest and the shortest wall time that can have passed between them.
struct RateBounds {
    double least = 0;
    double most = 0;
};

RateBounds RateBetween(const ClockReading& first, const ClockReading& second) {
    using Seconds = std::chrono::duration<double>;
    const double moved = Seconds(second.position - first.position).count();
    const double longest = Seconds(second.after - first.before).count();
    const double shortest = Seconds(second.before - first.after).count();
    return {moved / longest,
            shortest > 0 ? moved / shortest : std::numeric_limits<double>::infinity()};
}

// When a record of the feed ("$IITST,<n>,...") was recorded: n gaps after the first.
std::chrono::microseconds RecordedAt(const std::string& record) {
    const std::size_t comma = record.find(',');
    return std::chrono::microseconds(kGap) * std::stoll(record.substr(comma + 1));
}

// Whether the wire keeps to the player's clock: every record on it had been reached by the
// clock (read after the records were looked at), and the wire keeps up with the clock (a record
// at or past where the clock stood comes).
::testing::AssertionResult KeepsToTheClock(StampedRecords& wire, const BusClient& client,
                                           const std::string& service) {
    const std::vector<std::string> sent = wire.Records();
    const auto clock = ReadClock(client, service);
    if (!clock) return ::testing::AssertionFailure() << "no Position";
    for (std::size_t i = 0; i < sent.size(); ++i) {
        if (RecordedAt(sent[i]) > clock->position) {
            return ::testing::AssertionFailure()
                   << "record " << i << " (recorded at " << RecordedAt(sent[i]).count()
                   << " us) left before the clock reached it (" << clock->position.count()
                   << " us)";
        }
    }
    const bool caughtUp = WaitUntil(
        [&] {
            const std::vector<std::string> now = wire.Records();
            return !now.empty() && RecordedAt(now.back()) >= clock->position;
        },
        kDeadline);
    if (!caughtUp) {
        return ::testing::AssertionFailure()
               << "no record reached the clock's " << clock->position.count() << " us";
    }
    return ::testing::AssertionSuccess();
}

// Whether no record comes for a window of several recorded gaps.
bool StaysQuiet(StampedRecords& wire) {
    const std::size_t before = wire.Count();
    return !wire.WaitFor(before + 1, kQuietGaps * kGap);
}

class RemoteControlTest : public ::testing::Test {
  protected:
    PrivateBus bus_;
    BusClient client_{bus_};
    // A minute of records, so that the clock never comes round to the first one again.
    const NumberedFeed gps_{"GPS", 300};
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
    // The recorded pace: the clock runs at the recorded rate over a second of recorded time,
    // and the wire keeps to it.
    ASSERT_TRUE(wire.WaitFor(2, kDeadline)) << rig.sondrel.Errors();
    const auto paced = ReadClock(client_, service);
    ASSERT_TRUE(paced);
    const auto pacedLater = ClockPast(client_, service, *paced, 5 * kGap);
    ASSERT_TRUE(pacedLater);
    const RateBounds recorded = RateBetween(*paced, *pacedLater);
    EXPECT_LE(recorded.least, 1.0 * kRateSlack) << recorded.most;
    EXPECT_GE(recorded.most, 1.0 / kRateSlack) << recorded.least;
    EXPECT_TRUE(KeepsToTheClock(wire, client_, service));

    // Pause holds the wire and the clock.
    EXPECT_EQ(client_.Playerctl({"-p", "sondrel", "pause"}), "");
    ASSERT_TRUE(client_.WaitForStatus("sondrel", "Paused"));
    const auto paused = ReadClock(client_, service);
    ASSERT_TRUE(paused);
    EXPECT_TRUE(StaysQuiet(wire)) << wire.Count() << " records";
    const auto stillPaused = ReadClock(client_, service);
    ASSERT_TRUE(stillPaused);
    EXPECT_EQ(stillPaused->position, paused->position);

    // Play goes on from where the clock stood: the records due during the pause are not sent in
    // a burst (none leaves before the clock reaches it), and the next ones keep to the clock.
    const std::size_t held = wire.Count();
    EXPECT_EQ(client_.Playerctl({"-p", "sondrel", "play"}), "");
    ASSERT_TRUE(client_.WaitForStatus("sondrel", "Playing"));
    ASSERT_TRUE(wire.WaitFor(held + 4, kDeadline));
    EXPECT_TRUE(KeepsToTheClock(wire, client_, service)) << "a burst after the pause";

    // The rate makes the clock, and the wire with it, run four times as fast: over eight
    // seconds of recorded time the clock's rate is bounded about 4, and well above 1.
    ASSERT_TRUE(client_.SetRate(service, "4"));
    std::string rate;
    ASSERT_TRUE(client_.Send(service,
                             {"org.freedesktop.DBus.Properties.Get",
                              "string:org.mpris.MediaPlayer2.Player", "string:Rate"},
                             &rate));
    EXPECT_NE(rate.find("double 4"), std::string::npos) << rate;
    const auto faster = ReadClock(client_, service);
    ASSERT_TRUE(faster);
    const auto fasterLater = ClockPast(client_, service, *faster, 40 * kGap);
    ASSERT_TRUE(fasterLater);
    const RateBounds fourfold = RateBetween(*faster, *fasterLater);
    EXPECT_LE(fourfold.least, 4.0 * kRateSlack) << fourfold.most;
    EXPECT_GE(fourfold.most, 4.0 / kRateSlack) << fourfold.least;
    EXPECT_GT(fourfold.least, 1.0) << "the clock did not run faster than recorded";
    EXPECT_TRUE(KeepsToTheClock(wire, client_, service));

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
    const Clock::time_point started = Clock::now();
    Rig rig(gps, {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}});
    ASSERT_TRUE(rig.wire.WaitFor(4, kDeadline)) << rig.sondrel.Errors();
    const std::vector<std::string> records = rig.wire.Records();
    EXPECT_TRUE(gps.FollowOneAnother(records));
    // Paced, not sent at once: with no clock to ask, a record is held to the one bound a busy
    // machine cannot break, that it leaves no sooner than its recorded time after the start.
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_GE(rig.wire.ArrivedAt(i) - started, RecordedAt(records.at(i))) << "record " << i;
    }
    EXPECT_EQ(rig.sondrel.Terminate(), std::optional<int>(0));
    EXPECT_EQ(rig.sondrel.Errors(), "");
}

}  // namespace
}  // namespace sondrel::test
