// A worker's treatment of NMEA records on their way: the filter keeps the others' moments,
// checksums that do not match are counted and the first told once, re-timed sentences read as
// the moment they leave, paced or joined at max speed.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/nmea/sentence.h"
#include "engine/playback_run.h"
#include "tests/engine/playback_fakes.h"
#include "tests/engine/worker_harness.h"
#include "tests/engine/write_log.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;

constexpr const char* kGga = "$GPGGA,100000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*4B";
constexpr const char* kGsv = "$GPGSV,1,1,00*79";
constexpr const char* kBadGga = "$GPGGA,100000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*00";
constexpr const char* kOther = "HDT 123.4";
constexpr const char* kRmc = "$GPRMC,100001,A,4807.038,N,01131.000,E,022.4,084.4,150124,003.1,W*6B";

nmea::NmeaOptions Options(bool retime, nmea::SentenceFilter::Mode mode, const char* list) {
    nmea::NmeaOptions options;
    options.retime = retime;
    std::string fault;
    options.filter = *nmea::SentenceFilter::FromList(mode, list, fault);
    return options;
}

TEST(NmeaPlayback, FilteredRecordsKeepTheirMomentsAndRetimedOnesReadAsTheirs) {
    test::WorkerHarness playback(100);
    playback.AddFile(0, "GPS_1.raw",
                     test::RawRecord(0, kGga) + test::RawRecord(100, kGsv) +
                         test::RawRecord(250, kBadGga) + test::RawRecord(400, kOther) +
                         test::RawRecord(600, kBadGga) + test::RawRecord(1000, kRmc));
    playback.SetOnce(true);
    playback.SetNmea(Options(true, nmea::SentenceFilter::Mode::kDrop, "gsv"));
    playback.Play(0);
    ASSERT_TRUE(playback.EndedByItself());

    // The fake wall clock starts at 04:46:05 on 17 December 2026, with the first record.
    EXPECT_EQ(playback.Sent(),
              "$GPGGA,044605,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*49\n" +
                  std::string(kBadGga) + "\n" + kOther + "\n" + kBadGga + "\n" +
                  "$GPRMC,044606,A,4807.038,N,01131.000,E,022.4,084.4,171226,003.1,W*69\n");
    // The GSV kept its moment, unsent: every record waited for its recorded gap.
    EXPECT_EQ(playback.Clock().Waits(),
              (std::vector<std::chrono::milliseconds>{0ms, 100ms, 150ms, 150ms, 200ms, 400ms}));
    const FeedStatus status = playback.Status();
    EXPECT_EQ(status.records, 5u);
    EXPECT_EQ(status.filtered, 1u);
    EXPECT_EQ(status.badChecksums, 2u);
    EXPECT_EQ(playback.Events().BadChecksums(),
              (std::vector<std::string>{"GPS_1.raw: " + std::string(kBadGga) + "\n"}));
    // Events carry what left.
    EXPECT_EQ(playback.Events().Sent().front(),
              "$GPGGA,044605,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*49\n");
}

// A feed that sends nothing still keeps its records' moments, pass after pass, never spinning
// through its file: the clock's budget of waits runs out.
TEST(NmeaPlayback, AFeedWhoseRecordsAreAllFilteredOutStillWaitsForThem) {
    test::WorkerHarness playback(6);
    playback.AddFile(0, "GYRO_1.raw", test::RawRecord(0, kOther) + test::RawRecord(500, kOther));
    playback.SetNmea(Options(false, nmea::SentenceFilter::Mode::kOnly, "GGA"));
    playback.Play(0);
    EXPECT_FALSE(playback.EndedByItself());
    EXPECT_EQ(playback.Sent(), "");
    EXPECT_EQ(playback.Clock().Waits().size(), 6u);
    EXPECT_GE(playback.Status().filtered, 5u);
}

TEST(NmeaPlayback, WithoutOptionsEveryRecordGoesAsRecordedAndBadChecksumsAreCounted) {
    test::WorkerHarness playback(100);
    playback.AddFile(
        0, "GPS_1.raw",
        test::RawRecord(0, kGga) + test::RawRecord(100, kBadGga) + test::RawRecord(200, kGsv));
    playback.SetOnce(true);
    playback.Play(0);
    EXPECT_EQ(playback.Sent(), std::string(kGga) + "\n" + kBadGga + "\n" + kGsv + "\n");
    EXPECT_EQ(playback.Status().badChecksums, 1u);
    EXPECT_EQ(playback.Status().filtered, 0u);
    EXPECT_EQ(playback.Events().BadChecksums().size(), 1u);
}

