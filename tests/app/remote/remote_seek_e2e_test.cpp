// The real Sondrel executable playing three feeds to one pseudo-terminal as a rig runs it, on a
// private session bus: a rate changed over D-Bus while the feeds are halfway through their waits
// keeps them in step, and a seek (playerctl position 120, and 10+ while paused) goes on at the
// right records of every feed, nothing from before the jump coming after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/remote/bus_client.h"
#include "tests/app/remote/private_bus.h"
#include "tests/app/remote/stamped_records.h"
#include "tests/e2e/unattended_sondrel.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

// Five minutes of each feed from 10:00:00.000, every record "$<feed>,<ms>": its recorded
// milliseconds from 10:00:00. GPS and GYRO start together, DEPTH half a second later.
struct FeedShape {
    std::string category;
    long long firstMs;
    long long gapMs;
};
const FeedShape kFeeds[] = {{"GPS", 0, 1000}, {"DEPTH", 500, 1000}, {"GYRO", 0, 200}};
constexpr long long kLengthMs = 300'000;

// A record as it arrives: its feed and recorded milliseconds.
struct Arrived {
    std::string category;
    long long ms = -1;
};

Arrived Parse(const std::string& record) {
    const std::size_t comma = record.find(',');
    if (record.empty() || record[0] != '$' || comma == std::string::npos) return {};
    return {record.substr(1, comma - 1), std::stoll(record.substr(comma + 1))};
}

std::vector<Arrived> Parsed(const StampedRecords& wire, std::size_t from = 0) {
    std::vector<Arrived> all;
    const std::vector<std::string> records = wire.Records();
    for (std::size_t i = from; i < records.size(); ++i) all.push_back(Parse(records[i]));
    return all;
}

// Whether a record of `category` came at index `from` or later.
bool CameFrom(const StampedRecords& wire, const std::string& category, std::size_t from) {
    const auto all = Parsed(wire, from);
    return std::any_of(all.begin(), all.end(),
                       [&](const Arrived& a) { return a.category == category; });
}

// The first record of each feed at or after `ms`.
long long FirstAtOrAfter(const FeedShape& feed, long long ms) {
    if (ms <= feed.firstMs) return feed.firstMs;
    return feed.firstMs + (ms - feed.firstMs + feed.gapMs - 1) / feed.gapMs * feed.gapMs;
}

// Whether the records came in recorded order across the feeds, give or take `slackMs` of
// recorded time (what a busy machine's scheduling makes of a few tens of milliseconds).
::testing::AssertionResult InStep(const std::vector<Arrived>& records, long long slackMs) {
    long long latest = -1;
    for (std::size_t i = 0; i < records.size(); ++i) {
        if (records[i].ms < latest - slackMs) {
            return ::testing::AssertionFailure()
                   << "record " << i << " (" << records[i].category << " at " << records[i].ms
                   << " ms) came after one recorded at " << latest << " ms";
        }
        latest = std::max(latest, records[i].ms);
    }
    return ::testing::AssertionSuccess();
}

// After a seek to `soughtMs`: the first record of every feed at or after it is the first that
// feed has there, and nothing recorded before it follows it.
::testing::AssertionResult GoesOnFrom(const std::vector<Arrived>& records, long long soughtMs) {
    const auto first = std::find_if(records.begin(), records.end(),
                                    [&](const Arrived& a) { return a.ms >= soughtMs; });
    for (auto it = first; it != records.end(); ++it) {
        if (it->ms < soughtMs) {
            return ::testing::AssertionFailure()
                   << it->category << " at " << it->ms << " ms came after the seek to " << soughtMs
                   << " ms";
        }
    }
    for (const FeedShape& feed : kFeeds) {
        const auto found = std::find_if(
            first, records.end(), [&](const Arrived& a) { return a.category == feed.category; });
        if (found == records.end()) {
            return ::testing::AssertionFailure() << "no " << feed.category << " after the seek";
        }
        if (found->ms != FirstAtOrAfter(feed, soughtMs)) {
            return ::testing::AssertionFailure()
                   << feed.category << " went on at " << found->ms << " ms, not "
                   << FirstAtOrAfter(feed, soughtMs) << " ms, after the seek to " << soughtMs;
        }
    }
    return ::testing::AssertionSuccess();
}

