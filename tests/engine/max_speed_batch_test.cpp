// At max speed a worker joins the records it has ready into one write of at most 64 KiB under
// one hold of the lock; the bytes on the line are the same, records of two feeds never mix
// inside a write, and status and events still count every record. Paced playback keeps one
// record per write.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/playback_run.h"
#include "tests/engine/playback_fakes.h"
#include "tests/engine/write_log.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

// `count` records of feed `feed`, numbered, each `size` bytes long with its line end, `gapMs`
// apart.
std::vector<std::string> Payloads(char feed, int count, std::size_t size) {
    std::vector<std::string> payloads;
    for (int i = 0; i < count; ++i) {
        std::string payload = std::string(1, feed) + std::to_string(i) + ",";
        payload.resize(size - 1, 'x');
        payloads.push_back(payload + "\n");
    }
    return payloads;
}

TEST(MaxSpeedBatch, RecordsDueAtOnceLeaveJoinedInWritesOfAtMost64KiB) {
    const struct {
        const char* what;
        double speed;
        int count;
        std::size_t size;
        long long gapMs;
        std::size_t writesAtMost;  // per feed
        std::size_t writesAtLeast;
    } cases[] = {
        // Recorded at one moment, so that neither feed holds the other back.
        {"max: many records a write", PlaybackClock::kMaxSpeed, 3000, 60, 0, 4, 3},
        {"max: a record that does not fit begins the next write", PlaybackClock::kMaxSpeed, 1000,
         200, 0, 4, 4},
        {"paced, even with no gaps: one record a write", 1.0, 50, 40, 0, 50, 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        RawFileIndex files;
        std::map<char, std::vector<std::string>> recorded;
        int key = 0;
        for (const char feed : {'A', 'B'}) {
            recorded[feed] = Payloads(feed, c.count, c.size);
            std::string file;
            long long ms = 0;
            for (const auto& payload : recorded[feed]) {
                file += test::RawRecord(ms, payload.substr(0, payload.size() - 1));
                ms += c.gapMs;
            }
            const std::string name = std::string(1, feed) + "_1.raw";
            files.emplace(key, name);
            dir.Write("SondrelData/" + name, file);
            ++key;
        }
        std::atomic<std::int32_t> poll{0};
        test::RecordingEvents events;
        WriteLock lock((dir.Path() / "Sondrel.lock").string());
        SteadyPacingClock clock;
        PlaybackClock playback;
        ASSERT_TRUE(playback.SetSpeed(c.speed, clock.Now()));
        auto log = std::make_unique<test::WriteLog>();
        const test::WriteLog& writes = *log;
        PlaybackContext context{files,   dir.Root() + "SondrelData/", poll, events, lock, clock,
                                playback};
        context.settings.once = true;
        PlaybackRun run(std::move(log), context);
        run.StartWorkers({{0}, {1}});
        run.Join();

        // Each write holds whole records of one feed; a feed's writes, in order, are its
        // records, in order.
        std::map<char, std::string> wire;
        std::map<char, std::size_t> count;
        for (const std::string& write : writes.Writes()) {
            ASSERT_FALSE(write.empty());
            const char feed = write.front();
            EXPECT_LE(write.size(), 64u * 1024u);
            EXPECT_EQ(write.back(), '\n');
            wire[feed] += write;
            ++count[feed];
        }
        for (const char feed : {'A', 'B'}) {
            SCOPED_TRACE(feed);
            std::string expected;
            for (const auto& payload : recorded[feed]) expected += payload;
            EXPECT_EQ(wire[feed], expected);  // also: no record of the other feed inside
            EXPECT_LE(count[feed], c.writesAtMost);
            EXPECT_GE(count[feed], c.writesAtLeast);
        }
        EXPECT_EQ(events.Sent().size(), 2u * static_cast<std::size_t>(c.count));
        for (const FeedStatus& status : run.Feeds()) {
            EXPECT_EQ(status.records, static_cast<std::uint64_t>(c.count));
            EXPECT_EQ(status.bytes, static_cast<std::uint64_t>(c.count) * c.size);
        }
    }
}

}  // namespace
}  // namespace sondrel