// A record is counted when its moment has passed: one still waiting when the run stops (or is
// sought away, and read again) is not.
TEST(NmeaPlayback, ABadChecksumIsCountedOnlyOnceItsMomentHasPassed) {
    test::WorkerHarness playback(2);  // the third record's wait lasts until the stop
    playback.AddFile(0, "GPS_1.raw",
                     test::RawRecord(0, kBadGga) + test::RawRecord(100, kBadGga) +
                         test::RawRecord(200, kBadGga));
    playback.Play(0);
    EXPECT_EQ(playback.Sent(), std::string(kBadGga) + "\n" + kBadGga + "\n");
    EXPECT_EQ(playback.Status().records, 2u);
    EXPECT_EQ(playback.Status().badChecksums, 2u);
    EXPECT_EQ(playback.Events().BadChecksums().size(), 1u);
}

// At max speed each record is filtered and re-timed before it is joined to the others.
TEST(NmeaPlayback, AtMaxSpeedEachRecordIsTreatedBeforeItIsJoined) {
    test::TempDir dir;
    RawFileIndex files{{0, "GPS_1.raw"}};
    std::string file;
    constexpr int kRecords = 500;
    for (int i = 0; i < kRecords; ++i) {
        // A GGA of the record's own time (10:00:00 on), and a GSV.
        char body[40];
        std::snprintf(body, sizeof body, "GPGGA,%02d%02d%02d,,", 10 + i / 3600, i / 60 % 60,
                      i % 60);
        const std::string gga =
            "$" + std::string(body) + "*" + nmea::ChecksumDigits(nmea::ChecksumOf(body));
        file += test::RawRecord(i * 1000LL, gga) + test::RawRecord(i * 1000LL + 10, kGsv);
    }
    dir.Write("SondrelData/GPS_1.raw", file);
    std::atomic<std::int32_t> poll{0};
    test::RecordingEvents events;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    SteadyPacingClock clock;
    PlaybackClock playback;
    ASSERT_TRUE(playback.SetSpeed(PlaybackClock::kMaxSpeed, clock.Now()));
    auto log = std::make_unique<test::WriteLog>();
    const test::WriteLog& writes = *log;
    PlaybackContext context{files,   dir.Root() + "SondrelData/", poll, events, lock, clock,
                            playback};
    context.settings.once = true;
    context.settings.nmea = Options(true, nmea::SentenceFilter::Mode::kOnly, "GGA");
    PlaybackRun run(std::move(log), context);
    const auto before = std::chrono::system_clock::now();
    run.StartWorkers({{0}});
    run.Join();
    const auto after = std::chrono::system_clock::now();

    std::string wire;
    for (const std::string& write : writes.Writes()) wire += write;
    std::size_t sentences = 0;
    std::size_t from = 0;
    while (from < wire.size()) {
        const std::size_t end = wire.find('\n', from) + 1;
        const std::string record = wire.substr(from, end - from);
        from = end;
        ++sentences;
        const auto sentence = nmea::ReadSentence(record);
        ASSERT_TRUE(sentence) << record;
        EXPECT_EQ(sentence->address, "GPGGA");
        EXPECT_EQ(sentence->checksum, nmea::Checksum::kMatches) << record;
        // Read as the wall clock while the run played (whole seconds, the recorded form).
        const auto ofDay = [](std::chrono::system_clock::time_point t) {
            return std::chrono::floor<std::chrono::seconds>(t) -
                   std::chrono::floor<std::chrono::days>(t);
        };
        const int h = std::stoi(record.substr(7, 2));
        const int m = std::stoi(record.substr(9, 2));
        const int s = std::stoi(record.substr(11, 2));
        const auto said = std::chrono::hours(h) + std::chrono::minutes(m) + std::chrono::seconds(s);
        const auto low = ofDay(before) - 1s;
        const auto high = ofDay(after) + 1s;
        if (low <= high) {  // not across midnight
            EXPECT_TRUE(said >= low && said <= high) << record;
        }
    }
    EXPECT_EQ(sentences, static_cast<std::size_t>(kRecords));
    EXPECT_LT(writes.Writes().size(), static_cast<std::size_t>(kRecords));  // joined
    EXPECT_EQ(run.Feeds().at(0).filtered, static_cast<std::uint64_t>(kRecords));
    EXPECT_EQ(run.Feeds().at(0).records, static_cast<std::uint64_t>(kRecords));
}

}  // namespace
}  // namespace sondrel
