// One sondrel-play driving three lines at once: two serial lines (socat pairs of
// pseudo-terminals) and UDP on 127.0.0.1. Each feed arrives on its own line only, a feed named
// for two lines arrives on both, feeds recorded at the same moments leave together, and a
// serial line that goes away and comes back, or one another copy of Sondrel holds, never holds
// up the other two.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "session/line_locks.h"
#include "tests/e2e/arriving_stream.h"
#include "tests/e2e/numbered_feed.h"
#include "tests/support/child_process.h"
#include "tests/support/loopback.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/socat_pair.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

using Args = std::vector<std::string>;

const std::string kPlayer = SONDREL_TEST_BINARY_DIR "/cli/sondrel-play";
// Generous: sanitizer builds start slowly on a loaded machine, and a line that comes back is
// retried about once a second.
constexpr std::chrono::milliseconds kDeadline{60000};

std::string Payload(const std::string& category, int index) {
    return "$" + category + "," + std::to_string(index) + "\n";
}

std::vector<std::string> Payloads(const std::string& category, int count) {
    std::vector<std::string> payloads;
    for (int i = 0; i < count; ++i) payloads.push_back(Payload(category, i));
    return payloads;
}

// The records of `stream` that belong to `category`, in order.
std::vector<std::string> RecordsOf(const std::string& stream, const std::string& category) {
    std::vector<std::string> found;
    for (const std::string& record : WholeRecords(stream)) {
        if (record.starts_with("$" + category + ",")) found.push_back(record);
    }
    return found;
}

std::size_t Count(const ArrivingStream& stream) {
    return WholeRecords(stream.Text()).size();
}

class ManyLinesTest : public ::testing::Test {
  protected:
    ManyLinesTest() : gpsLine_(Folder("gps")), gyroLine_(Folder("gyro")) {
        gpsLine_.Start();
        gyroLine_.Start();
        udp_ = BoundUdp(AF_INET, "127.0.0.1");
        udpAddress_ = "udp://127.0.0.1:" + std::to_string(LocalPort(udp_.Get()));
    }

    std::filesystem::path Folder(const std::string& name) {
        const std::filesystem::path folder = dir_.Path() / name;
        std::filesystem::create_directories(folder);
        return folder;
    }

    // GPS, GYRO and DEPTH, each `count` records recorded `gapMs` apart from the same moment.
    Args WriteFeeds(int count, int gapMs) {
        Args files;
        for (const char* category : {"GPS", "GYRO", "DEPTH"}) {
            std::string records;
            for (int i = 0; i < count; ++i) {
                records += RawRecord(static_cast<long long>(i) * gapMs,
                                     "$" + std::string(category) + "," + std::to_string(i));
            }
            files.push_back(dir_.Write(std::string(category) + "_1.raw", records).string());
        }
        return files;
    }

    std::unique_ptr<ChildProcess> StartPlayer(Args arguments) {
        arguments.insert(arguments.begin(), kPlayer);
        return std::make_unique<ChildProcess>(
            arguments, std::map<std::string, std::string>{{"SONDREL_LOCK", dir_.Root() + "lock"}},
            dir_.Path().string());
    }

    static bool WaitForError(ChildProcess& player, const std::string& text) {
        return WaitUntil([&] { return player.Errors().find(text) != std::string::npos; },
                         kDeadline);
    }

    TempDir dir_;
    SocatPair gpsLine_;
    SocatPair gyroLine_;
    UniqueFd udp_;
    std::string udpAddress_;
};

