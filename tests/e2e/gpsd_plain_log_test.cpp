// The real consumer of a log replay: gpsd reads sondrel-play's replay of a plain NMEA log (RMC
// and GGA each second, an AIS line between the fixes, no stamps of its own) over a serial line (a
// socat pair of pseudo-terminals) and reports its fixes with their recorded times, at the pace
// they were recorded.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <map>
#include <optional>
#include <string>

#include "scripts/sample-data/sample_logs.h"
#include "tests/e2e/gpsd_consumer.h"
#include "tests/support/child_process.h"
#include "tests/support/socat_pair.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

constexpr auto kDeadline = 30s;
constexpr int kSeconds = 12;
constexpr double kSpeed = 2;
// gpsd reports a fix when its cycle ends, on a later sentence or a timeout of its own, so a
// report comes a little after the fix's sentences; this is what the gaps between reports may
// differ from the recorded gaps at the speed played.
constexpr auto kReportSlack = 250ms;

TEST(GpsdPlainLog, GpsdReportsTheLogsFixesAtTheirRecordedTimesAndPace) {
    const auto program = GpsdConsumer::Program();
    if (!program) {
        GTEST_SKIP() << "gpsd is not installed (Debian packages gpsd and gpsd-clients; "
                        "scripts/install-deps installs them)";
    }
    TempDir root;
    const std::string log =
        root.Write("voyage.nmea",
                   sample::PlainNmeaLog(sample::UtcTime{2026, 1, 15, 8, 0, 0, 0}, kSeconds))
            .string();
    SocatPair line(root.Path());
    line.Start();

    GpsdConsumer gpsd(*program, root, line.TestEnd().string());
    ASSERT_TRUE(gpsd.Watch(kDeadline)) << gpsd.Errors();
    ChildProcess player({SONDREL_PLAY_EXECUTABLE, "--speed=2", "--once", "--quiet", "--to",
                         line.ProgramEnd().string(), log},
                        {}, root.Path().string());

    // When each recorded second was first reported.
    std::map<std::string, Clock::time_point> reported;
    const auto collect = [&] {
        const auto now = Clock::now();
        for (const ReportedFix& fix : ReportedFixes(gpsd.Reports().Text())) {
            if (fix.time) reported.try_emplace(*fix.time, now);
        }
        return reported.size() >= kSeconds - 1;
    };
    EXPECT_TRUE(ReadUntil({&gpsd.Reports()}, collect, kDeadline))
        << gpsd.Reports().Text() << "\nsondrel-play:\n"
        << player.Errors() << "\ngpsd:\n"
        << gpsd.Errors();

    // Every fix carries a time of the log, and they come at the log's pace.
    ASSERT_FALSE(reported.empty());
    const auto& [firstTime, firstAt] = *reported.begin();
    for (const auto& [time, at] : reported) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(time.starts_with("2026-01-15T08:00:")) << "not a time of the log";
        const double second = std::stod(time.substr(17, 6)) - std::stod(firstTime.substr(17, 6));
        const auto expected = std::chrono::duration_cast<Clock::duration>(
            std::chrono::duration<double>(second / kSpeed));
        const auto off = (at - firstAt) - expected;
        EXPECT_LT(off, kReportSlack);
        EXPECT_GT(off, -kReportSlack);
    }
    EXPECT_EQ(player.WaitForExit(kDeadline), std::optional<int>(0)) << player.Errors();
}

}  // namespace
}  // namespace sondrel::test
