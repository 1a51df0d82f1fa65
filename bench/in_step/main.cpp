// bench_in_step: how fast feeds play at max speed while the run's clock keeps them in step, and
// how far apart they stand.
//
//   bench_in_step [--records N]   (default: 100000 records a feed, 100 ms apart)
//
// For two and then five feeds, each on a line of its own that writes to /dev/null, the first
// line taking 20 us more for each record (a slower line): records a second of all feeds
// together, and the largest lead of recorded time any feed's write had over what another feed
// had sent by then (goal: about one second, the clock's lead, plus one recorded gap). Then the
// steering case: one second of max, then 100x for one second, and how far apart (recorded time)
// the feeds' latest records stand (goal: at most 2 s).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/playback_run.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"

namespace sondrel::bench {
namespace {

using Clock = std::chrono::steady_clock;
constexpr long long kGapMs = 100;

class Events : public PlaybackEvents {
  public:
    void RecordSent(const std::string&) override {}
    void FileProblemFound(FileProblem, const std::string&) override {}
};

// What each feed has sent, by the recorded moment (ms) of its latest record, and the largest
// lead any write had over the slowest other feed.
class Spread {
  public:
    explicit Spread(std::size_t feeds) : sent_(feeds, -1), last_(feeds, 0) {}
    void SetLast(std::size_t feed, long long ms) { last_[feed] = ms; }
    void Wrote(std::size_t feed, long long firstMs, long long lastMs, std::size_t records) {
        std::lock_guard guard(lock_);
        for (std::size_t other = 0; other < sent_.size(); ++other) {
            if (other == feed || sent_[other] >= last_[other]) continue;
            worst_ = std::max(worst_, lastMs - std::max(sent_[other], 0LL));
        }
        (void)firstMs;
        sent_[feed] = lastMs;
        records_ += records;
    }
    long long Worst() const {
        std::lock_guard guard(lock_);
        return worst_;
    }
    long long Apart() const {
        std::lock_guard guard(lock_);
        const auto [low, high] = std::minmax_element(sent_.begin(), sent_.end());
        return *high - *low;
    }
    std::size_t Records() const {
        std::lock_guard guard(lock_);
        return records_;
    }

  private:
    mutable std::mutex lock_;
    std::vector<long long> sent_;
    std::vector<long long> last_;
    long long worst_ = 0;
    std::size_t records_ = 0;
};

// A line to /dev/null that tells the spread of every write; `perRecord` more for each record.
class NullLine : public Output {
  public:
    NullLine(Spread& spread, std::size_t feed, std::chrono::microseconds perRecord)
        : spread_(spread), feed_(feed), perRecord_(perRecord), fd_(::open("/dev/null", O_WRONLY)) {}
    ~NullLine() override { ::close(fd_); }
    SendResult Send(std::string_view bytes, const StopSignal& stop) override {
        if (stop.Raised()) return SendResult::kStopped;
        long long first = -1;
        long long last = -1;
        std::size_t records = 0;
        for (std::size_t begin = 0; begin < bytes.size();) {
            const std::size_t end = bytes.find('\n', begin);
            long long ms = 0;
            std::from_chars(bytes.data() + begin + 1, bytes.data() + begin + 13, ms);
            if (first < 0) first = ms;
            last = ms;
            ++records;
            begin = end + 1;
        }
        spread_.Wrote(feed_, first, last, records);
        if (::write(fd_, bytes.data(), bytes.size()) < 0) return SendResult::kLineDown;
        if (perRecord_.count() > 0) {
            const auto until = Clock::now() + perRecord_ * records;
            while (Clock::now() < until) {
            }
        }
        return SendResult::kSent;
    }
    void Close() override {}
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }

  private:
    Spread& spread_;
    std::size_t feed_;
    std::chrono::microseconds perRecord_;
    int fd_;
    const std::string where_ = "/dev/null";
};

struct Figures {
    double recordsPerSecond;
    long long worstLeadMs;
    long long apartMs;  // steering only
};

Figures Play(std::size_t feeds, long long records, bool steer) {
    test::TempDir dir;
    RawFileIndex files;
    Spread spread(feeds);
    std::vector<PlaybackLine> lines(feeds);
    std::vector<PlaybackRun::Feed> plan;
    for (std::size_t feed = 0; feed < feeds; ++feed) {
        std::string file;
        for (long long i = 0; i < records; ++i) {
            char payload[80];
            std::snprintf(payload, sizeof payload, "%c%012lld,$GPGGA,ABCDEFGHIJKLMNOPQRSTUVWXYZ",
                          static_cast<char>('A' + feed), i * kGapMs);
            file += test::RawRecord(i * kGapMs, payload);
        }
        const std::string name = std::string(1, static_cast<char>('A' + feed)) + "_1.raw";
        files.emplace(static_cast<std::int32_t>(feed), name);
        dir.Write("SondrelData/" + name, file);
        spread.SetLast(feed, (records - 1) * kGapMs);
        lines[feed].output =
            std::make_unique<NullLine>(spread, feed, std::chrono::microseconds(feed == 0 ? 20 : 0));
        plan.push_back({static_cast<std::int32_t>(feed), {feed}});
    }
    std::atomic<std::int32_t> poll{0};
    Events events;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    SteadyPacingClock clock;
    PlaybackClock playback;
    playback.SetSpeed(PlaybackClock::kMaxSpeed, clock.Now());
    PlaybackContext context{files,   dir.Root() + "SondrelData/", poll, events, lock, clock,
                            playback};
    context.settings.once = true;
    PlaybackRun run(std::move(lines), context);
    const auto began = Clock::now();
    run.StartWorkers(plan);
    Figures figures{};
    if (steer) {
        std::this_thread::sleep_for(std::chrono::seconds(1));
        playback.SetSpeed(100.0, clock.Now());
        std::this_thread::sleep_for(std::chrono::seconds(1));
        figures.apartMs = spread.Apart();
        run.Stop();
    }
    run.Join();
    const double seconds = std::chrono::duration<double>(Clock::now() - began).count();
    figures.recordsPerSecond = static_cast<double>(spread.Records()) / seconds;
    figures.worstLeadMs = spread.Worst();
    return figures;
}

}  // namespace
}  // namespace sondrel::bench

int main(int argc, char** argv) {
    long long records = 100000;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--records") == 0) records = std::atoll(argv[i + 1]);
    }
    bool met = true;
    for (const std::size_t feeds : {2u, 5u}) {
        const auto f = sondrel::bench::Play(feeds, records, false);
        std::printf("%zu feeds at max: %.0f records/s, worst lead %lld ms of recorded time\n",
                    feeds, f.recordsPerSecond, f.worstLeadMs);
        met = met && f.worstLeadMs <= 1000 + sondrel::bench::kGapMs;
    }
    for (const std::size_t feeds : {2u, 5u}) {
        const auto f = sondrel::bench::Play(feeds, records * 10, true);
        std::printf("%zu feeds, 1 s of max then 100x for 1 s: %lld ms of recorded time apart\n",
                    feeds, f.apartMs);
        met = met && f.apartMs <= 2000;
    }
    return met ? 0 : 1;
}
