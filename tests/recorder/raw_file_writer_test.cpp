/*
 * Appends records to day files in a temporary directory and compares the bytes on disk with what
 * is expected. A writer is made from an opened directory, the directory's text for paths and
 * messages, and a category that begins the file name; Append then takes a civil time and a line,
 * and returns a failure or nothing. The first tests cover the record format, the change of day and
 * appending to files that exist. The later ones cover refusals: paths that are not regular files,
 * a second writer, a missing directory and a file that can grow no further.
 */
#include "recorder/raw_file_writer.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_dir.h"

namespace sondrel::recorder {
namespace {

namespace fs = std::filesystem;

CivilTime Time(int year, int month, int day, int hour, int minute, int second, int ms) {
    return CivilTime{year, month, day, hour, minute, second, ms};
}

// The 123 milliseconds appear in the stamp of each record written with this time.
const CivilTime kMorning = Time(2024, 1, 15, 10, 0, 0, 123);

class RawFileWriterTest : public testing::Test {
  protected:
    // Opens the directory anew for each writer, so two writers in one test share no descriptor.
    // The check is an EXPECT because gtest's ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    RawFileWriter MakeWriter(const std::string& category = "GYRO") {
        auto directory = OpenRecordDirectory(dir_.Path().string());
        EXPECT_TRUE(directory.Ok());
        return RawFileWriter(std::move(directory).Value(), dir_.Root(), category);
    }
    // Several tests call this while their writer is still alive, so a record has to be readable
    // from the file as soon as Append returns.
    std::string Day(const std::string& name) { return test::ReadFile(dir_.Path() / name); }

