// The real consumer of a re-timed replay: gpsd reads `sondrel-play --retime` of a GPS recording
// made long ago over a serial line (a socat pair of pseudo-terminals) and reports fixes whose
// time is the machine's clock, not the recording's.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <optional>
#include <sstream>
#include <string>

#include "scripts/sample-data/nmea.h"
#include "tests/e2e/gpsd_consumer.h"
#include "tests/support/child_process.h"
#include "tests/support/raw_record.h"
#include "tests/support/socat_pair.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;
using Wall = std::chrono::system_clock;

constexpr auto kDeadline = 20s;
constexpr int kFixes = 30;

// "2026-12-17T04:46:05.000Z" as gpsd writes a fix's time.
std::optional<Wall::time_point> ReadIsoTime(const std::string& text) {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0;
    double second = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%dT%d:%d:%lfZ", &year, &month, &day, &hour, &minute,
                    &second) != 6) {
        return std::nullopt;
    }
    const std::chrono::year_month_day date{std::chrono::year(year),
                                           std::chrono::month(static_cast<unsigned>(month)),
                                           std::chrono::day(static_cast<unsigned>(day))};
    if (!date.ok()) return std::nullopt;
    return std::chrono::sys_days(date) + std::chrono::hours(hour) + std::chrono::minutes(minute) +
           std::chrono::duration_cast<Wall::duration>(std::chrono::duration<double>(second));
}

TEST(GpsdRetimedReplay, GpsdReportsFixesAtTheMachinesTime) {
    const auto program = GpsdConsumer::Program();
    if (!program) {
        GTEST_SKIP() << "gpsd is not installed (Debian packages gpsd and gpsd-clients; "
                        "scripts/install-deps installs them)";
    }
    TempDir root;
    // RMC and GGA once a second, recorded on 15 January 2024 from 12:00:00 (stamps and
    // sentences alike).
    std::string contents;
    for (int i = 0; i < kFixes; ++i) {
        const sample::UtcTime time{2024, 1, 15, 12, i / 60, i % 60, 0};
        const sample::Position position{51.5 + 0.0001 * i, -0.12};
        for (std::string sentence :
             {sample::Rmc(time, position, 5.0, 70.0), sample::Gga(time, position, 8, 0.9)}) {
            sentence.pop_back();  // the record line's own line feed ends the payload
            contents += RawRecord(static_cast<long long>(i) * 1000, sentence);
        }
    }
    const std::string raw = root.Write("GPS_T1.raw", contents).string();
    SocatPair line(root.Path());
    line.Start();

    GpsdConsumer gpsd(*program, root, line.TestEnd().string());
    ASSERT_TRUE(gpsd.Watch(kDeadline)) << gpsd.Errors();
    ChildProcess player(
        {SONDREL_PLAY_EXECUTABLE, "--retime", "--quiet", "--to", line.ProgramEnd().string(), raw},
        {}, root.Path().string());

    // A fix whose time is within a second of the clock when its report came in; every fix
    // reported reads as now, none as 2024.
    std::optional<Wall::duration> near;
    std::string late;
    const auto fixNow = [&] {
        const auto arrived = Wall::now();
        for (const ReportedFix& fix : ReportedFixes(gpsd.Reports().Text())) {
            if (!fix.time) continue;
            const auto time = ReadIsoTime(*fix.time);
            if (!time) continue;
            const auto off = arrived - *time;
            if (off > 5s || off < -1s) late = *fix.time;
            if (off < 1s && off > -1s) near = off;
        }
        return near.has_value();
    };
    EXPECT_TRUE(ReadUntil({&gpsd.Reports()}, fixNow, kDeadline))
        << gpsd.Reports().Text() << "\nsondrel-play:\n"
        << player.Errors() << "\ngpsd:\n"
        << gpsd.Errors();
    EXPECT_EQ(late, "") << "a fix far from the machine's time";
    player.Signal(SIGTERM);
    EXPECT_EQ(player.WaitForExit(kDeadline), std::optional<int>(0)) << player.Errors();
}

}  // namespace
}  // namespace sondrel::test
