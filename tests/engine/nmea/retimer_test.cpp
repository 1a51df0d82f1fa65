// Re-timing of every sentence kind: time fields in their recorded form, dates across midnight
// and year end, two-digit years, ZDA's local zone untouched, checksums written afresh, and what
// goes as recorded.
#include "engine/nmea/retimer.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace sondrel::nmea {
namespace {

using namespace std::chrono;
using namespace std::chrono_literals;

// "$<body>*hh" with the checksum worked out here, byte by byte.
std::string Summed(const std::string& body, const char* lineEnd = "\r\n") {
    unsigned sum = 0;
    for (const char c : body) sum ^= static_cast<unsigned char>(c);
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", sum);
    return "$" + body + "*" + digits + lineEnd;
}

Moment At(year_month_day date, microseconds ofDay) {
    return Moment(sys_days(date)) + ofDay;
}

constexpr auto kRecordedDay = 2024y / January / 15;
constexpr auto kLeavingDay = 2026y / December / 17;

TEST(Retimer, RewritesTheTimeOfEverySentenceKindInItsRecordedForm) {
    // Recorded at 12:35:19 on the stamp and in the sentence; leaves at 04:46:05.25 on another
    // day: the sentence's time becomes 04:46:05.25 as its form writes it.
    const Moment recorded = At(kRecordedDay, 12h + 35min + 19s);
    const Moment leaves = At(kLeavingDay, 4h + 46min + 5s + 250ms);
    const struct {
        const char* what;
        std::string record;
        std::string expected;
    } cases[] = {
        {"GGA hhmmss", Summed("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"),
         Summed("GPGGA,044605,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,")},
        {"GGA hhmmss.ss", Summed("GPGGA,123519.00,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,"),
         Summed("GPGGA,044605.25,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,")},
        {"GGA hhmmss.sss", Summed("GNGGA,123519.000,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,"),
         Summed("GNGGA,044605.250,4807.038,N,01131.000,E,1,08,0.9,545.4,M,,,,")},
        {"GGA hhmmss.s rounded", Summed("GPGGA,123519.0,,,,,0,00,,,,,,,"),
         Summed("GPGGA,044605.3,,,,,0,00,,,,,,,")},
        {"GGA hhmmss. keeps its point", Summed("GPGGA,123519.,,,,,0,00,,,,,,,"),
         Summed("GPGGA,044605.,,,,,0,00,,,,,,,")},
        {"GLL: the time is the fifth field", Summed("GPGLL,4916.45,N,12311.12,W,123519.00,A,A"),
         Summed("GPGLL,4916.45,N,12311.12,W,044605.25,A,A")},
        {"GNS", Summed("GNGNS,123519.00,4807.038,N,01131.000,E,AN,08,0.9,545.4,46.9,,,V"),
         Summed("GNGNS,044605.25,4807.038,N,01131.000,E,AN,08,0.9,545.4,46.9,,,V")},
        {"GBS", Summed("GPGBS,123519.00,1.2,0.9,3.1,,,,"),
         Summed("GPGBS,044605.25,1.2,0.9,3.1,,,,")},
        {"GST", Summed("GPGST,123519.00,1.8,2.1,1.1,44.1,1.7,1.4,2.6"),
         Summed("GPGST,044605.25,1.8,2.1,1.1,44.1,1.7,1.4,2.6")},
        {"GRS", Summed("GPGRS,123519.00,1,-0.1,0.2,0.3,,,,,,,,,"),
         Summed("GPGRS,044605.25,1,-0.1,0.2,0.3,,,,,,,,,")},
        {"RMC: time and date",
         Summed("GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,150124,003.1,W"),
         Summed("GPRMC,044605,A,4807.038,N,01131.000,E,022.4,084.4,171226,003.1,W")},
        {"RMC: an empty date stays empty", Summed("GPRMC,123519.00,V,,,,,,,,,,N"),
         Summed("GPRMC,044605.25,V,,,,,,,,,,N")},
        {"ZDA: date moved, local zone untouched", Summed("GPZDA,123519.00,15,01,2024,-05,30"),
         Summed("GPZDA,044605.25,17,12,2026,-05,30")},
        {"ZDA: empty date fields stay empty", Summed("GPZDA,123519.00,,,,,"),
         Summed("GPZDA,044605.25,,,,,")},
        {"no checksum: none written", "$GPGGA,123519,4807.038,N\n", "$GPGGA,044605,4807.038,N\n"},
        {"line end kept: none", "$GPGGA,123519,4807.038,N", "$GPGGA,044605,4807.038,N"},
        {"line end kept: CR", Summed("GPGGA,123519,,", "\r"), Summed("GPGGA,044605,,", "\r")},
        {"checksum written upper-case",
         "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6a\n",
         Summed("GPRMC,044605,A,4807.038,N,01131.000,E,022.4,084.4,171226,003.1,W", "\n")},
        {"'!' start kept", "!GPGGA,123519,,\n", "!GPGGA,044605,,\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Retimer retimer;
        const auto retimed = retimer.Retime(c.record, recorded, leaves);
        ASSERT_TRUE(retimed);
        EXPECT_EQ(*retimed, c.expected);
    }
}

TEST(Retimer, DatesRollOverAtMidnightAndYearEnd) {
    const struct {
        const char* what;
        std::string record;
        Moment recorded;
        Moment leaves;
        std::string expected;
    } cases[] = {
        {"RMC across year end", Summed("GPRMC,235959,A,,,,,,,150124,,"),
         At(kRecordedDay, 23h + 59min + 59s), At(2026y / December / 31, 23h + 59min + 59s + 600ms),
         Summed("GPRMC,000000,A,,,,,,,010127,,")},
        {"RMC two-digit year into 2000", Summed("GPRMC,120000.00,A,,,,,,,311299,,"),
         At(1999y / December / 31, 12h), At(2000y / January / 1, 12h),
         Summed("GPRMC,120000.00,A,,,,,,,010100,,")},
        {"RMC: 79 is 2079, no leap year", Summed("GPRMC,230000,A,,,,,,,280279,,"),
         At(2079y / February / 28, 23h), At(2079y / February / 28, 23h + 1h + 30min),
         Summed("GPRMC,003000,A,,,,,,,010379,,")},
        {"RMC: 80 is 1980, a leap year", Summed("GPRMC,230000,A,,,,,,,280280,,"),
         At(1980y / February / 28, 23h), At(1980y / February / 28, 23h + 1h + 30min),
         Summed("GPRMC,003000,A,,,,,,,290280,,")},
        {"ZDA across year end, local zone untouched", Summed("GPZDA,235959.50,31,12,2025,+01,00"),
         At(2025y / December / 31, 23h + 59min + 59s + 500ms),
         At(2025y / December / 31, 23h + 59min + 59s + 500ms) + 1s,
         Summed("GPZDA,000000.50,01,01,2026,+01,00")},
        {"ZDA keeps a one-digit day and month where they fit",
         Summed("GPZDA,120000,5,1,2024,00,00"), At(2024y / January / 5, 12h),
         At(2024y / January / 6, 12h), Summed("GPZDA,120000,6,1,2024,00,00")},
        {"ZDA: a one-digit day grows when it must", Summed("GPZDA,120000,9,1,2024,00,00"),
         At(2024y / January / 9, 12h), At(2024y / January / 10, 12h),
         Summed("GPZDA,120000,10,1,2024,00,00")},
        {"GGA across midnight backwards", Summed("GPGGA,000000.5,,"), At(kRecordedDay, 500ms),
         At(kRecordedDay, 0ms) - 1s, Summed("GPGGA,235959.0,,")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Retimer retimer;
        const auto retimed = retimer.Retime(c.record, c.recorded, c.leaves);
        ASSERT_TRUE(retimed);
        EXPECT_EQ(*retimed, c.expected);
    }
}

TEST(Retimer, LeavesAsRecordedWhatItCannotRewrite) {
    const Moment recorded = At(kRecordedDay, 12h + 35min + 19s);
    const Moment leaves = At(kLeavingDay, 4h + 46min + 5s);
    const struct {
        const char* what;
        std::string record;
    } cases[] = {
        {"not NMEA", "HDT 123.4\r\n"},
        {"empty", ""},
        {"a bad checksum", "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*48\r\n"},
        {"a sentence without a time",
         Summed("GPGSV,3,1,11,03,03,111,00,04,15,270,00,06,01,010,00")},
        {"AIS", "!AIVDM,1,1,,B,177KQJ5000G?tO`K>RA1wUbN0TKH,0*5C\r\n"},
        {"proprietary", Summed("PGRMZ,123519,f,3")},
        {"an empty time", Summed("GPGGA,,,,,,0,00,,,,,,,")},
        {"RMC: empty time, date present", Summed("GPRMC,,V,,,,,,,150124,,")},
        {"a short time", Summed("GPGGA,1235,,")},
        {"hour 24", Summed("GPGGA,240000,,")},
        {"minute 60", Summed("GPGGA,126000,,")},
        {"letters in the time", Summed("GPGGA,12351x,,")},
        {"a sign", Summed("GPGGA,-23519,,")},
        {"too many decimals", Summed("GPGGA,123519.1234567890,,")},
        {"RMC: a date of five digits", Summed("GPRMC,123519,A,,,,,,,15012,,")},
        {"RMC: 31 February", Summed("GPRMC,123519,A,,,,,,,310224,,")},
        {"ZDA: month 13", Summed("GPZDA,123519,15,13,2024,00,00")},
        {"ZDA: year of two digits", Summed("GPZDA,123519,15,01,24,00,00")},
        {"ZDA: day without month", Summed("GPZDA,123519,15,,2024,00,00")},
        {"GGA without fields", Summed("GPGGA")},
        {"GLL too short for its time", Summed("GPGLL,4916.45,N,12311.12,W")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Retimer retimer;
        EXPECT_FALSE(retimer.Retime(c.record, recorded, leaves));
    }
}

// The RAW stamps of a recorder that kept local time (two hours ahead of the receiver's UTC):
// the first sentence still reads as the moment it leaves, and later ones keep their distance,
// at the run's speed.
TEST(Retimer, TheFirstTimedSentenceReadsAsItsMomentAndLaterOnesFollowTheWallClock) {
    Retimer retimer;
    const Moment leaves = At(kLeavingDay, 4h + 46min + 5s);
    // Not timed: sets nothing.
    EXPECT_FALSE(retimer.Retime(Summed("GPGSV,1,1,00"), At(kRecordedDay, 14h), leaves));
    const auto first = retimer.Retime(Summed("GPGGA,123519.00,,"),
                                      At(kRecordedDay, 14h + 35min + 19s + 200ms), leaves);
    EXPECT_EQ(first, Summed("GPGGA,044605.00,,"));
    // At double speed a record recorded 2 s later leaves 1 s later; the next sentence, a dated
    // one, reads as its own moment too.
    const auto second = retimer.Retime(Summed("GPRMC,123521.00,A,,,,,,,150124,,"),
                                       At(kRecordedDay, 14h + 35min + 21s + 200ms), leaves + 1s);
    EXPECT_EQ(second, Summed("GPRMC,044606.00,A,,,,,,,171226,,"));
    // The chain came round: the recording begins again, the wall clock has gone on.
    const auto again = retimer.Retime(Summed("GPRMC,123519.00,A,,,,,,,150124,,"),
                                      At(kRecordedDay, 14h + 35min + 19s + 200ms), leaves + 30s);
    EXPECT_EQ(again, Summed("GPRMC,044635.00,A,,,,,,,171226,,"));
}

// A dated sentence whose date differs from the stamps' by whole days (a recorder's clock set
// wrong) still reads as today; the days found at the first date hold for the rest.
TEST(Retimer, TheFirstDateSetsTheDaysBetweenSentencesAndStamps) {
    Retimer retimer;
    const Moment leaves = At(kLeavingDay, 10h);
    EXPECT_EQ(
        retimer.Retime(Summed("GPZDA,100000,10,01,2024,00,00"), At(kRecordedDay, 10h), leaves),
        Summed("GPZDA,100000,17,12,2026,00,00"));
    EXPECT_EQ(retimer.Retime(Summed("GPZDA,100001,10,01,2024,00,00"), At(kRecordedDay, 10h + 1s),
                             leaves + 1s),
              Summed("GPZDA,100001,17,12,2026,00,00"));
}

// A receiver's sentences come some milliseconds after their time, not all alike: the first dated
// sentence (an RMC stamped 121 ms after its time) came later than the first timed one (a GGA,
// 48 ms). It still carries the leaving day's date, not the next.
TEST(Retimer, ADatedSentenceStampedLaterThanTheFirstTimedOneKeepsTheDate) {
    for (const auto gga : {48ms, 0ms, 200ms}) {
        for (const auto rmc : {121ms, 49ms, 0ms, 500ms}) {
            SCOPED_TRACE(std::to_string(gga.count()) + " / " + std::to_string(rmc.count()));
            Retimer retimer;
            const Moment leaves = At(kLeavingDay, 8h);
            EXPECT_EQ(
                retimer.Retime(Summed("GPGGA,080000.00,,"), At(kRecordedDay, 8h + gga), leaves),
                Summed("GPGGA,080000.00,,"));
            EXPECT_EQ(retimer.Retime(Summed("GPRMC,080000.00,A,,,,,,,150124,,"),
                                     At(kRecordedDay, 8h + rmc), leaves + rmc - gga),
                      Summed("GPRMC,080000.00,A,,,,,,,171226,,"));
        }
    }
}

TEST(Retimer, ARecordGrowsOnlyByTheFieldsItRewrites) {
    Retimer retimer;
    const std::string record = Summed("GPRMC,123519.000,A,4807.038,N,01131.000,E,,,150124,,");
    const auto retimed = retimer.Retime(record, At(kRecordedDay, 12h + 35min + 19s),
                                        At(kLeavingDay, 17h + 1min + 2s + 3ms));
    ASSERT_TRUE(retimed);
    EXPECT_EQ(retimed->size(), record.size());
    EXPECT_EQ(*retimed, Summed("GPRMC,170102.003,A,4807.038,N,01131.000,E,,,171226,,"));
}

TEST(Retimer, RefusesMomentsFarBeyondAnyCalendar) {
    Retimer retimer;
    const Moment far = Moment(microseconds(std::numeric_limits<std::int64_t>::max()));
    EXPECT_FALSE(retimer.Retime(Summed("GPGGA,123519,,"), At(kRecordedDay, 0h), far));
    EXPECT_FALSE(retimer.Retime(Summed("GPGGA,123519,,"), far, At(kRecordedDay, 0h)));
}

}  // namespace
}  // namespace sondrel::nmea