TEST_F(ManyLinesTest, EachFeedArrivesOnItsLinesOnlyAndSameMomentRecordsLeaveTogether) {
    constexpr int kCount = 12;
    const Args files = WriteFeeds(kCount, 100);
    ArrivingStream gps(gpsLine_.OpenTestEnd());
    ArrivingStream gyro(gyroLine_.OpenTestEnd());
    ArrivingStream udp(std::move(udp_));
    // GYRO is copied to its serial line and to UDP; DEPTH goes to the plain line.
    Args arguments{"--once", "--quiet",
                   "--to",   "GPS=" + gpsLine_.ProgramEnd().string(),
                   "--to",   "gyro=" + gyroLine_.ProgramEnd().string(),
                   "--to",   "GYRO=" + udpAddress_,
                   "--to",   udpAddress_};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const auto player = StartPlayer(arguments);

    // Records are 100 ms apart: the lines never stand more than two records apart (loose, so a
    // loaded machine cannot fail it; the spread itself is measured under bench/).
    std::size_t widestSpread = 0;
    const bool all = ReadUntil(
        {&gps, &gyro, &udp},
        [&] {
            const std::size_t counts[] = {Count(gps), Count(gyro),
                                          RecordsOf(udp.Text(), "DEPTH").size()};
            const auto [low, high] = std::minmax_element(std::begin(counts), std::end(counts));
            widestSpread = std::max(widestSpread, *high - *low);
            return Count(gps) == kCount && Count(gyro) == kCount &&
                   Count(udp) == 2 * static_cast<std::size_t>(kCount);
        },
        kDeadline);
    ASSERT_TRUE(all) << player->Errors();
    EXPECT_EQ(player->WaitForExit(kDeadline), 0) << player->Errors();

    EXPECT_EQ(WholeRecords(gps.Text()), Payloads("GPS", kCount));
    EXPECT_EQ(WholeRecords(gyro.Text()), Payloads("GYRO", kCount));
    EXPECT_EQ(RecordsOf(udp.Text(), "GYRO"), Payloads("GYRO", kCount));
    EXPECT_EQ(RecordsOf(udp.Text(), "DEPTH"), Payloads("DEPTH", kCount));
    EXPECT_LE(widestSpread, 2u);
    // On the shared line, both records of a moment come before either of the next moment's.
    const std::vector<std::string> shared = WholeRecords(udp.Text());
    const auto at = [&](const std::string& record) {
        return std::ranges::find(shared, record) - shared.begin();
    };
    for (int i = 0; i + 1 < kCount; ++i) {
        EXPECT_LT(std::max(at(Payload("GYRO", i)), at(Payload("DEPTH", i))),
                  std::min(at(Payload("GYRO", i + 1)), at(Payload("DEPTH", i + 1))))
            << "moment " << i;
    }
}

TEST_F(ManyLinesTest, ALostLineComesBackWhileTheOthersKeepPlaying) {
    constexpr int kCount = 20;
    const Args files = WriteFeeds(kCount, 50);
    ArrivingStream gps(gpsLine_.OpenTestEnd());
    ArrivingStream gyro(gyroLine_.OpenTestEnd());
    ArrivingStream udp(std::move(udp_));
    const std::string gpsName = gpsLine_.ProgramEnd().string();
    Args arguments{"--quiet",
                   "--to",
                   "GPS=" + gpsName,
                   "--to",
                   "GYRO=" + gyroLine_.ProgramEnd().string(),
                   "--to",
                   "DEPTH=" + udpAddress_};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const auto player = StartPlayer(arguments);
    ASSERT_TRUE(ReadUntil(
        {&gps, &gyro, &udp}, [&] { return Count(gps) >= 3 && Count(gyro) >= 3 && Count(udp) >= 3; },
        kDeadline))
        << player->Errors();

    gpsLine_.Stop();
    ASSERT_TRUE(WaitForError(*player, "sondrel-play: " + gpsName + " lost: ")) << player->Errors();
    // While the GPS line is down, the others go on.
    const std::size_t gyroBefore = Count(gyro);
    const std::size_t udpBefore = Count(udp);
    EXPECT_TRUE(ReadUntil(
        {&gyro, &udp},
        [&] { return Count(gyro) >= gyroBefore + 10 && Count(udp) >= udpBefore + 10; }, kDeadline))
        << player->Errors();

    gpsLine_.Start();
    ArrivingStream back(gpsLine_.OpenTestEnd());
    ASSERT_TRUE(WaitForError(*player, "sondrel-play: " + gpsName + " back")) << player->Errors();
    EXPECT_TRUE(ReadUntil(
        {&back, &gyro, &udp}, [&] { return Count(back) >= 3; }, kDeadline))
        << player->Errors();

    player->Signal(SIGTERM);
    EXPECT_EQ(player->WaitForExit(kDeadline), 0) << player->Errors();
    // No line ever carried another feed's records, nor a broken one.
    for (const auto& [stream, category] :
         {std::pair{&gps, "GPS"}, {&back, "GPS"}, {&gyro, "GYRO"}, {&udp, "DEPTH"}}) {
        const std::vector<std::string> records = WholeRecords(stream->Text());
        EXPECT_EQ(RecordsOf(stream->Text(), category), records) << category;
    }
}

