/*
 * Writes small files into a temporary directory and reads them back record by record, checking
 * which bytes become the time fields, which become the payload and which are dropped. A reader is
 * opened, asked for records until Next gives none, then closed and perhaps opened again; its time
 * fields outlive both a record and a file, so some expected values come from earlier lines. Other
 * tests cover what Open accepts, from empty files to FIFOs and long paths, and the day count.
 */
#include "engine/raw_record_reader.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <future>
#include <string>
#include <vector>

#include "platform/unique_fd.h"
#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace sondrel {
namespace {

using test::TempDir;

// Month comes first here, as in the file's text, while RecordTime takes the year first; the
// comparison reorders the fields.
struct Record {
    int month, day, year, hour, minute, second, millisecond, dayOfYear;
    std::string payload;
};

struct FileCase {
    const char* what;
    std::string bytes;
    std::vector<Record> records;  // in order; the reader starts with every field at 0
};

std::string Line(const std::string& head, const std::string& payload) {
    return head + payload;
}

const std::string kHead = "01/05/2003 12:00:00.250 ";  // 24 characters, payload from column 24

std::vector<FileCase> FileCases() {
    const std::string longPayload(250, 'x');   // 24 + 250 + LF: split after 254 characters
    const std::string exactPayload(230, 'y');  // 24 + 230 = 254, then the LF alone
    // Fields and payload are found by column, independently of each other. In "3/4/2003
    // 18:30:00.000 PAYLOAD" the date is two characters short, so the payload begins at column 22
    // and the cut at 24 leaves YLOAD, while the time keeps its earlier 12:00:00.250. A date such
    // as 2003-02-01 sets the month to 20 and stops at the next digit, which is no slash. Texts
    // with a zero byte are built with an explicit length, as a plain literal would end there.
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
        {"a blank before a separator ends the scan there",
         kHead + "A\n" + "02 /6/2004 13 :01:02.03 B\n",
         {{1, 5, 2003, 12, 0, 0, 250, 5, "A\n"}, {2, 5, 2003, 13, 0, 0, 250, 36, "B\n"}}},
        {"signed fields",
         Line("-1/+5/2003 -2:00:00.250 ", "S\n"),
         {{-1, 5, 2003, -2, 0, 0, 250, 5, "S\n"}}},
    };
}

class ReaderTest : public ::testing::Test {
  protected:
    TempDir dir_;

    void Put(const std::string& name, const std::string& bytes) { dir_.Write(name, bytes); }
    std::string PathOf(const std::string& name) const { return dir_.Root() + name; }
};

TEST_F(ReaderTest, RecordsAreSplitAsTheColumnsSay) {
    for (const FileCase& c : FileCases()) {
        SCOPED_TRACE(c.what);
        Put("CASE_T1.raw", c.bytes);
        // A new reader per case, so that no field carries over from the case before.
        RawRecordReader reader;
        ASSERT_EQ(reader.Open(PathOf("CASE_T1.raw")), RawFileOpen::kOpened);
        for (const Record& r : c.records) {
            const auto record = reader.Next();
            ASSERT_TRUE(record.has_value());
            EXPECT_EQ(record->time, (RecordTime{r.year, r.month, r.day, r.hour, r.minute, r.second,
                                                r.millisecond, r.dayOfYear}));
            EXPECT_EQ(record->payload, r.payload);
        }
        // Catches a piece too many, such as an extra record split off a line.
        EXPECT_FALSE(reader.Next().has_value());
        reader.Close();
    }
}

// 1900 and 2100 count as leap years here: 31 + 29 + 1 = 61 for 1 March. A month outside 1 to 12
// adds no days, so the day itself comes back, and a day beyond its month is not clamped: 31 April
// 2003 gives 90 + 31 = 121.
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
        EXPECT_EQ(DayOfYear(c.year, c.month, c.day), c.expected)
            << c.year << "/" << c.month << "/" << c.day;
    }
}

TEST_F(ReaderTest, OpenResults) {
    Put("EMPTY_T1.raw", "");
    // A single end mark makes a file that opens but holds no records, unlike one of size zero.
    Put("MARK_T1.raw", "\x1A");
    // Writing a file beneath it makes DIR_T1.raw a directory with a matching name.
    Put("DIR_T1.raw/inner", "x");
    RawRecordReader reader;
    EXPECT_EQ(reader.Open(""), RawFileOpen::kCannotOpen);
    EXPECT_EQ(reader.Open(PathOf("MISSING_T1.raw")), RawFileOpen::kCannotOpen);
    EXPECT_EQ(reader.Open(PathOf("EMPTY_T1.raw")), RawFileOpen::kEmpty);
    EXPECT_FALSE(reader.Next().has_value());  // nothing stays open after an empty file
    EXPECT_EQ(reader.Open(PathOf("DIR_T1.raw")), RawFileOpen::kCannotOpen);
    ASSERT_EQ(reader.Open(PathOf("MARK_T1.raw")), RawFileOpen::kOpened);
    EXPECT_FALSE(reader.Next().has_value());
}

