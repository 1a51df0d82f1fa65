// The two tools together, as processes: sondrel-play sends a recording into a socat
// pseudo-terminal pair, sondrel-record records the other end, and the new recording is played
// again. What comes back must be what was sent, record for record, at the pace it was recorded.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/cli/recorded_file.h"
#include "tests/cli/socat_line.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr char kPlayer[] = SONDREL_PLAY_EXECUTABLE;
constexpr char kRecorder[] = SONDREL_RECORD_EXECUTABLE;
// Generous: the run itself lasts about five seconds, and under the sanitizers it starts slowly.
constexpr auto kDeadline = 60s;

// A record reaches the recorder once the player, socat and the recorder have each had a core in
// turn: on an idle machine within a millisecond or two of its moment. On a two-core machine
// shared with builds, one of the three now and then waits 20 to 140 ms for a core (seen in the
// player and in socat alike while this test was written), and that record, sometimes the next
// one too, comes through late; never early. So a record is on time within 15 ms (a few scheduler
// slices and the stamps' whole milliseconds) of its moment, counted from the record that came
// through soonest, and at least three in four must be. Gaps scaled (by as little as 1 %),
// drifting or cut to whole seconds put most records off, so this still fails them; how closely
// the player keeps time is bench/'s question.
constexpr long long kOnTime = 15;

// The player reads lines in pieces of 254 characters, stamp and line end included; this payload
// fills one exactly, so it is the longest that still goes as one record.
constexpr std::size_t kLongestPayload = 254 - 24 - 1;

struct Sent {
    long long at;      // milliseconds after the first record
    std::string text;  // the payload in the file
    std::string wire;  // what the player sends of it
};

// Some tens of records at irregular gaps of 40 to 300 ms; one fills the player's piece, one ends
// in CR LF, which the player sends as LF (it reads RAW files in text mode).
std::vector<Sent> Recording() {
    constexpr long long gaps[] = {40,  300, 75,  180, 55,  260, 120, 40, 215, 90,
                                  300, 65,  140, 45,  235, 100, 170, 50, 285, 80,
                                  125, 60,  200, 40,  155, 95,  270, 70, 110};
    std::vector<Sent> sent;
    long long at = 0;
    for (std::size_t i = 0; i <= std::size(gaps); ++i) {
        char text[32];
        std::snprintf(text, sizeof text, "$HEHDT,%03zu.%zu,T", i * 37 % 360, i % 10);
        sent.push_back({at, text, std::string(text) + "\n"});
        if (i < std::size(gaps)) at += gaps[i];
    }
    std::string longest = "$PSNDL,";
    longest.resize(kLongestPayload, 'L');
    sent[7].text = longest;
    sent[7].wire = longest + "\n";
    sent[19].text = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\r";
    sent[19].wire = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A\n";
    return sent;
}

TEST(RoundTrip, WhatIsPlayedIsRecordedWithItsGapsAndPlaysAgainTheSame) {
    TempDir dir;
    const std::vector<Sent> sent = Recording();
    std::string original;
    std::string wire;
    for (const Sent& each : sent) {
        original += RawRecord(each.at, each.text);
        wire += each.wire;
    }
    dir.Write("GYRO_T0115.raw", original);
    const fs::path rec = dir.Path() / "rec";
    fs::create_directory(rec);
    const std::map<std::string, std::string> lock{{"SONDREL_LOCK", dir.Root() + "Sondrel.lock"}};

    SocatLine line(dir.Path());
    ChildProcess recorder({kRecorder, "--from", line.RecorderEnd(), "--category", "GYRO", "--dir",
                           rec.string(), "--utc"},
                          {}, dir.Path().string());
    // Only once it holds the line: what the player sent before would be lost.
    ASSERT_TRUE(WaitUntil([&] { return recorder.Errors().find("recording ") != std::string::npos; },
                          kDeadline))
        << recorder.Errors();

    ChildProcess player(
        {kPlayer, "--once", "--quiet", "--to", line.InstrumentEnd(), "GYRO_T0115.raw"}, lock,
        dir.Path().string());
    ASSERT_EQ(player.WaitForExit(kDeadline), 0) << player.Errors();
    EXPECT_EQ(player.Errors(), "");
    ASSERT_TRUE(
        WaitUntil([&] { return Records(RecordedBytes(rec)).size() == sent.size(); }, kDeadline))
        << Records(RecordedBytes(rec)).size() << " records; " << recorder.Errors();
    recorder.Signal(SIGTERM);
    ASSERT_EQ(recorder.WaitForExit(kDeadline), 0) << recorder.Errors();
    // Not a word of a lost line: the player closing its end is no hang-up.
    EXPECT_EQ(recorder.Errors(), "sondrel-record: recording " + line.RecorderEnd() + " into " +
                                     rec.string() + "/GYRO_YYYYMMDD.raw\n");

    const auto recorded = Records(RecordedBytes(rec));
    ASSERT_EQ(recorded.size(), sent.size());
    std::vector<long long> late;  // each record's recorded moment less its original one
    for (std::size_t i = 0; i < sent.size(); ++i) {
        EXPECT_EQ(recorded[i].line, sent[i].wire) << "record " << i;
        late.push_back(StampMs(recorded[i].stamp) - sent[i].at);
    }
    const long long soonest = *std::min_element(late.begin(), late.end());
    std::size_t onTime = 0;
    std::string shown;
    for (long long& each : late) {
        each -= soonest;
        if (each <= kOnTime) ++onTime;
        shown += " " + std::to_string(each);
    }
    EXPECT_GE(onTime * 4, sent.size() * 3) << "ms late, record by record:" << shown;

    // Played again, as docs/rigs.md shows it: the same bytes as the first playing sent.
    ChildProcess replay({"sh", "-c", R"(exec "$0" "$@" >replayed)", kPlayer, "--once",
                         "--speed=max", "--quiet", "--to", "-", OnlyRawFile(rec).string()},
                        lock, dir.Path().string());
    ASSERT_EQ(replay.WaitForExit(kDeadline), 0) << replay.Errors();
    EXPECT_EQ(ReadFile(dir.Path() / "replayed"), wire);
}

}  // namespace
}  // namespace sondrel::test