// Another copy of Sondrel holds the GPS line (its lock file held): the other lines play on
// meanwhile, and GPS goes on once it is let go.
TEST_F(ManyLinesTest, ALineHeldByAnotherCopyHoldsUpNoOtherLine) {
    const Args files = WriteFeeds(20, 50);
    ArrivingStream gps(gpsLine_.OpenTestEnd());
    ArrivingStream udp(std::move(udp_));
    const std::string gpsName = gpsLine_.ProgramEnd().string();
    const UniqueFd held(::open((dir_.Root() + "lock.line-" + LineLockKey(gpsName)).c_str(),
                               O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(held.Valid());
    ASSERT_EQ(::flock(held.Get(), LOCK_EX), 0);
    Args arguments{"--quiet", "--to", "GPS=" + gpsName, "--to", udpAddress_};
    arguments.insert(arguments.end(), files.begin(), files.end());
    const auto player = StartPlayer(arguments);

    ASSERT_TRUE(ReadUntil(
        {&gps, &udp}, [&] { return Count(udp) >= 20; }, kDeadline))
        << player->Errors();
    EXPECT_EQ(gps.Text(), "");
    ASSERT_EQ(::flock(held.Get(), LOCK_UN), 0);
    EXPECT_TRUE(ReadUntil(
        {&gps, &udp}, [&] { return Count(gps) >= 3; }, kDeadline))
        << player->Errors();
    EXPECT_EQ(RecordsOf(gps.Text(), "GPS"), WholeRecords(gps.Text()));
    player->Signal(SIGTERM);
    EXPECT_EQ(player->WaitForExit(kDeadline), 0) << player->Errors();
}

// A serial line whose reader stops holds up neither its feed's copy nor another feed: GPS goes to
// a pseudo-terminal nobody reads and, copied, to UDP; GYRO goes to UDP. While the terminal takes
// nothing the UDP line gets every record, the stalled line is named on standard error, and once
// read again it has every GPS record in order (the stall is within its backlog of 10 s) and says
// it takes records again.
TEST_F(ManyLinesTest, AStalledReaderHoldsUpNoOtherLineAndLosesNothingWithinItsBacklog) {
    constexpr int kCount = 600;  // 6 s; 120 kB of GPS, far more than a terminal holds
    std::string gps;
    std::string gyro;
    for (int i = 0; i < kCount; ++i) {
        gps += RawRecord(i * 10LL, "$GPS," + std::to_string(i) + "," + std::string(190, 'x'));
        gyro += RawRecord(i * 10LL, "$GYRO," + std::to_string(i));
    }
    const std::string gpsFile = dir_.Write("GPS_1.raw", gps).string();
    const std::string gyroFile = dir_.Write("GYRO_1.raw", gyro).string();
    PseudoTerminal terminal;
    ArrivingStream udp(std::move(udp_));
    const auto player =
        StartPlayer({"--quiet", "--once", "--to", "GPS=" + terminal.SlavePath(), "--to",
                     "GPS=" + udpAddress_, "--to", "GYRO=" + udpAddress_, gpsFile, gyroFile});

    const std::string named =
        "sondrel-play: GPS \u2192 " + terminal.SlavePath() + ": the line takes no records, ";
    ASSERT_TRUE(ReadUntil(
        {&udp}, [&] { return player->Errors().find(named) != std::string::npos; }, kDeadline))
        << player->Errors();
    // Every record of both feeds on UDP while the terminal is still not read.
    ASSERT_TRUE(ReadUntil(
        {&udp}, [&] { return Count(udp) >= 2 * static_cast<std::size_t>(kCount); }, kDeadline))
        << player->Errors();
    const std::vector<std::string> udpGps = RecordsOf(udp.Text(), "GPS");
    EXPECT_EQ(RecordsOf(udp.Text(), "GYRO"), Payloads("GYRO", kCount));
    ASSERT_EQ(udpGps.size(), static_cast<std::size_t>(kCount));

    const std::string last = "$GPS," + std::to_string(kCount - 1) + "," + std::string(190, 'x');
    EXPECT_EQ(RecordsOf(terminal.ReadUntil(last + "\n", kDeadline), "GPS"), udpGps);
    EXPECT_EQ(player->WaitForExit(kDeadline), 0) << player->Errors();
    EXPECT_NE(
        player->Errors().find("sondrel-play: " + terminal.SlavePath() + ": taking records again"),
        std::string::npos)
        << player->Errors();
}

}  // namespace
}  // namespace sondrel::test
