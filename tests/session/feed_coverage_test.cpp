// The timeline's scan of where each feed has records: spans cut at gaps longer than a minute,
// across the files of a chain, one lane per chain, filled in while the scan goes on.
#include "session/feed_coverage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using test::RawRecord;

// Records every 10 s from `fromS` to `toS` seconds after the fixtures' 10:00:00.
std::string Records(int fromS, int toS) {
    std::string text;
    for (int s = fromS; s <= toS; s += 10) text += RawRecord(s * 1000LL, "$X," + std::to_string(s));
    return text;
}

// Spans as seconds after the lane's first record.
std::vector<std::pair<long long, long long>> Seconds(const CoverageLane& lane) {
    std::vector<std::pair<long long, long long>> seconds;
    if (lane.spans.empty()) return seconds;
    const std::int64_t origin = lane.spans.front().firstMs;
    for (const CoverageSpan& span : lane.spans) {
        seconds.emplace_back((span.firstMs - origin) / 1000, (span.lastMs - origin) / 1000);
    }
    return seconds;
}

TEST(CoverageScanner, CutsSpansAtGapsLongerThanAMinuteAcrossAChainsFiles) {
    test::TempDir dir;
    // A 20-minute hole inside the first file; the second file follows 30 s later (one span);
    // the third 90 s after that (a span of its own); a file that cannot be read adds nothing.
    const std::vector<std::string> echo = {
        dir.Write("ECHO_1.raw", Records(0, 600) + Records(1800, 2400)).string(),
        dir.Write("ECHO_2.raw", Records(2430, 2500)).string(),
        dir.Root() + "ECHO_missing.raw",
        dir.Write("ECHO_3.raw", Records(2590, 2610)).string(),
    };
    // Records exactly a minute apart stay one span; a record earlier than the one before
    // begins a new one.
    const std::vector<std::string> gps = {
        dir.Write("GPS_1.raw", RawRecord(0, "$A") + RawRecord(60000, "$B") +
                                   RawRecord(120000, "$C") + RawRecord(30000, "$D"))
            .string(),
    };
    CoverageScanner scanner({echo, gps});
    ASSERT_TRUE(test::WaitUntil([&] { return scanner.Complete(); }));
    const std::vector<CoverageLane> lanes = scanner.Lanes();
    ASSERT_EQ(lanes.size(), 2U);
    EXPECT_TRUE(lanes[0].complete);
    EXPECT_TRUE(lanes[1].complete);
    EXPECT_EQ(Seconds(lanes[0]),
              (std::vector<std::pair<long long, long long>>{{0, 600}, {1800, 2500}, {2590, 2610}}));
    EXPECT_EQ(Seconds(lanes[1]),
              (std::vector<std::pair<long long, long long>>{{0, 120}, {30, 30}}));
}

TEST(CoverageScanner, AChainWithoutAReadableRecordHasAnEmptyCompleteLane) {
    test::TempDir dir;
    CoverageScanner scanner(
        {{dir.Root() + "missing.raw", dir.Write("empty.raw", "").string()}, {}});
    ASSERT_TRUE(test::WaitUntil([&] { return scanner.Complete(); }));
    for (const CoverageLane& lane : scanner.Lanes()) {
        EXPECT_TRUE(lane.complete);
        EXPECT_TRUE(lane.spans.empty());
    }
}

}  // namespace
}  // namespace sondrel
