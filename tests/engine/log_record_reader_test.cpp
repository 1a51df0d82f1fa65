/*
 * Writes small logs to a temporary directory and checks the records LogRecordReader makes of them:
 * their times, their payloads and the counts of lines that had no time of their own. In the main
 * test a case's bytes go through Open, which settles the form, then through Next until it returns
 * nothing, and the counts are compared last. RAW logs are also read side by side with
 * RawRecordReader, which sets the expected result. The remaining tests cover a form or a zone
 * handed to the constructor and files that give no records.
 */
#include "engine/log_record_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/raw_record_reader.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

// "YYYY-MM-DD hh:mm:ss.mmm" of a record's time.
std::string Text(const RecordTime& time) {
    // The text takes 23 characters and its end mark; snprintf would cut longer output short
    // instead of writing past the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, time.millisecond);
    return text;
}

struct Out {
    std::string time;
    std::string payload;
    // Lets whole vectors of records be compared in one check.
    bool operator==(const Out&) const = default;
};

// GoogleTest prints records with this when a comparison fails. It finds the operator through the
// namespace of Out, so the two have to stay together.
std::ostream& operator<<(std::ostream& out, const Out& record) {
    return out << record.time << " " << record.payload;
}

struct Counts {
    // The cases fill these by position, so the order matters. firstNotOfForm is a line number
    // counted from 1, with 0 for none. givenTime counts lines that borrowed a time or were spread
    // between two, and noTime those for which the log had none to lend.
    std::uint64_t notOfForm = 0, firstNotOfForm = 0, givenTime = 0, noTime = 0;
    // Set when an nmea log holds no date; its days are then counted from 1970-01-01.
    bool undated = false;
};

struct LogCase {
    const char* what;
    // May hold zero bytes. The case that does passes its length, 23 + 6 + 23 = 52, because a
    // string built from a bare literal would stop at the first zero; a change to that literal must
    // change the number.
    std::string bytes;
    LogForm form;
    std::vector<Out> records;
    Counts counts;
};