// Nothing but a regular file is opened: a FIFO would block the open (or the reads) for good, a
// device such as /dev/zero would yield bytes without end, and either would keep its worker alive.
TEST_F(ReaderTest, OnlyRegularFilesOpen) {
    const auto data = dir_.Path();
    const auto fifo = data / "FIFO_T1.raw";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(::symlink("/dev/zero", (data / "ZERO_T1.raw").c_str()), 0);
    RawRecordReader reader;
    // The opens run on another thread so that a blocked one fails the test instead of hanging it.
    // The future is declared after the reader and so destroyed first, and its destructor waits for
    // the task, which therefore cannot outlive the reader it uses.
    auto opened = std::async(std::launch::async, [&] {
        return std::pair(reader.Open(PathOf("FIFO_T1.raw")), reader.Open(PathOf("ZERO_T1.raw")));
    });
    const bool prompt = opened.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    // Without this a failed test would still hang, as leaving the function waits for the task. A
    // writer lets the blocked FIFO open return; O_NONBLOCK keeps this open from blocking in its
    // turn when no reader waits.
    if (!prompt) UniqueFd writer(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));  // frees the open
    ASSERT_TRUE(prompt);
    EXPECT_EQ(opened.get(), std::pair(RawFileOpen::kCannotOpen, RawFileOpen::kCannotOpen));
    EXPECT_FALSE(reader.Next().has_value());
}

// Run by a user the file's permissions shut out ("nobody" when the tests run as root), who may
// still pass through the directory. The open is first tried directly, so the test cannot pass
// for a file that was readable after all.
TEST_F(ReaderTest, EmptyFileIsEmptyEvenWhenUnreadable) {
    namespace fs = std::filesystem;
    const auto path = dir_.Write("LOCKED_T1.raw", "");
    fs::permissions(path, fs::perms::none);
    fs::permissions(dir_.Path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    // Root passes over permission bits, hence the other user. Both outcomes come back in one
    // string, so a failure shows whether the direct open or the reader gave the unexpected answer.
    const auto seen = test::RunUnprivileged([&] {
        const UniqueFd direct(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
        const std::string opened = direct.Valid() ? "opened" : std::strerror(errno);
        RawRecordReader reader;
        const RawFileOpen result = reader.Open(path.string());
        return opened + ", " + (result == RawFileOpen::kEmpty ? "empty" : "not empty");
    });
    ASSERT_TRUE(seen.has_value()) << "could not run without root's rights";
    EXPECT_EQ(*seen, std::string(std::strerror(EACCES)) + ", empty")
        << "(a reader finding no file: are the directories above " << dir_.Path() << " open to uid "
        << test::kNobody << "?)";
}

TEST_F(ReaderTest, PathsOfAnyLength) {
    std::string deep;
    // Ten directories of 200 characters plus a slash make 2010 characters, while each name stays
    // under Linux's usual limit of 255 for one component.
    for (int i = 0; i < 10; ++i) deep += std::string(200, static_cast<char>('a' + i)) + "/";
    dir_.Write(deep + "LONG_T1.raw", kHead + "L\n");
    RawRecordReader reader;
    ASSERT_EQ(reader.Open(PathOf(deep + "LONG_T1.raw")), RawFileOpen::kOpened);
    const auto record = reader.Next();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->payload, "L\n");
}

TEST_F(ReaderTest, FieldsCarryOverToTheNextFile) {
    Put("A_T1.raw", "11/20/2001 08:09:10.011 A\n");
    Put("A_T2.raw", "garbage line without fields\n");
    // One reader serves both files, as the carried fields live in it. The second line yields no
    // number, so the date stays 20 November 2001, day 304 + 20 = 324, though the file was closed
    // in between.
    RawRecordReader reader;
    ASSERT_EQ(reader.Open(PathOf("A_T1.raw")), RawFileOpen::kOpened);
    ASSERT_TRUE(reader.Next().has_value());
    reader.Close();
    ASSERT_EQ(reader.Open(PathOf("A_T2.raw")), RawFileOpen::kOpened);
    const auto record = reader.Next();
    ASSERT_TRUE(record.has_value());
    EXPECT_EQ(record->time, (RecordTime{2001, 11, 20, 8, 9, 10, 11, 324}));
    EXPECT_EQ(record->payload, "lds\n");  // column 24 on
}

}  // namespace
}  // namespace sondrel