// Whether every feed has a record at or after `ms`.
bool EveryFeedReached(const StampedRecords& wire, long long ms) {
    const auto all = Parsed(wire);
    return std::all_of(std::begin(kFeeds), std::end(kFeeds), [&](const FeedShape& feed) {
        return std::any_of(all.begin(), all.end(), [&](const Arrived& a) {
            return a.category == feed.category && a.ms >= ms;
        });
    });
}

TEST(RemoteSeekTest, RateAndSeekOverDBusKeepThreeFeedsInStep) {
    PrivateBus bus;
    const BusClient client(bus);
    TempDir root;
    std::string launch = "COM1@,0,";
    for (const FeedShape& feed : kFeeds) {
        std::string file;
        for (long long ms = feed.firstMs; ms < kLengthMs; ms += feed.gapMs) {
            file += RawRecord(ms, "$" + feed.category + "," + std::to_string(ms));
        }
        root.Write("SondrelData/" + feed.category + "_T1.raw", file);
        launch += feed.category + "_T1.raw,";
    }
    PseudoTerminal line;
    StampedRecords wire(line.Master());
    UnattendedSondrel sondrel(root, line.SlavePath(), launch, bus.Environment(), true);
    const std::string service = SondrelService(sondrel.Pid());
    const std::string player = SondrelPlayer(sondrel.Pid());
    ASSERT_TRUE(client.WaitForStatus(player, "Playing")) << sondrel.Errors();
    ASSERT_TRUE(wire.WaitFor(3, kDeadline)) << sondrel.Errors();

    // Slow, then fast while GPS is in the middle of a wait that the slow rate made four seconds
    // long: the rest of that wait goes at the new rate, so GPS keeps up with GYRO.
    ASSERT_TRUE(client.SetRate(service, "0.25"));
    const std::size_t slow = wire.Count();
    ASSERT_TRUE(WaitUntil([&] { return CameFrom(wire, "GPS", slow); }, kDeadline));
    const std::size_t gpsWaits = wire.Count();
    ASSERT_TRUE(WaitUntil([&] { return CameFrom(wire, "GYRO", gpsWaits); }, kDeadline));
    ASSERT_TRUE(client.SetRate(service, "4"));
    const long long fastFromMs = Parsed(wire).back().ms;
    ASSERT_TRUE(WaitUntil([&] { return EveryFeedReached(wire, fastFromMs + 3000); }, kDeadline));
    EXPECT_TRUE(InStep(Parsed(wire), 1000));

    // To 120 s from the first record, by the current track's SetPosition.
    EXPECT_EQ(client.Playerctl({"-p", player, "position", "120"}), "");
    ASSERT_TRUE(WaitUntil([&] { return EveryFeedReached(wire, 121'000); }, kDeadline))
        << sondrel.Errors();
    EXPECT_TRUE(GoesOnFrom(Parsed(wire), 120'000));
    EXPECT_TRUE(InStep(Parsed(wire), 1000));

    // Paused, 10 s on by Seek: the pause stays, and Play goes on from there.
    EXPECT_EQ(client.Playerctl({"-p", player, "pause"}), "");
    ASSERT_TRUE(client.WaitForStatus(player, "Paused"));
    const double pausedAt = std::stod(client.Playerctl({"-p", player, "position"}));
    EXPECT_EQ(client.Playerctl({"-p", player, "position", "10+"}), "");
    EXPECT_DOUBLE_EQ(std::stod(client.Playerctl({"-p", player, "position"})), pausedAt + 10);
    EXPECT_EQ(client.Playerctl({"-p", player, "status"}), "Paused");
    // The first records at or after the moment sought, which playerctl gives in microseconds.
    const long long pausedUs = std::llround(pausedAt * 1e6);
    const long long soughtMs = (pausedUs + 10'000'000 + 999) / 1000;
    EXPECT_EQ(client.Playerctl({"-p", player, "play"}), "");
    ASSERT_TRUE(WaitUntil([&] { return EveryFeedReached(wire, soughtMs + 1000); }, kDeadline));
    const std::vector<Arrived> all = Parsed(wire);
    EXPECT_TRUE(GoesOnFrom(all, soughtMs));
    // Nothing between where the pause held the run and where it was sought ever came.
    for (const Arrived& a : all) {
        EXPECT_FALSE(a.ms * 1000 > pausedUs && a.ms < soughtMs)
            << a.category << " at " << a.ms << " ms";
    }
    EXPECT_TRUE(InStep(all, 1000));
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
    EXPECT_EQ(sondrel.Errors(), "");
}

}  // namespace
}  // namespace sondrel::test
