/*
 * Turns instants into civil times with a Stamper, then checks the stamp text, the day file's name
 * and the day comparison made from them. The UTC tests use fixed instants around the epoch, a leap
 * day and midnight. The local one sets TZ for its own duration and reloads the zone before and
 * after.
 */
#include "recorder/record_stamp.h"

#include <gtest/gtest.h>

#include <ctime>
#include <optional>
#include <string>

#include "engine/raw_file_name.h"
#include "engine/raw_record_columns.h"
#include "tests/support/scoped_env.h"

namespace sondrel::recorder {
namespace {

using std::chrono::milliseconds;
using std::chrono::system_clock;

system_clock::time_point Instant(long long msSinceEpoch) {
    return system_clock::time_point(milliseconds(msSinceEpoch));
}

// AppendStamp adds to the string it is given, so it starts from an empty one here.
std::string Stamp(const CivilTime& time) {
    std::string out;
    AppendStamp(out, time);
    return out;
}

TEST(RecordStamp, UtcInstantsAsRecordsAndFileNamesWriteThem) {
    struct Case {
        long long ms;
        const char* stamp;
        const char* fileName;
    };
    // The third and fourth instants are one millisecond apart, across the end of February 29. For
    // -1, rounding down gives second -1 and millisecond 999.
    const Case cases[] = {
        {0, "01/01/1970 00:00:00.000 ", "GYRO_19700101.raw"},
        {1705312800123, "01/15/2024 10:00:00.123 ", "GYRO_20240115.raw"},
        {1709251199999, "02/29/2024 23:59:59.999 ", "GYRO_20240229.raw"},
        {1709251200000, "03/01/2024 00:00:00.000 ", "GYRO_20240301.raw"},
        {-1, "12/31/1969 23:59:59.999 ", "GYRO_19691231.raw"},  // rounded down, not up
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        Stamper stamper(TimeZone::kUtc);
        const CivilTime time = stamper.At(Instant(c.ms));
        EXPECT_EQ(Stamp(time), c.stamp);
        // The column where a record's line begins has to equal the stamp's length, its final space
        // included.
        EXPECT_EQ(Stamp(time).size(), kRecordLineColumn);
        EXPECT_EQ(RawFileName("GYRO", DayStamp(time)), c.fileName);
    }
}

TEST(RecordStamp, ConsecutiveInstantsAcrossSecondsAndDays) {
    // One Stamper serves all the instants, and the SameDay checks go back to the start after later
    // ones, so its result must not depend on earlier calls.
    Stamper stamper(TimeZone::kUtc);
    // 2024-01-15 23:59:59.998, then on over the second and the day.
    const long long start = 1705363199998;
    std::string stamps;
    for (long long ms = start; ms < start + 4; ++ms) stamps += Stamp(stamper.At(Instant(ms)));
    EXPECT_EQ(stamps,
              "01/15/2024 23:59:59.998 01/15/2024 23:59:59.999 "
              "01/16/2024 00:00:00.000 01/16/2024 00:00:00.001 ");
    EXPECT_FALSE(SameDay(stamper.At(Instant(start)), stamper.At(Instant(start + 2))));
    EXPECT_TRUE(SameDay(stamper.At(Instant(start + 2)), stamper.At(Instant(start + 3))));
}

TEST(RecordStamp, LocalTimeFollowsTheZone) {
    // Five hours behind UTC, no daylight saving: the same instant is 05:00 local.
    struct ZoneReload {
        ~ZoneReload() { ::tzset(); }  // after TZ is put back
    } reload;
    // Declared after reload and so destroyed before it: TZ is restored first, then tzset reads it.
    // In a POSIX TZ string the number counts hours west of UTC, so 5 means UTC-5.
    test::ScopedEnv zone("TZ", "<-05>5");
    ::tzset();
    Stamper stamper(TimeZone::kLocal);
    const CivilTime time = stamper.At(Instant(1705312800123));  // 10:00:00.123 UTC
    EXPECT_EQ(Stamp(time), "01/15/2024 05:00:00.123 ");
}

}  // namespace
}  // namespace sondrel::recorder