std::vector<LogCase> Cases() {
    // Half a second before midnight, and rmc1 is half a second after it on the next date. A line
    // at 23:59:59 that comes before rmc1 therefore belongs to 2026-12-31, although its own text
    // has no date.
    const std::string rmc0 = "$GPRMC,235959.50,A,,,,,,,311226,,\n";
    const std::string rmc1 = "$GPRMC,000000.50,A,,,,,,,010127,,\n";
    // With gga1 this frames a gap of exactly one second, which makes spread times easy to work
    // out: one line between them lands at .500.
    const std::string gga0 = "$GPGGA,080000.00,5130,N\n";
    const std::string gga1 = "$GPGGA,080001.00,5130,N\n";
    // Has no time, but the talker of the fixes. Right after a fix it counts as part of that burst
    // and takes the fix's time; once another talker has spoken, it is spread like the others.
    const std::string gsa = "$GPGSA,A,3\n";
    // Lines of another talker are spread evenly up to the next time. Three of them in one second
    // split it into four steps, giving .250, .500 and .750; two untimed lines give .333 and .666,
    // cut off and not rounded.
    const std::string ais = "!AIVDM,1,1,,A,x,0\n";
    return {
        {"stamped: fractions, offsets, a Unix time, CR LF read as LF",
         "2026-01-15T08:00:00.123456Z $GPGGA,a\r\n"
         "2026-01-15 09:00:00.5+01:00 $GPGGA,b\n"
         "1768464001.25 $GPGGA,c\n",
         LogForm::kStamped,
         {{"2026-01-15 08:00:00.123", "$GPGGA,a\n"},
          {"2026-01-15 08:00:00.500", "$GPGGA,b\n"},
          {"2026-01-15 08:00:01.250", "$GPGGA,c\n"}},
         {}},
        {"stamped: a bad line takes the time before, counted and named",
         "not stamped first\n"
         "2026-01-15T08:00:00Z a\n"
         "2026-01-15T08:00:01Z b\n"
         "bad line\n"
         "2026-01-15T08:00:02Z c\n",
         LogForm::kStamped,
         {{"2026-01-15 08:00:00.000", "not stamped first\n"},
          {"2026-01-15 08:00:00.000", "a\n"},
          {"2026-01-15 08:00:01.000", "b\n"},
          {"2026-01-15 08:00:01.000", "bad line\n"},
          {"2026-01-15 08:00:02.000", "c\n"}},
         {2, 1, 2, 0, false}},
        {"stamped: a line begun by a zero byte is a line of its own, sent empty",
         std::string("2026-01-15T08:00:00Z a\n\0junk\n2026-01-15T08:00:01Z b\n", 52),
         LogForm::kStamped,
         {{"2026-01-15 08:00:00.000", "a\n"},
          {"2026-01-15 08:00:00.000", ""},
          {"2026-01-15 08:00:01.000", "b\n"}},
         {1, 2, 1, 0, false}},
        {"tagged: the whole line, c: in seconds or milliseconds, a group's later line",
         "\\s:RX1,c:1768464000*00\\!AIVDM,1,1,,A,x,0*00\n"
         "\\c:1768464000500*00\\!AIVDM,2,1,3,A,y,0*00\n"
         "\\g:2-2-3*00\\!AIVDM,2,2,3,A,z,0*00\n"
         "\\c:1768464002\\!AIVDM,1,1,,A,w,0\n",
         LogForm::kTagged,
         {{"2026-01-15 08:00:00.000", "\\s:RX1,c:1768464000*00\\!AIVDM,1,1,,A,x,0*00\n"},
          {"2026-01-15 08:00:00.500", "\\c:1768464000500*00\\!AIVDM,2,1,3,A,y,0*00\n"},
          {"2026-01-15 08:00:00.500", "\\g:2-2-3*00\\!AIVDM,2,2,3,A,z,0*00\n"},
          {"2026-01-15 08:00:02.000", "\\c:1768464002\\!AIVDM,1,1,,A,w,0\n"}},
         {0, 0, 1, 0, false}},
        {"nmea: a burst leaves with its fix, AIS between fixes is spread",
         "$GPRMC,080000.00,A,,,,,,,150126,,\n" + gsa + gsa + ais + ais + ais + gga1,
         LogForm::kNmea,
         {{"2026-01-15 08:00:00.000", "$GPRMC,080000.00,A,,,,,,,150126,,\n"},
          {"2026-01-15 08:00:00.000", gsa},
          {"2026-01-15 08:00:00.000", gsa},
          {"2026-01-15 08:00:00.250", ais},
          {"2026-01-15 08:00:00.500", ais},
          {"2026-01-15 08:00:00.750", ais},
          {"2026-01-15 08:00:01.000", gga1}},
         {0, 0, 5, 0, false}},
        {"nmea: after another talker's line, the same talker's is spread too",
         "$GPRMC,080000.00,A,,,,,,,150126,,\n$HEHDT,1,T\n" + gsa + gga1,
         LogForm::kNmea,
         {{"2026-01-15 08:00:00.000", "$GPRMC,080000.00,A,,,,,,,150126,,\n"},
          {"2026-01-15 08:00:00.333", "$HEHDT,1,T\n"},
          {"2026-01-15 08:00:00.666", gsa},
          {"2026-01-15 08:00:01.000", gga1}},
         {0, 0, 2, 0, false}},
        {"nmea: lines before the first date take the date it implies, across midnight",
         "$GPGGA,235959.00,,\n" + rmc1 + "$GPGGA,000001.00,,\n",
         LogForm::kNmea,
         {{"2026-12-31 23:59:59.000", "$GPGGA,235959.00,,\n"},
          {"2027-01-01 00:00:00.500", rmc1},
          {"2027-01-01 00:00:01.000", "$GPGGA,000001.00,,\n"}},
         {}},
        {"nmea: midnight by the dates",
         rmc0 + rmc1,
         LogForm::kNmea,
         {{"2026-12-31 23:59:59.500", rmc0}, {"2027-01-01 00:00:00.500", rmc1}},
         {}},
        {"nmea: midnight without dates, by a time going back more than 12 hours",
         "$GPGGA,235959.00,,\n$GPGGA,000000.00,,\n$GPGGA,000001.00,,\n$GPGGA,000000.00,,\n",
         LogForm::kNmea,
         {{"1970-01-01 23:59:59.000", "$GPGGA,235959.00,,\n"},
          {"1970-01-02 00:00:00.000", "$GPGGA,000000.00,,\n"},
          {"1970-01-02 00:00:01.000", "$GPGGA,000001.00,,\n"},
          // Back by a second only: the same day, and it leaves at once.
          {"1970-01-02 00:00:00.000", "$GPGGA,000000.00,,\n"}},
         {0, 0, 0, 0, true}},
        {"nmea: untimed lines first take the first time, last the last; a bad line counted",
         ais + gga0 + "garbage\n" + gga1 + ais,
         LogForm::kNmea,
         {{"1970-01-01 08:00:00.000", ais},
          {"1970-01-01 08:00:00.000", gga0},
          {"1970-01-01 08:00:00.500", "garbage\n"},
          {"1970-01-01 08:00:01.000", gga1},
          {"1970-01-01 08:00:01.000", ais}},
         {1, 3, 3, 0, true}},
        {"nmea: no time anywhere",
         ais + ais,
         LogForm::kNmea,
         {{"1970-01-01 00:00:00.000", ais}, {"1970-01-01 00:00:00.000", ais}},
         {0, 0, 2, 2, true}},
        {"raw as the RAW reader reads it",
         "01/15/2026 08:00:00.250 $GPGGA\nshort\n",
         LogForm::kRaw,
         {{"2026-01-15 08:00:00.250", "$GPGGA\n"}, {"2026-01-15 08:00:00.250", ""}},
         {}},
    };
}

