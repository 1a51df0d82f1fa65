/*
 * Checks the functions that take a time from one log line, be it a stamp before the payload, a tag
 * block's c: field or the fields of an NMEA sentence, and the one that picks a log's form from its
 * first lines. Stamps, zone offsets and tag block times are in microseconds, while a sentence
 * gives its time of day and its day number apart, since it may carry one without the other. Tables
 * pair an input with its expected result, and an empty optional there stands for a refused text or
 * an absent value.
 */
#include "engine/log_form.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace sondrel {
namespace {

// Microseconds in a second. The 64-bit type carries over to products such as 8 * 3600 * kS, which
// would not fit an int.
constexpr std::int64_t kS = 1000000;
// 2026-01-15 00:00:00 UTC.
constexpr std::int64_t kJan15 = std::int64_t{1768435200} * kS;

struct StampCase {
    const char* line;
    std::optional<std::int64_t> us;  // none: no stamped line
    // Compared only when us holds a value, so the empty text in the refused rows is never looked
    // at.
    const char* payload;
};

TEST(LogFormTest, StampsAreReadWithFractionsAndOffsets) {
    // 1768435200 + 28800 = 1768464000 seconds, the number the Unix time rows spell out. An offset
    // is taken off the written time to get UTC: 09:30 at +0130 and 03:00 at -05 both come to
    // 08:00.
    const std::int64_t eight = kJan15 + 8 * 3600 * kS;
    const std::vector<StampCase> cases = {
        {"2026-01-15T08:00:00Z $GPGGA\n", eight, "$GPGGA\n"},
        {"2026-01-15 08:00:00 x", eight, "x"},
        {"2026-01-15T08:00:00.123456Z x", eight + 123456, "x"},
        {"2026-01-15T08:00:00.1Z x", eight + 100000, "x"},
        {"2026-01-15T08:00:00.123456789Z x", eight + 123456, "x"},  // past µs: left out
        {"2026-01-15T08:00:00,5 x", eight + 500000, "x"},
        {"2026-01-15T09:00:00+01:00 x", eight, "x"},
        {"2026-01-15T09:30:00+0130 x", eight, "x"},
        {"2026-01-15T03:00:00-05 x", eight, "x"},
        {"2026-01-15T00:30:00+01:00 x", kJan15 - 1800 * kS, "x"},  // the day before in UTC
        {"1768464000 x", eight, "x"},
        {"1768464000.25 $GPGGA,1", eight + 250000, "$GPGGA,1"},
        {"2026-01-15T08:00:00Z  two blanks", eight, " two blanks"},
        // Not stamped lines.
        {"2026-01-15T08:00:00Z", std::nullopt, ""},     // no payload
        {"2026-01-15T08:00:00Z \n", std::nullopt, ""},  // an empty one
        {"2026-01-15T08:00:00Zx", std::nullopt, ""},    // no blank
        {"2026-02-30T08:00:00Z x", std::nullopt, ""},   // no such day
        {"2026-01-15T24:00:00Z x", std::nullopt, ""},   // no such hour
        {"2026-01-15T08:00:00+25:00 x", std::nullopt, ""},
        {"2026-01-15T08:00:00. x", std::nullopt, ""},  // a point without digits
        {"123456789012 x", std::nullopt, ""},          // twelve digits: no Unix time
        {"$GPGGA,080000", std::nullopt, ""},
        {"01/15/2026 08:00:00.000 x", std::nullopt, ""},
    };
    for (const StampCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto stamped = ReadStampedLine(c.line);
        // Must end the test on a mismatch: once both are known to agree, a stamped line also means
        // that *c.us below holds a value.
        ASSERT_EQ(stamped.has_value(), c.us.has_value());
        if (!stamped) continue;
        EXPECT_EQ(stamped->unixUs, *c.us);
        // The payload keeps its line end, and just one blank after the stamp is dropped, so a
        // second blank belongs to the payload.
        EXPECT_EQ(stamped->payload, c.payload);
    }
}

// A stamp without a zone is read in the zone the reader is told; one with a zone, a Unix time,
// is what it says whatever it is told.
TEST(LogFormTest, StampsWithoutAZoneAreReadInTheZoneTold) {
    const std::int64_t eight = kJan15 + 8 * 3600 * kS;
    const std::int64_t east2 = 2 * 3600 * kS;
    // West of UTC is negative, and the minutes take the sign too: -(18000 + 1800) = -19800
    // seconds. Taking that off 02:30 adds five and a half hours and gives 08:00.
    const std::int64_t west530 = -(5 * 3600 + 30 * 60) * kS;
    const struct {
        const char* line;
        std::int64_t zoneUs;
        std::int64_t us;
    } cases[] = {
        {"2026-01-15T08:00:00 x", 0, eight},
        {"2026-01-15T10:00:00 x", east2, eight},
        {"2026-01-15 10:00:00.250 x", east2, eight + 250000},
        {"2026-01-15T02:30:00 x", west530, eight},
        {"2026-01-15T01:00:00 x", east2, kJan15 - 3600 * kS},  // the day before in UTC
        {"2026-01-15T08:00:00Z x", east2, eight},
        {"2026-01-15T09:00:00+01:00 x", east2, eight},
        {"2026-01-15T03:00:00-05 x", east2, eight},
        {"1768464000 x", east2, eight},
        {"1768464000.5 x", west530, eight + 500000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.line) + " in " + std::to_string(c.zoneUs));
        // The zone is passed here but left out in the test above, where a stamp without one reads
        // as UTC.
        const auto stamped = ReadStampedLine(c.line, c.zoneUs);
        ASSERT_TRUE(stamped);
        EXPECT_EQ(stamped->unixUs, c.us);
        EXPECT_EQ(stamped->payload, "x");
    }
}

