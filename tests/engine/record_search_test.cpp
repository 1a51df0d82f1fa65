// Finding a record by a few reads: the first line, the last record read back from the end, and
// bisection for the first record at or after a moment. What the search finds is what the reader,
// going record by record from the file's start, would find; the reader then goes on from the
// offset found and delivers that record first.
#include "engine/record_search.h"

#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/start_point.h"
#include "tests/engine/worker_harness.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

using test::RecordLine;

// "MM/DD/YYYY hh:mm:ss.mmm" as recorded, to the moment it stands for (RecordedMs).
std::int64_t Ms(const std::string& dateTime) {
    RecordTime time;
    EXPECT_TRUE(ScanRecordTime(dateTime, time)) << dateTime;
    return RecordedMs(time);
}

std::string Line(const std::string& dateTime, const std::string& payload) {
    return dateTime + " " + payload + "\n";
}

// The payload of the record the reader delivers first from `offset` on.
std::optional<std::string> PayloadAt(const std::string& path, const FoundRecord& found) {
    RawRecordReader reader;
    if (reader.Open(path) != RawFileOpen::kOpened) return std::nullopt;
    if (!reader.SeekTo(found.offset, found.time)) return std::nullopt;
    const auto record = reader.Next();
    if (!record) return std::nullopt;
    EXPECT_EQ(record->time, found.time);
    return record->payload;
}

// The first record, read from the start one by one, for which `reached` holds.
template <typename Reached>
std::optional<std::string> InOrderPayload(const std::string& path, const Reached& reached) {
    RawRecordReader reader;
    if (reader.Open(path) != RawFileOpen::kOpened) return std::nullopt;
    while (const auto record = reader.Next()) {
        if (reached(record->time)) return record->payload;
    }
    return std::nullopt;
}

const std::string kD = "01/15/2024 ";

// Many records a second apart from 10:00:00, each with its own payload "r<n>", so the
// bisection has room to probe.
std::string Seconds(int count, const std::string& end = "\n") {
    std::string bytes;
    for (int i = 0; i < count; ++i) {
        char time[48];
        std::snprintf(time, sizeof time, "%02d:%02d:%02d.000", 10 + i / 3600, i / 60 % 60, i % 60);
        bytes += kD + time + " r" + std::to_string(i) + end;
    }
    return bytes;
}

struct AtOrAfterCase {
    const char* what;
    std::string bytes;
    std::string sought;                // "MM/DD/YYYY hh:mm:ss.mmm"
    std::optional<std::string> found;  // its payload; none: no record reaches it
    bool inOrder = false;              // the file had to be searched record by record
};

std::vector<AtOrAfterCase> AtOrAfterCases() {
    const std::string three = Line(kD + "10:00:00.000", "a") + Line(kD + "10:00:01.000", "b") +
                              Line(kD + "10:00:02.000", "c");
    std::string duplicates = Line(kD + "10:00:00.000", "first");
    for (int i = 0; i < 200; ++i) duplicates += Line(kD + "10:00:01.000", "d" + std::to_string(i));
    duplicates += Line(kD + "10:00:02.000", "last");
    std::string longLines;
    for (int i = 0; i < 300; ++i) {
        char time[48];
        std::snprintf(time, sizeof time, "10:%02d:%02d.000", i / 60, i % 60);
        longLines += kD + time + " L" + std::to_string(i) + std::string(700 + i % 13, 'x') + "\n";
    }
    std::string unscannable;  // every other line has no time that scans
    for (int i = 0; i < 300; ++i) {
        char time[48];
        std::snprintf(time, sizeof time, "10:%02d:%02d.000", i / 60, i % 60);
        unscannable += kD + time + " u" + std::to_string(i) + "\n";
        unscannable += i % 3 == 0 ? std::string("\n") : i % 3 == 1 ? "$GPGGA no time\n" : "\r\n";
    }
    std::string zeroBytes;  // a zero byte before the time's end cuts the time short
    for (int i = 0; i < 60; ++i) {
        char time[48];
        std::snprintf(time, sizeof time, "10:00:%02d.000", i);
        zeroBytes += kD + time + " z" + std::to_string(i) + "\n";
        zeroBytes += kD + std::string("10:0\0", 5) + "9:59.000 cut\n";
    }
    // The clock was set back an hour and came forward again.
    std::string backwards;
    for (int i = 0; i < 100; ++i) {
        char time[48];
        std::snprintf(time, sizeof time, "%02d:00:%02d.000", i < 50 ? 10 : 9, i % 50);
        backwards += kD + time + " k" + std::to_string(i) + "\n";
    }
    backwards += Line(kD + "10:01:00.000", "end");
    return {
        {"exact hit", three, kD + "10:00:01.000", "b\n"},
        {"between two records", three, kD + "10:00:01.500", "c\n"},
        {"before the first", three, kD + "09:00:00.000", "a\n"},
        {"after the last", three, kD + "10:00:02.001", std::nullopt},
        {"the day before", three, "01/14/2024 10:00:01.000", "a\n"},
        {"the first of equal times", duplicates, kD + "10:00:01.000", "d0\n"},
        {"after equal times", duplicates, kD + "10:00:01.001", "last\n"},
        {"deep in many", Seconds(5000), kD + "11:00:00.500", "r3601\n"},
        {"CR LF line ends", Seconds(500, "\r\n"), kD + "10:05:00.000", "r300\n"},
        {"a 0x1A ends the file", three + "\x1A" + Line(kD + "10:00:03.000", "gone"),
         kD + "10:00:02.500", std::nullopt},
        {"records before a 0x1A", Seconds(400) + "\x1A" + Line(kD + "11:00:00.000", "gone"),
         kD + "10:06:00.000", "r360\n"},
        {"zero bytes", zeroBytes, kD + "10:00:30.000", "z30\n"},
        {"lines longer than a read: the first piece", longLines, kD + "10:02:30.000",
         ("L150" + std::string(700, 'x')).substr(0, 254 - 24)},
        {"lines whose time does not scan", unscannable, kD + "10:03:20.000", "u200\n"},
        {"times that go backwards", backwards, kD + "10:00:49.500", "end\n", true},
        {"midnight",
         Line(kD + "23:59:59.000", "late") + Line("01/16/2024 00:00:00.500", "next") +
             Line("01/16/2024 00:00:01.000", "after"),
         "01/16/2024 00:00:00.000", "next\n"},
        {"new year",
         Line("12/31/2023 23:59:59.900", "old") + Line("01/01/2024 00:00:00.100", "new"),
         "01/01/2024 00:00:00.000", "new\n"},
    };
}

