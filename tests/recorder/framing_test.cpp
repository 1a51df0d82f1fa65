// How a recording cuts what arrives into records: line ends of each kind, reads that split a line
// or a line end, datagrams, and lines longer than the recorder holds at once. The reads come
// from a scripted source, each with its own arrival time, and the records are read back from
// the day file the recording wrote.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/stop_signal.h"
#include "recorder/recording.h"
#include "tests/support/temp_dir.h"

namespace sondrel::recorder {
namespace {

using std::chrono::milliseconds;

constexpr long long kJan15At10 = 1705312800000;  // 2024-01-15 10:00:00.000 UTC
constexpr std::size_t kMiB = 1024 * 1024;

class SetClock final : public WallClock {
  public:
    void Set(long long ms) { ms_.store(ms); }
    TimePoint Now() const override { return TimePoint(milliseconds(ms_.load())); }

  private:
    std::atomic<long long> ms_{kJan15At10};
};

struct Arrival {
    std::string bytes;
    int arrivalMs;  // after 10:00:00.000
    bool datagram = false;
};

// Hands out its reads one by one, setting the clock to each one's arrival, then is idle.
class ScriptedSource final : public Source {
  public:
    ScriptedSource(std::vector<Arrival> reads, SetClock& clock)
        : reads_(std::move(reads)), clock_(clock) {}

    const std::string& Where() const override { return where_; }
    std::optional<Failure> Open(int) override { return std::nullopt; }
    void Close() override {}
    int Descriptor() const override { return -1; }
    ReadResult Read() override {
        if (next_ == reads_.size()) return ReadResult{};
        const auto& read = reads_[next_++];
        clock_.Set(kJan15At10 + read.arrivalMs);
        ReadResult result{ReadResult::Status::kBytes, read.bytes, {}};
        result.message = read.datagram;
        return result;
    }
    std::size_t Waiting() const override {
        std::size_t waiting = 0;
        for (std::size_t i = next_; i < reads_.size(); ++i) {
            waiting += std::max<std::size_t>(reads_[i].bytes.size(), 1);
        }
        return waiting;
    }

  private:
    std::string where_ = "/dev/ttyTEST";
    std::vector<Arrival> reads_;
    std::size_t next_ = 0;
    SetClock& clock_;
};

// One record as the day file holds it: stamped at `ms` after 10:00:00.000.
std::string Record(int ms, const std::string& line) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "01/15/2024 10:00:%02d.%03d ", ms / 1000, ms % 1000);
    return stamp + line;
}

struct Case {
    const char* name;
    std::vector<Arrival> reads;
    std::string file;          // the day file afterwards
    bool warnsOfACut = false;  // the one report of a cut line, stamped with the first cut
    int cutMs = 0;
};

TEST(RecordingFraming, EachLineEndAndEachDatagramEndsARecord) {
    const std::string x(kMiB, 'x');
    const std::string y(kMiB, 'y');
    const Case cases[] = {
        {"LF", {{"a\nb\n", 10}}, Record(10, "a\n") + Record(10, "b\n")},
        {"CR LF is one line end", {{"a\r\nb\r\n", 10}}, Record(10, "a\r\n") + Record(10, "b\r\n")},
        {"CR alone ends a line, and the record gets an LF after it",
         {{"$A,1*00\r$A,2*00\r", 10}},
         Record(10, "$A,1*00\r\n") + Record(10, "$A,2*00\r\n")},
        {"CR at the end of one read, its LF at the start of the next",
         {{"a\r", 10}, {"\nb\r", 20}, {"\n", 30}},
         Record(10, "a\r\n") + Record(20, "b\r\n")},
        {"CR at the end of one read, the next line in the next",
         {{"a\r", 10}, {"b\r", 20}},
         Record(10, "a\r\n") + Record(20, "b\r\n")},
        {"empty lines of each kind",
         {{"\n\r\n\r\r", 10}},
         Record(10, "\n") + Record(10, "\r\n") + Record(10, "\r\n") + Record(10, "\r\n")},
        {"a line over several reads keeps its first read's time",
         {{"ab", 10}, {"c", 20}, {"d\r", 30}, {"e\n", 40}},
         Record(10, "abcd\r\n") + Record(40, "e\n")},
        {"the line in progress at the end gets a line end",
         {{"a\nb", 10}},
         Record(10, "a\n") + Record(10, "b\n")},
        {"a datagram without a line end is a record of its own",
         {{"$A,1*00", 10, true}, {"$A,2*00", 20, true}},
         Record(10, "$A,1*00\n") + Record(20, "$A,2*00\n")},
        {"a datagram ends the line it holds the start of",
         {{"$A,1*00\r\n$A,", 10, true}, {"2*00\r\n", 20, true}},
         Record(10, "$A,1*00\r\n") + Record(10, "$A,\n") + Record(20, "2*00\r\n")},
        {"a datagram ending in CR, and one beginning with LF",
         {{"a\r", 10, true}, {"\nb\n", 20, true}},
         Record(10, "a\r\n") + Record(20, "\n") + Record(20, "b\n")},
        {"an empty datagram records nothing",
         {{"", 10, true}, {"a\n", 20, true}},
         Record(20, "a\n")},
        {"a CR LF across the longest line's end stays one line end",
         {{x.substr(1) + "\r\n", 10}},
         Record(10, x.substr(1) + "\r\n")},
        // A piece cut off a long line gets a line end of its own, as every record does.
        {"lines over the longest are cut, and that is reported once",
         {{x + x, 10}, {"z\r", 20}, {y, 30}, {"y\n", 40}},
         Record(10, x + "\n") + Record(10, x + "\n") + Record(20, "z\r\n") + Record(30, y + "\n") +
             Record(40, "y\n"),
         true,
         10},
        {"a line over the longest that arrives in pieces",
         {{x.substr(2), 10}, {"xxx", 20}, {"\n", 30}},
         Record(10, x + "\n") + Record(20, "x\n"),
         true,
         10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const test::TempDir dir;
        auto directory = OpenRecordDirectory(dir.Path().string());
        ASSERT_TRUE(directory);
        RawFileWriter writer(std::move(directory).Value(), dir.Root(), "GYRO");
        SetClock clock;
        ScriptedSource source(c.reads, clock);
        std::vector<std::string> reports;
        Recording recording(source, writer, clock, TimeZone::kUtc,
                            [&](const std::string& message) { reports.push_back(message); });
        // Asked to stop from the start: the recording takes every read the source has, as it
        // does with what has arrived when it is stopped, and then ends.
        StopSignal stop;
        stop.Raise();
        ASSERT_FALSE(recording.Run(stop.Descriptor()));

        const std::string file = test::ReadFile(dir.Path() / "GYRO_20240115.raw");
        EXPECT_EQ(file.size(), c.file.size());
        EXPECT_TRUE(file == c.file) << (file.size() < 1000 ? testing::PrintToString(file) : "");
        std::vector<std::string> expected{"recording /dev/ttyTEST into " + dir.Root() +
                                          "GYRO_YYYYMMDD.raw"};
        if (c.warnsOfACut) {
            expected.push_back(
                "/dev/ttyTEST: a line longer than 1048576 bytes was "
                "recorded as several records (the first at " +
                Record(c.cutMs, "").substr(0, 23) + " in " + dir.Root() +
                "GYRO_20240115.raw); later cuts are not reported");
        }
        EXPECT_EQ(reports, expected);
    }
}

}  // namespace
}  // namespace sondrel::recorder