TEST(LogRecordReaderTest, EachFormGivesItsLinesTheirTimes) {
    test::TempDir dir;
    for (const LogCase& c : Cases()) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Write("log", c.bytes).string();
        // A new reader for each case, so no form or count carries over from the one before.
        LogRecordReader reader;
        ASSERT_EQ(reader.Open(path), RawFileOpen::kOpened);
        // Asked before the first Next, so Open alone must have settled the form.
        EXPECT_EQ(reader.Form(), c.form);
        std::vector<Out> records;
        while (const auto record = reader.Next()) {
            records.push_back({Text(record->time), record->payload});
        }
        EXPECT_EQ(records, c.records);
        // Read after the loop, since lines further down the log can still add to the counts.
        const LogLineCounts& counts = reader.Counts();
        EXPECT_EQ(counts.notOfForm, c.counts.notOfForm);
        EXPECT_EQ(counts.firstNotOfForm, c.counts.firstNotOfForm);
        EXPECT_EQ(counts.givenTime, c.counts.givenTime);
        EXPECT_EQ(counts.noTime, c.counts.noTime);
        EXPECT_EQ(counts.undated, c.counts.undated);
        // The next case writes to the same path, so the file is let go of first.
        reader.Close();
    }
}

// The end mark \x1a stands in a literal of its own because a hex escape takes in the hex digits
// after it, here the a and f of "after".
TEST(LogRecordReaderTest, RawFilesReadExactlyAsTheRawReaderReadsThem) {
    test::TempDir dir;
    // Short lines keep the fields before them, a long line goes on as records of its own.
    const std::string bytes = "01/15/2026 08:00:00.250 a\r\n02/16\n" + std::string(600, 'x') +
                              "\n03/17/2027 09:01:02.003 \x1a" + "after the end mark\n";
    const std::string path = dir.Write("GPS_1.raw", bytes).string();
    RawRecordReader raw;
    LogRecordReader log;
    ASSERT_EQ(raw.Open(path), RawFileOpen::kOpened);
    ASSERT_EQ(log.Open(path), RawFileOpen::kOpened);
    EXPECT_EQ(log.Form(), LogForm::kRaw);
    std::size_t count = 0;
    while (true) {
        const auto expected = raw.Next();
        const auto got = log.Next();
        // Both readers must end on the same call. Stopping here on a mismatch also keeps the lines
        // below from reading an empty optional.
        ASSERT_EQ(got.has_value(), expected.has_value());
        if (!got) break;
        EXPECT_EQ(got->time, expected->time);
        EXPECT_EQ(got->payload, expected->payload);
        ++count;
    }
    // The text has four lines, so a fifth record means that the long one was split. It also rules
    // out a pass in which both readers gave nothing.
    EXPECT_GT(count, 4u);
}