TEST(RecordSearch, FindsTheFirstRecordAtOrAfterAMoment) {
    for (const AtOrAfterCase& c : AtOrAfterCases()) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.Write("F.raw", c.bytes).string();
        RawFileSearch search;
        ASSERT_EQ(search.Open(path), RawFileOpen::kOpened);
        const std::int64_t sought = Ms(c.sought);
        const auto found = search.AtOrAfter(sought);
        // The same record as a pass from the start finds.
        const auto truth =
            InOrderPayload(path, [&](const RecordTime& t) { return RecordedMs(t) >= sought; });
        EXPECT_EQ(truth, c.found);
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(PayloadAt(path, *found), c.found);
        }
        EXPECT_EQ(search.SearchedInOrder(), c.inOrder);
    }
}

// A time of day is matched on the file's dates in turn, as a pass from the start matches it; a
// file whose dates do not scan is matched by its times of day.
TEST(RecordSearch, FindsTheFirstRecordAtOrAfterATimeOfDay) {
    const std::string acrossMidnight =
        Line(kD + "23:00:00.000", "eve") + Line(kD + "23:30:00.000", "late") +
        Line("01/16/2024 00:30:00.000", "night") + Line("01/16/2024 08:00:00.000", "morning") +
        Line("01/16/2024 23:45:00.000", "second eve");
    std::string undated;
    for (int i = 0; i < 200; ++i) {
        char time[48];
        std::snprintf(time, sizeof time, "08:%02d:%02d.000", i / 60, i % 60);
        undated += std::string("2003-01-05 ") + time + " n" + std::to_string(i) + "\n";
    }
    const struct {
        const char* what;
        std::string bytes;
        std::int64_t timeOfDay;
        std::optional<std::string> found;
    } cases[] = {
        {"on the first date", acrossMidnight, 23 * 3600000LL + 10 * 60000, "late\n"},
        {"before the first record's time", acrossMidnight, 7 * 3600000LL, "eve\n"},
        {"on the next date", acrossMidnight, 23 * 3600000LL + 40 * 60000, "second eve\n"},
        {"reached on no date", acrossMidnight, 23 * 3600000LL + 50 * 60000, std::nullopt},
        {"dates that do not scan", undated, 8 * 3600000LL + 90 * 1000 + 1, "n91\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.Write("F.raw", c.bytes).string();
        RawFileSearch search;
        ASSERT_EQ(search.Open(path), RawFileOpen::kOpened);
        const auto found = search.AtOrAfterTimeOfDay(c.timeOfDay);
        const auto truth = InOrderPayload(
            path, [&](const RecordTime& t) { return TimeOfDayMs(t) >= c.timeOfDay; });
        EXPECT_EQ(truth, c.found);
        ASSERT_EQ(found.has_value(), c.found.has_value());
        if (found) {
            EXPECT_EQ(PayloadAt(path, *found), c.found);
        }
        EXPECT_FALSE(search.SearchedInOrder());
    }
}

// A generated recording with everything mixed (equal times, CR LF, blank and unscannable lines,
// lines longer than one read): for many moments the bisection finds what a pass from the start
// finds.
TEST(RecordSearch, AgreesWithAPassFromTheStart) {
    std::mt19937 random(29);
    std::string bytes;
    long long ms = 0;
    for (int i = 0; i < 4000; ++i) {
        ms += std::uniform_int_distribution<int>(0, 3)(random) * 250;
        char time[48];
        std::snprintf(time, sizeof time, "%02lld:%02lld:%02lld.%03lld", 10 + ms / 3600000,
                      ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
        const int length = std::uniform_int_distribution<int>(0, 600)(random);
        const int kind = std::uniform_int_distribution<int>(0, 9)(random);
        bytes += kD + time + " p" + std::to_string(i) +
                 std::string(static_cast<std::size_t>(length), 'y') + (kind == 0 ? "\r\n" : "\n");
        if (kind == 1) bytes += "\n";
        if (kind == 2) bytes += "no time here\n";
    }
    test::TempDir dir;
    const std::string path = dir.Write("F.raw", bytes).string();
    const std::int64_t day = Ms(kD + "00:00:00.000");
    for (std::int64_t sought = day + 36000000 - 1000; sought <= day + 36000000 + ms + 1000;
         sought += 4999) {
        SCOPED_TRACE(sought);
        RawFileSearch search;
        ASSERT_EQ(search.Open(path), RawFileOpen::kOpened);
        const auto found = search.AtOrAfter(sought);
        const auto truth =
            InOrderPayload(path, [&](const RecordTime& t) { return RecordedMs(t) >= sought; });
        ASSERT_EQ(found.has_value(), truth.has_value());
        if (found) {
            EXPECT_EQ(PayloadAt(path, *found), truth);
        }
        EXPECT_FALSE(search.SearchedInOrder());
    }
}

TEST(RecordSearch, TheLastRecordIsReadFromTheEnd) {
    const std::string a = kD + "10:00:00.000 a";
    const std::string b = kD + "10:00:01.000 b";
    const struct {
        const char* what;
        std::string bytes;
        std::optional<std::string> first;
        std::optional<std::string> last;
    } cases[] = {
        {"line ends", a + "\n" + b + "\n", "a\n", "b\n"},
        {"no line end after the last", a + "\n" + b, "a\n", "b"},
        {"blank lines after the last", a + "\n" + b + "\n\n\r\n\n", "a\n", "b\n"},
        {"a line without a time after the last", a + "\n" + b + "\n$GPGGA\n", "a\n", "b\n"},
        {"CR LF", a + "\r\n" + b + "\r\n", "a\n", "b\n"},
        {"a 0x1A after the last", a + "\n" + b + "\n\x1A" + kD + "10:00:02.000 gone\n", "a\n",
         "b\n"},
        {"a single line", a + "\n", "a\n", "a\n"},
        {"a single line without its end", a, "a", "a"},
        {"a last line longer than a read", a + "\n" + b + std::string(9000, 'x') + "\n", "a\n",
         "b" + std::string(254 - 24 - 1, 'x')},
        {"no record at all", "\n\nnothing\n", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        const std::string path = dir.Write("F.raw", c.bytes).string();
        RawFileSearch search;
        ASSERT_EQ(search.Open(path), RawFileOpen::kOpened);
        const auto first = search.First();
        const auto last = search.Last();
        ASSERT_EQ(first.has_value(), c.first.has_value());
        ASSERT_EQ(last.has_value(), c.last.has_value());
        if (first) {
            EXPECT_EQ(PayloadAt(path, *first), c.first);
        }
        if (last) {
            EXPECT_EQ(PayloadAt(path, *last), c.last);
        }
    }
    test::TempDir dir;
    RawFileSearch search;
    EXPECT_EQ(search.Open(dir.Write("EMPTY.raw", "").string()), RawFileOpen::kEmpty);
    EXPECT_EQ(search.Open((dir.Path() / "MISSING.raw").string()), RawFileOpen::kCannotOpen);
    EXPECT_EQ(search.Open(dir.Path().string()), RawFileOpen::kCannotOpen);
}

// With Start at, a file of the chain that is empty or cannot be opened is told as that when the
// feed plays it, and not as a start time that no recording reaches.
TEST(RecordSearch, AStartAtBeforeAnUnreadableFileTellsTheFile) {
    const struct {
        const char* what;
        bool empty;
        FileProblem problem;
    } cases[] = {
        {"empty", true, FileProblem::kEmpty},
        {"cannot be opened", false, FileProblem::kCannotOpen},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::WorkerHarness playback(3);
        playback.AddFile(0, "GPS_1.raw", test::RawRecord(0, "a0"));
        if (c.empty) {
            playback.AddFile(1, "GPS_2.raw", "");
        } else {
            playback.AddName(1, "GPS_2.raw");
        }
        playback.SetStartAt(12 * 3600000LL);
        playback.Play(0);
        EXPECT_TRUE(playback.Events().StartsNotReached().empty());
        const std::vector<test::RecordingEvents::Problem> problems = {{c.problem, "GPS_2.raw"}};
        EXPECT_EQ(playback.Events().Problems(), problems);
        EXPECT_TRUE(playback.Events().Sent().empty());  // the records before the time stay unsent
    }
}

}  // namespace
}  // namespace sondrel