    test::TempDir dir_;
};

TEST_F(RawFileWriterTest, RecordsAreStampedLinesInTheFileOfTheirDay) {
    RawFileWriter writer = MakeWriter();
    // Append's result converts to true when it holds a failure, so ASSERT_FALSE means the record
    // was written.
    ASSERT_FALSE(writer.Append(kMorning, "$HEHDT,123.4,T*2A\r\n"));
    // The length keeps the leading zero byte. The expected record is 27 bytes: a stamp of 24, its
    // final space included, and these 3.
    ASSERT_FALSE(writer.Append(Time(2024, 1, 15, 10, 0, 1, 5), std::string("\x00\x1A\n", 3)));
    EXPECT_EQ(Day("GYRO_20240115.raw"), "01/15/2024 10:00:00.123 $HEHDT,123.4,T*2A\r\n" +
                                            std::string("01/15/2024 10:00:01.005 \x00\x1A\n", 27));
    EXPECT_EQ(writer.CurrentPath(), dir_.Root() + "GYRO_20240115.raw");
    EXPECT_EQ(writer.PathPattern(), dir_.Root() + "GYRO_YYYYMMDD.raw");
}

TEST_F(RawFileWriterTest, MidnightStartsTheNextDaysFile) {
    RawFileWriter writer = MakeWriter();
    // The day comes from the time passed in, not from a clock. 2024 is a leap year, so February 28
    // is followed by a file for the 29th before the one for March 1.
    ASSERT_FALSE(writer.Append(Time(2024, 2, 28, 23, 59, 59, 999), "late\n"));
    ASSERT_FALSE(writer.Append(Time(2024, 2, 29, 0, 0, 0, 0), "leap day\n"));
    ASSERT_FALSE(writer.Append(Time(2024, 3, 1, 0, 0, 0, 1), "march\n"));
    EXPECT_EQ(Day("GYRO_20240228.raw"), "02/28/2024 23:59:59.999 late\n");
    EXPECT_EQ(Day("GYRO_20240229.raw"), "02/29/2024 00:00:00.000 leap day\n");
    EXPECT_EQ(Day("GYRO_20240301.raw"), "03/01/2024 00:00:00.001 march\n");
}

TEST_F(RawFileWriterTest, AnExistingFileIsAppendedToNeverOverwritten) {
    const std::string earlier = "01/15/2024 09:00:00.000 earlier\n";
    dir_.Write("GYRO_20240115.raw", earlier);
    {
        // The block destroys this writer before the next one opens the same file; a writer still
        // holding the file would make the next Append fail.
        RawFileWriter writer = MakeWriter();
        ASSERT_FALSE(writer.Append(kMorning, "later\n"));
    }
    RawFileWriter again = MakeWriter();
    ASSERT_FALSE(again.Append(Time(2024, 1, 15, 11, 0, 0, 0), "again\n"));
    EXPECT_EQ(Day("GYRO_20240115.raw"),
              earlier + "01/15/2024 10:00:00.123 later\n" + "01/15/2024 11:00:00.000 again\n");
}

TEST_F(RawFileWriterTest, EveryRecordEndsALine) {
    // A line cut short gets an LF; a file someone left without a final LF gets one first, so
    // the record still begins a line of its own.
    dir_.Write("GYRO_20240115.raw", "01/15/2024 09:00:00.000 unended");
    RawFileWriter writer = MakeWriter();
    ASSERT_FALSE(writer.Append(kMorning, "cut sho"));
    // An empty line is a record too: the stamp, then the LF that ends it.
    ASSERT_FALSE(writer.Append(kMorning, ""));
    EXPECT_EQ(Day("GYRO_20240115.raw"),
              "01/15/2024 09:00:00.000 unended\n01/15/2024 10:00:00.123 cut sho\n"
              "01/15/2024 10:00:00.123 \n");
}

TEST_F(RawFileWriterTest, NewFilesTakeMode0644LessTheUmask) {
    const mode_t before = ::umask(027);
    RawFileWriter writer = MakeWriter();
    const auto failure = writer.Append(kMorning, "x\n");
    ::umask(before);
    // Checked only after the umask is put back, since a failing ASSERT leaves the test at once and
    // the umask belongs to the whole process.
    ASSERT_FALSE(failure);
    struct stat status {};
    ASSERT_EQ(::stat((dir_.Path() / "GYRO_20240115.raw").c_str(), &status), 0);
    // 0644 without the bits of 027 is 0640: the group keeps read, others lose it.
    EXPECT_EQ(status.st_mode & 0777, 0640u);
}

TEST_F(RawFileWriterTest, RefusesWhatIsNotItsOwnRegularFile) {
    struct Case {
        const char* name;
        void (*prepare)(const fs::path& file);
        const char* fault;
    };
    const Case cases[] = {
        {"a symbolic link", [](const fs::path& file) { fs::create_symlink("/dev/null", file); },
         "a symbolic link"},
        {"a directory", [](const fs::path& file) { fs::create_directory(file); }, "Is a directory"},
        {"a FIFO", [](const fs::path& file) { ASSERT_EQ(::mkfifo(file.c_str(), 0644), 0); },
         "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case puts something else at the same file name, so it needs a directory of its own
        // instead of the fixture's.
        test::TempDir dir;
        const fs::path file = dir.Path() / "GYRO_20240115.raw";
        c.prepare(file);
        auto directory = OpenRecordDirectory(dir.Path().string());
        ASSERT_TRUE(directory.Ok());
        RawFileWriter writer(std::move(directory).Value(), dir.Root(), "GYRO");
        // Nothing reads the FIFO, so a blocking open for writing only would hang the test here
        // instead of returning a failure.
        const auto failure = writer.Append(kMorning, "x\n");
        ASSERT_TRUE(failure);
        // Finding the prefix at position 0 means the reason begins with the full path of the file.
        EXPECT_EQ(failure->reason.rfind(file.string() + ": ", 0), 0u) << failure->reason;
        EXPECT_NE(failure->reason.find(c.fault), std::string::npos) << failure->reason;
        // A failed writer takes no more.
        EXPECT_TRUE(writer.Append(kMorning, "y\n"));
    }
}

TEST_F(RawFileWriterTest, TwoWritersOfOneDayFileDoNotInterleave) {
    RawFileWriter first = MakeWriter();
    ASSERT_FALSE(first.Append(kMorning, "first\n"));
    RawFileWriter second = MakeWriter();
    // The refusal comes from Append, not from making the writer. Both writers live in this
    // process, so the exclusion has to work between two opens in one process; a classic POSIX
    // fcntl lock, which the process owns, would let the second one in.
    const auto failure = second.Append(kMorning, "second\n");
    ASSERT_TRUE(failure);
    EXPECT_NE(failure->reason.find("being recorded by another process"), std::string::npos);
    EXPECT_EQ(Day("GYRO_20240115.raw"), "01/15/2024 10:00:00.123 first\n");
}

TEST(RawFileWriterDirectory, AMissingDirectoryIsNamed) {
    test::TempDir dir;
    const std::string missing = (dir.Path() / "nowhere").string();
    const auto directory = OpenRecordDirectory(missing);
    ASSERT_FALSE(directory.Ok());
    EXPECT_EQ(directory.Fault().reason, missing + ": No such file or directory");
}

// The file size limit stands in for a full disk: the write that reaches it is cut short and
// the next one refused, as ENOSPC does. Run in a child, so the limit binds nothing else.
TEST_F(RawFileWriterTest, AFullDiskLeavesTheFileEndingWithAWholeRecord) {
    const std::string line =
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47\r\n";
    const std::size_t record = 24 + line.size();
    const rlim_t limit = 10 * record + record / 2;  // the 11th record does not fit whole
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        // With SIGXFSZ ignored, a write at the limit fails with EFBIG, "File too large", instead
        // of killing the child.
        const rlimit size{limit, limit};
        // The child leaves through _exit, which runs no destructors and does not return into
        // gtest, so dir_ stays the parent's to read and clean up.
        if (::setrlimit(RLIMIT_FSIZE, &size) != 0) ::_exit(10);
        RawFileWriter writer = MakeWriter();
        for (int i = 0; i < 100; ++i) {
            if (const auto failure = writer.Append(kMorning, line)) {
                // i counts from 0, so 10 is the eleventh record. A failure at another record, or
                // with another reason, exits with 11.
                const bool named =
                    failure->reason == writer.CurrentPath() + ": File too large" && i == 10;
                ::_exit(named ? 0 : 11);
            }
        }
        ::_exit(12);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "10: no limit, 11: wrong failure, 12: no failure";
    const std::string written = Day("GYRO_20240115.raw");
    // Up to 45 bytes of the eleventh record fit under the limit, yet the file must hold just 910.
    // The child ends without destroying its writer, so Append itself has to take the partial
    // record back before it reports the failure.
    EXPECT_EQ(written.size(), 10 * record);
    EXPECT_EQ(written.substr(written.size() - record), "01/15/2024 10:00:00.123 " + line);
}

}  // namespace
}  // namespace sondrel::recorder
