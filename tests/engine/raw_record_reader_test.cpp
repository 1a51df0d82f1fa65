#include "engine/raw_record_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>
#include <string>
#include <vector>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "platform/unique_fd.h"

namespace sondrel {
namespace {

using test::ScopedEnv;
using test::TempDir;

struct Record {
    int month, day, year, hour, minute, second, millisecond, dayOfYear;
    std::string payload;
};

struct FileCase {
    const char* what;
    std::string bytes;
    std::vector<Record> records;  // in order; the reader starts with every member at 0
};

std::string Line(const std::string& head, const std::string& payload) {
    return head + payload;
}

const std::string kHead = "01/05/2003 12:00:00.250 ";  // 24 characters, payload from column 24

std::vector<FileCase> FileCases() {
    const std::string longPayload(250, 'x');   // 24 + 250 + LF: split after 254 characters
    const std::string exactPayload(230, 'y');  // 24 + 230 = 254, then the LF alone
    return {
        {"CR LF becomes LF",
         Line(kHead, "$HEHDT,1.0\r\n"),
         {{1, 5, 2003, 12, 0, 0, 250, 5, "$HEHDT,1.0\n"}}},
        {"lone CR stays, also at the end",
         Line(kHead, "A\rB\n") + Line("02/06/2003 13:01:02.003 ", "C\r"),
         {{1, 5, 2003, 12, 0, 0, 250, 5, "A\rB\n"}, {2, 6, 2003, 13, 1, 2, 3, 37, "C\r"}}},
        {"0x1A ends the file",
         Line(kHead, "A\n") + "01/06/2003 12:00:01.000 B\x1A" + Line(kHead, "C\n"),
         {{1, 5, 2003, 12, 0, 0, 250, 5, "A\n"}, {1, 6, 2003, 12, 0, 1, 0, 6, "B"}}},
        {"zero byte ends the record, rest of line lost",
         Line(kHead, std::string("AB\0CD\n", 6)) + Line("01/06/2003 13:00:00.000 ", "E\n"),
         {{1, 5, 2003, 12, 0, 0, 250, 5, "AB"}, {1, 6, 2003, 13, 0, 0, 0, 6, "E\n"}}},
        {"zero byte in a long line drops the rest of its 254-character piece only",
         Line(kHead, std::string("AB\0", 3) + std::string(227, 'z')) +
             Line("01/06/2003 13:00:00.000 ", "TAIL\n"),
         {{1, 5, 2003, 12, 0, 0, 250, 5, "AB"}, {1, 6, 2003, 13, 0, 0, 0, 6, "TAIL\n"}}},
        {"long line split after 254 characters",
         Line(kHead, longPayload + "\n"),
         {{1, 5, 2003, 12, 0, 0, 250, 5, std::string(230, 'x')},
          {1, 5, 2003, 12, 0, 0, 250, 5, ""}}},
        {"254 characters then a lone LF",
         Line(kHead, exactPayload + "\n"),
         {{1, 5, 2003, 12, 0, 0, 250, 5, exactPayload}, {1, 5, 2003, 12, 0, 0, 250, 5, ""}}},
        {"short lines keep what the scans miss",
         kHead + "P\n" + "02/07/2004 13:30\n" + "03/04/2005 06:07:08.009X\n",
         {{1, 5, 2003, 12, 0, 0, 250, 5, "P\n"},
          {2, 7, 2004, 13, 30, 0, 250, 38, ""},
          {3, 4, 2005, 6, 7, 8, 9, 63, "\n"}}},
        {"one-digit fields padded with blanks",
         Line(" 1/ 5/2003  9:05:07. 25 ", "X\n"),
         {{1, 5, 2003, 9, 5, 7, 25, 5, "X\n"}}},
        {"unpadded date shifts the columns",
         kHead + "A\n" + "3/4/2003 18:30:00.000 PAYLOAD\n",
         {{1, 5, 2003, 12, 0, 0, 250, 5, "A\n"}, {3, 4, 2003, 12, 0, 0, 250, 63, "YLOAD\n"}}},
        {"other date layout assigns the first field only",
         kHead + "A\n" + "2003-02-01 10:00:00.000 B\n",
         {{1, 5, 2003, 12, 0, 0, 250, 5, "A\n"}, {20, 5, 2003, 10, 0, 0, 0, 5, "B\n"}}},
        {"last line without line end", Line(kHead, "END"), {{1, 5, 2003, 12, 0, 0, 250, 5, "END"}}},
        {"signed fields",
         Line("-1/+5/2003 -2:00:00.250 ", "S\n"),
         {{-1, 5, 2003, -2, 0, 0, 250, 5, "S\n"}}},
    };
}

class ReaderTest : public ::testing::Test {
  protected:
    TempDir dir_;
    ScopedEnv root_{"ZYLSHIP", dir_.Root()};

