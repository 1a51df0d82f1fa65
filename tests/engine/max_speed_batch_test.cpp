// At max speed a worker joins the records it has ready into one write of at most 64 KiB under
// one hold of the lock; the bytes on the line are the same, records of two feeds never mix
// inside a write, and status and events still count every record. Paced playback keeps one
// record per write.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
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
            files[key] = std::string(1, feed) + "_1.raw";
            dir.Write("SondrelData/" + files[key], file);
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
        context.once = true;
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
