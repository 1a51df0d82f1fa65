/*
 * Checks the generators by the bytes they produce: checksums against known values, then whole
 * files written to a temporary directory and read back. Lines cuts a file into lines, and
 * CheckLine takes each one apart at fixed columns and returns its recorded time. The layout test
 * compares that time with the one before and matches the sentence kinds and line counts to the
 * feed rates.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "scripts/sample-data/nmea.h"
#include "scripts/sample-data/sample_recordings.h"
#include "tests/support/temp_dir.h"

namespace sondrel::sample {
namespace {

TEST(NmeaTest, ChecksumOfWellKnownSentences) {
    const struct {
        const char* body;
        unsigned checksum;
    } cases[] = {
        {"GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,", 0x47},
        {"GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W", 0x6A},
        {"", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(NmeaChecksum(c.body), c.checksum) << c.body;
    EXPECT_EQ(NmeaSentence("HEHDT,274.1,T"), "$HEHDT,274.1,T*2F\r\n");
}

// Each line keeps its "\n", so that CheckLine can see the CR LF; a last line without one is
// returned as it is.
std::vector<std::string> Lines(const std::string& bytes) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string::npos) {
            lines.push_back(bytes.substr(start));  // no line end: reported by the caller
            break;
        }
        lines.push_back(bytes.substr(start, end + 1 - start));
        start = end + 1;
    }
    return lines;
}

// Checks one RAW line; returns its time in milliseconds of the day, or -1 with a failure.
long CheckLine(const std::string& line, const std::string& where) {
    SCOPED_TRACE(where + ": " + line);
    EXPECT_GE(line.size(), 24u + 6u);
    // EXPECT_GE records a failure but carries on, so this return keeps the fixed columns below in
    // range. The 30 bytes are 24 of time stamp plus "$", "*", two digits, CR and LF.
    if (line.size() < 30) return -1;
    // Date and time at the fixed columns, as the reader scans them.
    int month = 0, day = 0, year = 0, hour = -1, minute = -1, second = -1, ms = -1;
    EXPECT_EQ(std::sscanf(line.substr(0, 10).c_str(), "%2d/%2d/%4d", &month, &day, &year), 3);
    EXPECT_EQ(
        std::sscanf(line.substr(11, 12).c_str(), "%2d:%2d:%2d.%3d", &hour, &minute, &second, &ms),
        4);
    EXPECT_EQ(line[10], ' ');
    EXPECT_EQ(line[23], ' ');
    EXPECT_EQ(year, 2026);
    EXPECT_EQ(month, 12);
    EXPECT_TRUE(day == 16 || day == 17);
    // The payload: one sentence with a right checksum, ending CR LF.
    const std::string payload = line.substr(24);
    EXPECT_EQ(payload.front(), '$');
    EXPECT_EQ(payload.substr(payload.size() - 2), "\r\n");
    const std::size_t star = payload.find('*');
    // "*", two digits, CR and LF are the last five bytes. As find returns the first star, this
    // also rules out an earlier one; with no star at all, the next line returns.
    EXPECT_EQ(star, payload.size() - 5);
    if (star != payload.size() - 5) return -1;
    unsigned sum = 0;
    // Summed here from the bytes after "$" rather than with NmeaChecksum, so an error there cannot
    // hide itself.
    for (std::size_t i = 1; i < star; ++i) sum ^= static_cast<unsigned char>(payload[i]);
    EXPECT_EQ(payload.substr(star + 1, 2), Printf("%02X", sum));
    EXPECT_EQ(payload.find_first_of("\r\n"), star + 3);  // nothing else breaks the line
    // A GPS fix carries the time at which it was taken, just before the line was recorded.
    if (payload.rfind("$GPGGA,", 0) == 0 || payload.rfind("$GPRMC,", 0) == 0) {
        // "$GPGGA," is seven characters long, so hhmmss starts at index 7. Only whole seconds are
        // compared, since the recorded time is some milliseconds later than the fix.
        EXPECT_EQ(payload.substr(7, 6), Printf("%02d%02d%02d", hour, minute, second));
    }
    // 08:00:00.012 gives 28800012.
    return ((hour * 60L + minute) * 60L + second) * 1000L + ms;
}

TEST(SampleDataTest, FilesFollowTheRawLayoutWithRightChecksums) {
    test::TempDir root;
    ASSERT_EQ(WriteSampleData(root.Root(), 2), "");

    // Two minutes are 120 seconds, with two GPS lines, two depth lines and five gyro lines in
    // each. The second day runs a third as long, 40 seconds.
    const struct {
        const char* name;
        std::vector<std::string> sentences;  // the kinds a file holds, in turn
        std::size_t lines;
    } files[] = {
        {"GPS_20261216.raw", {"$GPGGA,", "$GPRMC,"}, 2 * 120},
        {"GYRO_20261216.raw", {"$HEHDT,"}, 5 * 120},
        {"DEPTH_20261216.raw", {"$SDDPT,", "$SDDBT,"}, 2 * 120},
        {"GPS_20261217.raw", {"$GPGGA,", "$GPRMC,"}, 2 * 40},
    };
    for (const auto& file : files) {
        const std::string bytes = test::ReadFile(root.Path() / "SondrelData" / file.name);
        const auto lines = Lines(bytes);
        ASSERT_EQ(lines.size(), file.lines) << file.name;
        // Starts afresh for each file. A failed CheckLine returns -1, which is not greater than
        // this either.
        long previous = -1;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string where = std::string(file.name) + " line " + std::to_string(i + 1);
            const long time = CheckLine(lines[i], where);
            EXPECT_GT(time, previous) << where;  // recorded times run forward
            previous = time;
            const std::string& kind = file.sentences[i % file.sentences.size()];
            EXPECT_EQ(lines[i].compare(24, kind.size(), kind), 0) << where;
            // Stops at the first bad line, since one mistake in the layout would otherwise be
            // reported for hundreds of lines.
            if (HasFailure()) return;
        }
    }
}

TEST(SampleDataTest, MissingRootIsCreatedAndAFileInTheWayIsReported) {
    test::TempDir temp;
    EXPECT_EQ(WriteSampleData(temp.Root() + "new/root/", 1), "");
    EXPECT_FALSE(test::ReadFile(temp.Path() / "new/root/SondrelData/GYRO_20261216.raw").empty());

    // A regular file takes the name the directory needs. Only the presence of an error text is
    // checked, not its wording.
    temp.Write("blocked/SondrelData", "a file, not a directory");
    EXPECT_NE(WriteSampleData(temp.Root() + "blocked/", 1), "");
}

}  // namespace
}  // namespace sondrel::sample