    void Put(const std::string& name, const std::string& bytes) {
        dir_.Write("SondrelData/" + name, bytes);
    }
};

TEST_F(ReaderTest, RecordsAreSplitAsTheColumnsSay) {
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.what);
        Put("CASE_T1.raw", c.bytes);
        CUtility reader;
        ASSERT_EQ(reader.OpenRawFile("CASE_T1.raw"), 1);
        for (const Record& r : c.records) {
            ASSERT_EQ(reader.ReadRawRecord(), 1);
            EXPECT_EQ(reader.m_nMonth, r.month);
            EXPECT_EQ(reader.m_nDay, r.day);
            EXPECT_EQ(reader.m_nYear, r.year);
            EXPECT_EQ(reader.m_nHour, r.hour);
            EXPECT_EQ(reader.m_nMinute, r.minute);
            EXPECT_EQ(reader.m_nSecond, r.second);
            EXPECT_EQ(reader.m_nMillisecond, r.millisecond);
            EXPECT_EQ(reader.m_nDayOfYear, r.dayOfYear);
            EXPECT_EQ(reader.m_strRecord, r.payload);
        }
        const std::string last = reader.m_strRecord;
        EXPECT_EQ(reader.ReadRawRecord(), 0);
        EXPECT_EQ(reader.m_strRecord, last);  // the end changes nothing
        EXPECT_EQ(reader.CloseRawFile(), 1);
    }
}

TEST(DayOfYear, LeapEveryFourthYearWithoutCenturyRule) {
    struct Case {
        int year, month, day, expected;
    } cases[] = {
        {2000, 3, 1, 61},    {1900, 3, 1, 61},    {2100, 3, 1, 61}, {2003, 3, 1, 60},
        {2004, 12, 31, 366}, {2003, 12, 31, 365}, {-4, 3, 1, 61},   {2003, 1, 0, 0},
        {2003, 4, 31, 121},  // 31 April is 1 May
        {2003, 0, 7, 7},     {2003, 13, 7, 7},    {2003, -1, 7, 7}, {2004, 99, 7, 7},
    };
    for (const Case& c : cases) {
        CUtility reader;
        reader.m_nYear = c.year;
        reader.m_nMonth = c.month;
        reader.m_nDay = c.day;
        EXPECT_EQ(reader.ComputeDayOfYear(), 1);
        EXPECT_EQ(reader.m_nDayOfYear, c.expected) << c.year << "/" << c.month << "/" << c.day;
    }
}

TEST_F(ReaderTest, OpenResults) {
    Put("EMPTY_T1.raw", "");
    Put("MARK_T1.raw", "\x1A");
    Put("DIR_T1.raw/inner", "x");
    CUtility reader;
    EXPECT_EQ(reader.OpenRawFile(""), 0);
    EXPECT_EQ(reader.OpenRawFile("MISSING_T1.raw"), 0);
    EXPECT_EQ(reader.OpenRawFile("EMPTY_T1.raw"), -1);
    EXPECT_EQ(reader.ReadRawRecord(), 0);  // nothing stays open after -1
    EXPECT_EQ(reader.OpenRawFile("DIR_T1.raw"), 0);
    ASSERT_EQ(reader.OpenRawFile("MARK_T1.raw"), 1);
    EXPECT_EQ(reader.ReadRawRecord(), 0);
}

// Nothing but a regular file is opened: a FIFO would block the open (or the reads) for good, a
// device such as /dev/zero would yield bytes without end, and either would keep its worker alive.
TEST_F(ReaderTest, OnlyRegularFilesOpen) {
    const auto data = dir_.Path() / "SondrelData";
    std::filesystem::create_directories(data);
    const auto fifo = data / "FIFO_T1.raw";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (data / "ZERO_T1.raw").c_str()), 0);
    CUtility reader;
    auto opened = std::async(std::launch::async, [&reader] {
        return std::pair(reader.OpenRawFile("FIFO_T1.raw"), reader.OpenRawFile("ZERO_T1.raw"));
    });
    const bool prompt = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    if (!prompt) UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // frees the open
    ASSERT_TRUE(prompt);
    EXPECT_EQ(opened.get(), std::pair(0, 0));
    EXPECT_EQ(reader.ReadRawRecord(), 0);
}

TEST_F(ReaderTest, EmptyFileIsEmptyEvenWhenUnreadable) {
    const auto path = dir_.Write("SondrelData/LOCKED_T1.raw", "");
    std::filesystem::permissions(path, std::filesystem::perms::none);
    CUtility reader;
    EXPECT_EQ(reader.OpenRawFile("LOCKED_T1.raw"), -1);
}

TEST_F(ReaderTest, PathsOfAnyLength) {
    const std::string deep = std::string(200, 'd') + "/" + std::string(200, 'e') + "/";
    ScopedEnv root("ZYLShip", dir_.Root() + deep);
    dir_.Write(deep + "SondrelData/LONG_T1.raw", kHead + "L\n");
    CUtility reader;
    ASSERT_EQ(reader.OpenRawFile("LONG_T1.raw"), 1);
    ASSERT_EQ(reader.ReadRawRecord(), 1);
    EXPECT_EQ(reader.m_strRecord, "L\n");
}

TEST_F(ReaderTest, MembersCarryOverToTheNextFile) {
    Put("A_T1.raw", "11/20/2001 08:09:10.011 A\n");
    Put("A_T2.raw", "garbage line without fields\n");
    CUtility reader;
    ASSERT_EQ(reader.OpenRawFile("A_T1.raw"), 1);
    ASSERT_EQ(reader.ReadRawRecord(), 1);
    reader.CloseRawFile();
    ASSERT_EQ(reader.OpenRawFile("A_T2.raw"), 1);
    ASSERT_EQ(reader.ReadRawRecord(), 1);
    EXPECT_EQ(reader.m_nMonth, 11);
    EXPECT_EQ(reader.m_nMillisecond, 11);
    EXPECT_EQ(reader.m_nDayOfYear, 324);
    EXPECT_EQ(reader.m_strRecord, "lds\n");  // column 24 on
}

}  // namespace
}  // namespace sondrel