namespace sondrel {
namespace {

// Every write of two feeds, in the order they began, with the recorded moments of the records
// in it (each record begins with its feed's letter and its moment in ms).
class SharedWriteLog {
  public:
    struct Write {
        char feed;
        long long firstMs;
        long long lastMs;
    };
    void Add(std::string_view bytes) {
        Write write{bytes.front(), -1, -1};
        std::size_t begin = 0;
        while (begin < bytes.size()) {
            const std::size_t end = bytes.find('\n', begin);
            const long long ms = std::stoll(std::string(bytes.substr(begin + 1, 12)));
            if (write.firstMs < 0) write.firstMs = ms;
            write.lastMs = ms;
            begin = end + 1;
        }
        std::lock_guard guard(lock_);
        writes_.push_back(write);
    }
    std::vector<Write> Writes() const {
        std::lock_guard guard(lock_);
        return writes_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<Write> writes_;
};

// A line that tells the shared log of each write as it begins, then takes `perRecord` for each
// record in it: a slow line at max speed.
class TimedLine : public Output {
  public:
    TimedLine(SharedWriteLog& log, std::chrono::microseconds perRecord)
        : log_(log), perRecord_(perRecord) {}
    SendResult Send(std::string_view record, const StopSignal& stop) override {
        if (stop.Raised()) return SendResult::kStopped;
        log_.Add(record);
        const auto records = std::count(record.begin(), record.end(), '\n');
        if (perRecord_.count() > 0) std::this_thread::sleep_for(perRecord_ * records);
        return SendResult::kSent;
    }
    void Close() override {}
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }

  private:
    SharedWriteLog& log_;
    std::chrono::microseconds perRecord_;
    const std::string where_ = "timed";
};

// At max speed two feeds stay in step although one's line is far slower: no record of either
// leaves more than the lead (plus one recorded gap) ahead of what the other has sent, every
// record of both still leaves in order, and the clock ends where the slower feed did.
TEST(MaxSpeedBatch, FeedsStayInStepWhenOneLineIsSlow) {
    constexpr int kCount = 3000;
    constexpr long long kGapMs = 25;
    test::TempDir dir;
    RawFileIndex files;
    int key = 0;
    for (const char feed : {'A', 'B'}) {
        std::string file;
        for (int i = 0; i < kCount; ++i) {
            char payload[32];
            std::snprintf(payload, sizeof payload, "%c%012lld,x", feed, i * kGapMs);
            file += test::RawRecord(i * kGapMs, payload);
        }
        const std::string name = std::string(1, feed) + "_1.raw";
        files.emplace(key, name);
        dir.Write("SondrelData/" + name, file);
        ++key;
    }
    SharedWriteLog log;
    std::vector<PlaybackLine> lines(2);
    lines[0].output = std::make_unique<TimedLine>(log, std::chrono::microseconds(0));
    lines[1].output = std::make_unique<TimedLine>(log, std::chrono::microseconds(100));
    std::atomic<std::int32_t> poll{0};
    test::RecordingEvents events;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    SteadyPacingClock clock;
    PlaybackClock playback;
    ASSERT_TRUE(playback.SetSpeed(PlaybackClock::kMaxSpeed, clock.Now()));
    PlaybackContext context{files,   dir.Root() + "SondrelData/", poll, events, lock, clock,
                            playback};
    context.settings.once = true;
    {
        PlaybackRun run(std::move(lines), context);
        run.StartWorkers({{0, {0}}, {1, {1}}});
        run.Join();
    }
    const long long lastMs = (kCount - 1) * kGapMs;
    const long long allowedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(PlaybackClock::kMaxLead).count() +
        kGapMs;
    std::map<char, long long> sent{{'A', 0}, {'B', 0}};  // the latest moment each has sent
    std::map<char, long long> next{{'A', 0}, {'B', 0}};  // the moment each sends next
    long long worstAhead = 0;
    for (const auto& write : log.Writes()) {
        const char other = write.feed == 'A' ? 'B' : 'A';
        EXPECT_EQ(write.firstMs, next[write.feed]) << write.feed;  // in order, none lost
        if (sent[other] < lastMs) worstAhead = std::max(worstAhead, write.lastMs - sent[other]);
        sent[write.feed] = write.lastMs;
        next[write.feed] = write.lastMs + kGapMs;
    }
    EXPECT_EQ(sent['A'], lastMs);
    EXPECT_EQ(sent['B'], lastMs);
    EXPECT_LE(worstAhead, allowedMs);
}

}  // namespace
}  // namespace sondrel