TEST(LogRecordReaderTest, AGivenFormIsKeptWhateverTheLinesSay) {
    test::TempDir dir;
    const std::string path = dir.Write("log", "$GPGGA,080000,,\n").string();
    // Detection would call this single line nmea, so the form checked below can only come from the
    // constructor.
    LogRecordReader reader(LogForm::kStamped);
    ASSERT_EQ(reader.Open(path), RawFileOpen::kOpened);
    EXPECT_EQ(reader.Form(), LogForm::kStamped);
    const auto record = reader.Next();
    ASSERT_TRUE(record);
    EXPECT_EQ(reader.Counts().notOfForm, 1u);
    // The line still comes out as a record, but with no stamped line before or after it there is
    // no time to borrow.
    EXPECT_EQ(reader.Counts().noTime, 1u);
}

TEST(LogRecordReaderTest, StampsWithoutAZoneAreReadInTheZoneItIsTold) {
    test::TempDir dir;
    const std::string path = dir.Write("log",
                                       "2026-01-15T10:00:00.250 a\n"
                                       "2026-01-15T08:00:01Z b\n"
                                       "2026-01-15 01:00:02 c\n")
                                 .string();
    // The empty form leaves the choice to detection. The 64-bit factor is needed because 7200 *
    // 1000000 is 7200000000, more than an int holds.
    LogRecordReader reader(std::nullopt, LogReading{2 * 3600 * std::int64_t{1000000}});
    ASSERT_EQ(reader.Open(path), RawFileOpen::kOpened);
    EXPECT_EQ(reader.Form(), LogForm::kStamped);
    std::vector<Out> records;
    while (const auto record = reader.Next()) {
        records.push_back({Text(record->time), record->payload});
    }
    // Two hours come off the first and third stamps, which takes 01:00:02 back to 23:00:02 the day
    // before; the second names its zone and stays as written.
    EXPECT_EQ(records, (std::vector<Out>{{"2026-01-15 08:00:00.250", "a\n"},
                                         {"2026-01-15 08:00:01.000", "b\n"},
                                         {"2026-01-14 23:00:02.000", "c\n"}}));
    // A missing zone does not make a line count as one that is not of the form.
    EXPECT_EQ(reader.Counts().notOfForm, 0u);
}

TEST(LogRecordReaderTest, FilesThatCannotBeReadAreSaidSo) {
    test::TempDir dir;
    LogRecordReader reader;
    // The same reader goes through all three failures. A directory and a missing file give the
    // same result, while an empty file has one of its own.
    EXPECT_EQ(reader.Open(dir.Root()), RawFileOpen::kCannotOpen);
    EXPECT_EQ(reader.Open(dir.Root() + "none"), RawFileOpen::kCannotOpen);
    EXPECT_EQ(reader.Open(dir.Write("empty", "").string()), RawFileOpen::kEmpty);
    // Asking for a record after a failed Open is allowed and gives none.
    EXPECT_FALSE(reader.Next());
}

}  // namespace
}  // namespace sondrel
