// A real consumer reads Sondrel's network outputs: gpsd, given Sondrel's UDP datagrams or a
// port Sondrel listens on, reports every replayed fix at its recorded time and position, and
// never a position that was not recorded.
#include <gtest/gtest.h>
#include <sys/socket.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "scripts/sample-data/nmea.h"
#include "tests/e2e/gpsd_consumer.h"
#include "tests/e2e/unattended_sondrel.h"
#include "tests/support/loopback.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {
namespace {

constexpr Loopback kIpv4 = kLoopbacks[0];
constexpr int kFixes = 8;
constexpr int kFixGapMs = 200;

struct RecordedFix {
    std::string time;  // as gpsd writes it
    sample::Position position;
};

// A ship steaming east-north-east off the Thames: one fix a second of recorded time, in whole
// ten-thousandths of a minute so the sentences carry the positions exactly.
RecordedFix Fix(int i) {
    char time[32];
    std::snprintf(time, sizeof time, "2024-01-15T12:00:%02d.000Z", i);
    return {time, {51.0 + (30.1 + 0.001 * i) / 60.0, -(0.0 + (7.2 - 0.002 * i) / 60.0)}};
}

bool SamePosition(const ReportedFix& reported, const sample::Position& recorded) {
    // A ten-millionth of a degree is about a centimetre.
    return std::fabs(reported.latitude - recorded.latitude) < 1e-7 &&
           std::fabs(reported.longitude - recorded.longitude) < 1e-7;
}

class GpsdReadsOutputsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        program_ = GpsdConsumer::Program();
        if (!program_) {
            GTEST_SKIP() << "gpsd is not installed (Debian packages gpsd and gpsd-clients; "
                            "scripts/install-deps installs them)";
        }
        // Each fix is a GGA and an RMC record with one time stamp, the fixes 200 ms apart.
        std::string contents;
        for (int i = 0; i < kFixes; ++i) {
            const sample::UtcTime time{2024, 1, 15, 12, 0, i, 0};
            const auto position = Fix(i).position;
            for (std::string sentence :
                 {sample::Gga(time, position, 8, 0.9), sample::Rmc(time, position, 5.0, 70.0)}) {
                sentence.pop_back();  // the record line's own line feed ends the payload
                contents += RawRecord(static_cast<long long>(i) * kFixGapMs, sentence);
            }
        }
        root_.Write("SondrelData/GPS_T1.raw", contents);
    }

    // Reads gpsd's reports until every recorded fix has been reported; every report must be a
    // recorded fix.
    void ExpectEveryFixReported(GpsdConsumer& gpsd, UnattendedSondrel& sondrel) {
        std::vector<bool> reported(kFixes, false);
        const auto everyFix = [&] {
            for (const auto& fix : ReportedFixes(gpsd.Reports().Text())) {
                for (int i = 0; i < kFixes; ++i) {
                    if (fix.time == Fix(i).time && SamePosition(fix, Fix(i).position)) {
                        reported[static_cast<std::size_t>(i)] = true;
                    }
                }
            }
            return std::find(reported.begin(), reported.end(), false) == reported.end();
        };
        EXPECT_TRUE(ReadUntil({&gpsd.Reports()}, everyFix, kDeadline))
            << gpsd.Reports().Text() << "\nSondrel:\n"
            << sondrel.Errors() << "\ngpsd:\n"
            << gpsd.Errors();
        for (const auto& fix : ReportedFixes(gpsd.Reports().Text())) {
            bool recorded = false;
            for (int i = 0; i < kFixes; ++i) {
                recorded = recorded || (SamePosition(fix, Fix(i).position) &&
                                        (!fix.time || *fix.time == Fix(i).time));
            }
            EXPECT_TRUE(recorded) << fix.time.value_or("(no time)") << " " << fix.latitude << " "
                                  << fix.longitude;
        }
    }

    std::optional<std::string> program_;
    TempDir root_;
    const std::string launch_ = "COM1@,0,GPS_T1.raw,";
};

TEST_F(GpsdReadsOutputsTest, GpsdReceivingSondrelsDatagramsReportsEveryFix) {
    const std::uint16_t port = LocalPort(BoundUdp(AF_INET, "127.0.0.1").Get());
    const std::string address = "udp://127.0.0.1:" + std::to_string(port);
    GpsdConsumer gpsd(*program_, root_, address);
    // gpsd receives on the port before it answers, so the first datagram is not missed.
    ASSERT_TRUE(gpsd.Watch(kDeadline)) << gpsd.Errors();
    UnattendedSondrel sondrel(root_, address, launch_);
    ExpectEveryFixReported(gpsd, sondrel);
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
}

TEST_F(GpsdReadsOutputsTest, GpsdConnectedToSondrelsListeningPortReportsEveryFix) {
    const std::uint16_t port = UnusedPort(kIpv4);
    UnattendedSondrel sondrel(root_, "tcp-listen://127.0.0.1:" + std::to_string(port), launch_);
    // gpsd connects once, at its start: Sondrel must be listening by then.
    ASSERT_TRUE(ConnectWithin(kIpv4, port, kDeadline).Valid()) << sondrel.Errors();
    GpsdConsumer gpsd(*program_, root_, "tcp://127.0.0.1:" + std::to_string(port));
    ASSERT_TRUE(gpsd.Watch(kDeadline)) << gpsd.Errors();
    ExpectEveryFixReported(gpsd, sondrel);
    EXPECT_EQ(sondrel.Terminate(), std::optional<int>(0)) << sondrel.Errors();
}

}  // namespace
}  // namespace sondrel::test