// A sign needs two digits of hours up to 23, then optional minutes below 60 with or without a
// colon. The whole text has to match, so one trailing blank is enough to refuse it.
TEST(LogFormTest, AZoneIsWrittenAsAStampCarriesIt) {
    const struct {
        const char* text;
        std::optional<std::int64_t> us;
    } cases[] = {
        {"Z", 0},
        {"+00:00", 0},
        {"+02:00", 2 * 3600 * kS},
        {"+0530", (5 * 3600 + 30 * 60) * kS},
        {"-05", -5 * 3600 * kS},
        {"-09:30", -(9 * 3600 + 30 * 60) * kS},
        {"+23:59", (23 * 3600 + 59 * 60) * kS},
        {"", std::nullopt},
        {"2", std::nullopt},
        {"+2", std::nullopt},
        {"+02:", std::nullopt},
        {"+02:0", std::nullopt},
        {"+24:00", std::nullopt},
        {"+02:60", std::nullopt},
        {"+02:00 ", std::nullopt},
        {"z", std::nullopt},
        {"UTC+2", std::nullopt},
        {"Europe/Oslo", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Compares optionals, which keeps a zero offset such as "Z" apart from a refused text.
        EXPECT_EQ(ZoneOffsetUs(c.text), c.us);
    }
}

// Unlike a stamp, where twelve digits are refused, a twelve-digit c: value is read as
// milliseconds. The checksum may be missing, but the closing backslash may not.
TEST(LogFormTest, TagBlockTimesAreSecondsOrMillisecondsByTheirLength) {
    const std::vector<std::pair<const char*, std::optional<std::int64_t>>> cases = {
        {"\\s:RX1,c:1639526400*5B\\!AIVDM,1,1,,A,x,0*00", 1639526400 * kS},
        {"\\c:1639526400\\!AIVDM", 1639526400 * kS},
        {"\\c:1639526400.5*00\\x", 1639526400 * kS + 500000},
        {"\\c:1639526400123*00\\x", 1639526400123 * 1000},  // thirteen digits: milliseconds
        {"\\c:99999999999\\x", 99999999999 * kS},           // eleven: still seconds
        {"\\c:100000000000\\x", 100000000000 * 1000},       // twelve: milliseconds
        {"\\s:RX1,c:12x*00\\x", std::nullopt},
        {"\\g:2-2-1234*00\\!AIVDM", std::nullopt},  // no c:
        {"\\c:1639526400 no closing", std::nullopt},
        {"!AIVDM,1,1", std::nullopt},
    };
    for (const auto& [line, us] : cases) {
        SCOPED_TRACE(line);
        EXPECT_EQ(TagBlockTimeUs(line), us);
    }
    // The line end survives the removal, and a line without a block comes back unchanged.
    EXPECT_EQ(WithoutTagBlock("\\c:1*00\\!AIVDM,x\n"), "!AIVDM,x\n");
    EXPECT_EQ(WithoutTagBlock("!AIVDM,x\n"), "!AIVDM,x\n");
}

struct ClockCase {
    const char* line;
    const char* talker;
    std::optional<std::int64_t> timeOfDayUs;
    // Days since 1970-01-01, so 15 January 1999 is 10592 + 14 = 10606.
    std::optional<std::int64_t> dayNumber;
};

TEST(LogFormTest, SentencesTellTheirTimeDateAndTalker) {
    // 1768435200 / 86400 = 20468 with no remainder, as kJan15 is a midnight.
    const std::int64_t day = kJan15 / (86400 * kS);
    // 28800 + 720 + 34 = 29554 seconds into the day; the row with 081234.50 adds half a second.
    const std::int64_t at = (8 * 3600 + 12 * 60 + 34) * kS;
    const std::vector<ClockCase> cases = {
        {"$GPRMC,081234.50,A,5130.0,N,00000.0,W,0.0,0.0,150126,,*00\r\n", "GP", at + 500000, day},
        {"$GPRMC,081234,V,,,,,,,,,", "GP", at, std::nullopt},  // no date field
        {"$GNGGA,081234.00,5130.0,N,00000.0,W,1,08,0.9,10.0,M,0.0,M,,", "GN", at, std::nullopt},
        {"$GPGLL,5130.0,N,00000.0,W,081234,A", "GP", at, std::nullopt},
        {"$GPZDA,081234.00,15,01,2026,00,00", "GP", at, day},
        {"$GPGNS,081234,5130.0,N", "GP", at, std::nullopt},
        {"$GPGBS,081234,1,1,1", "GP", at, std::nullopt},
        {"$GPGST,081234,1,1", "GP", at, std::nullopt},
        {"$GPRMC,991234,A", "GP", std::nullopt, std::nullopt},  // no such hour
        {"$GPRMC,,V,,,,,,,,,", "GP", std::nullopt, std::nullopt},
        {"$HEHDT,123.4,T", "HE", std::nullopt, std::nullopt},
        {"$PGRME,1,M", "PGRM", std::nullopt, std::nullopt},
        {"!AIVDM,1,1,,A,x,0*00", "AIS", std::nullopt, std::nullopt},
        {"!AIVDO,1,1,,A,x,0", "AIS", std::nullopt, std::nullopt},
        {"$GPRMC,081234,A,,,,,,,311326", "GP", at, std::nullopt},  // no such date
        {"$GPRMC,081234,A,,,,,,,150199", "GP", at,
         std::int64_t{10606}},  // 1999: years 80-99 are the 1900s
    };
    for (const ClockCase& c : cases) {
        SCOPED_TRACE(c.line);
        const auto clock = ReadSentenceClock(c.line);
        // A sentence without a readable time or date still gives a clock, because its talker is
        // known; the two fields are then empty.
        ASSERT_TRUE(clock);
        EXPECT_EQ(clock->talker, c.talker);
        EXPECT_EQ(clock->timeOfDayUs, c.timeOfDayUs);
        EXPECT_EQ(clock->dayNumber, c.dayNumber);
    }
    // Nothing at all comes back when a line begins with neither $ nor !. That includes a sentence
    // behind a tag block, so the block has to be taken off first.
    EXPECT_FALSE(ReadSentenceClock("GPRMC,081234"));
    EXPECT_FALSE(ReadSentenceClock("\\c:1\\$GPRMC,081234"));
}

TEST(LogFormTest, TheFormIsTheOneMostOfTheFirstLinesHave) {
    using Lines = std::vector<std::string>;
    // The raw and the stamped sample both hold a $GPGGA sentence, so the form must follow from how
    // a line begins, not from what it contains.
    const std::string raw = "01/15/2026 08:00:00.000 $GPGGA\n";
    const std::string stamped = "2026-01-15T08:00:00Z $GPGGA\n";
    const std::string tagged = "\\c:1768464000*00\\!AIVDM,1\n";
    const std::string nmea = "$GPGGA,080000\r\n";
    const struct {
        const char* what;
        Lines lines;
        LogForm form;
    } cases[] = {
        {"raw", {raw, raw}, LogForm::kRaw},
        {"stamped", {stamped, stamped}, LogForm::kStamped},
        {"unix stamped", {"1768464000.5 $GPGGA\n"}, LogForm::kStamped},
        {"tagged", {tagged, "\\g:2-2-1*00\\!AIVDM\n", tagged}, LogForm::kTagged},
        {"nmea", {nmea, "!AIVDM,1\n", nmea}, LogForm::kNmea},
        {"blank lines left out", {"\n", "\r\n", nmea}, LogForm::kNmea},
        {"a bad first line outvoted", {"garbage\n", nmea, nmea}, LogForm::kNmea},
        {"nothing known: raw", {"garbage\n", "more\n"}, LogForm::kRaw},
        {"empty: raw", {}, LogForm::kRaw},
        {"a tie goes to the form listed first", {nmea, stamped}, LogForm::kStamped},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(DetectLogForm(c.lines), c.form);
    }
    // Only the first kFormSampleLines lines that are not blank count.
    Lines late(kFormSampleLines, raw);
    // One more nmea line than raw ones: if the whole list were counted, nmea would win by one, so
    // kRaw shows that the sample ends where it should.
    late.insert(late.end(), kFormSampleLines + 1, nmea);
    EXPECT_EQ(DetectLogForm(late), LogForm::kRaw);
}

TEST(LogFormTest, FormNamesAndCategories) {
    for (const LogForm form :
         {LogForm::kRaw, LogForm::kStamped, LogForm::kTagged, LogForm::kNmea}) {
        // Going from form to name and back must give the same form.
        EXPECT_EQ(LogFormNamed(LogFormName(form)), form);
    }
    // Names are matched in their exact case, and "auto" is no form, so code that accepts that word
    // has to deal with it before asking here.
    EXPECT_FALSE(LogFormNamed("auto"));
    EXPECT_FALSE(LogFormNamed("NMEA"));
    // Talkers are joined in order of first appearance; the repeated GP and the empty one are
    // dropped.
    EXPECT_EQ(CategoryOfTalkers({"GP", "AIS", "GP", "", "HE"}), "GP+AIS+HE");
    EXPECT_EQ(CategoryOfTalkers({}), "");
}

}  // namespace
}  // namespace sondrel
