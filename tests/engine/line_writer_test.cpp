// A line whose reader stops: a real pseudo-terminal nobody reads, beside a UDP line, under a run
// on the real clock.
#include "engine/line_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/outputs/open_output.h"
#include "engine/playback_run.h"
#include "tests/engine/playback_fakes.h"
#include "tests/support/loopback.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;

// What a line told, in order.
class ToldLine : public LineEvents {
  public:
    void Lost(const std::string& cause) override { Add("lost " + cause); }
    void Back() override { Add("back"); }
    void Behind(const std::string& feed, std::chrono::milliseconds) override {
        Add("behind " + feed);
    }
    void Dropping(std::uint64_t) override { Add("dropping"); }
    void TakingAgain(std::uint64_t dropped) override {
        Add(dropped > 0 ? "again, some dropped" : "again");
    }
    std::vector<std::string> Told() const {
        std::lock_guard guard(lock_);
        return told_;
    }

  private:
    void Add(std::string what) {
        std::lock_guard guard(lock_);
        told_.push_back(std::move(what));
    }
    mutable std::mutex lock_;
    std::vector<std::string> told_;
};

// `count` records of feed `name`, `gapMs` apart, each "<name><number> " and padding to `size`.
std::string Recording(const std::string& name, int count, int gapMs, std::size_t size) {
    std::string file;
    for (int i = 0; i < count; ++i) {
        std::string payload = name + std::to_string(i) + " ";
        payload.resize(size, '.');
        file += test::RawRecord(static_cast<long long>(i) * gapMs, payload);
    }
    return file;
}

// The record numbers of feed `name` in `text`, in the order they came ("A12 ...\n").
std::vector<int> Numbers(const std::string& text, char name) {
    std::vector<int> numbers;
    std::size_t at = 0;
    while ((at = text.find(name, at)) != std::string::npos) {
        if (at == 0 || text[at - 1] == '\n') numbers.push_back(std::stoi(text.substr(at + 1)));
        ++at;
    }
    return numbers;
}

// A UDP socket on 127.0.0.1 whose buffer holds every datagram of a test, however late the test's
// thread reads it on a loaded machine.
UniqueFd ReceivingUdp() {
    UniqueFd socket = test::BoundUdp(AF_INET, "127.0.0.1");
    const int bytes = 16 * 1024 * 1024;
    if (::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0) {
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes);
    }
    return socket;
}

class LineWriterTest : public ::testing::Test {
  protected:
    test::TempDir dir_;
    RawFileIndex files_;
    std::atomic<std::int32_t> poll_{0};
    test::RecordingEvents events_;
    WriteLock lock_{(dir_.Path() / "Sondrel.lock").string()};
    WriteLock ptyLock_{(dir_.Path() / "Sondrel.lock.line-pty").string()};
    WriteLock udpLock_{(dir_.Path() / "Sondrel.lock.line-udp").string()};
    PlaybackClock playbackClock_;
    SteadyPacingClock clock_;
    test::PseudoTerminal pty_;
    UniqueFd udp_ = ReceivingUdp();
    ToldLine* ptyTold_ = nullptr;

    void AddFile(std::int32_t key, const std::string& name, const std::string& bytes) {
        files_.insert_or_assign(key, name);
        dir_.Write("SondrelData/" + name, bytes);
    }
    // Line 0: the pty; line 1: UDP to udp_.
    std::vector<PlaybackLine> Lines() {
        std::vector<PlaybackLine> lines(2);
        auto told = std::make_unique<ToldLine>();
        ptyTold_ = told.get();
        lines[0].events = std::move(told);
        auto pty = OpenOutput(pty_.SlavePath(), *lines[0].events);
        EXPECT_TRUE(pty);
        lines[0].output = std::move(pty).Value();
        lines[0].locks = {&ptyLock_};  // each line's own, as a run on several lines has
        lines[1].events = std::make_unique<ToldLine>();
        auto udp = OpenOutput("udp://127.0.0.1:" + std::to_string(test::LocalPort(udp_.Get())),
                              *lines[1].events);
        EXPECT_TRUE(udp);
        lines[1].output = std::move(udp).Value();
        lines[1].locks = {&udpLock_};
        return lines;
    }
    PlaybackContext Context(std::chrono::milliseconds backlog) {
        PlaybackContext context{
            files_, dir_.Root() + "SondrelData/", poll_, events_, lock_, clock_, playbackClock_};
        context.settings.once = true;
        context.settings.lineBacklog = backlog;
        return context;
    }
    // Every datagram until `count` have come (or none for 10 s).
    std::string ReceiveUdp(std::size_t count) {
        std::string all;
        for (std::size_t i = 0; i < count; ++i) {
            const auto datagram = test::ReceiveDatagram(udp_.Get());
            if (!datagram) break;
            all += *datagram;
        }
        return all;
    }
};

std::vector<int> Upto(int count) {
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) numbers.push_back(i);
    return numbers;
}

// Feed A goes to the pty and, copied, to UDP; feed B to UDP only. Nobody reads the pty: its
// buffer fills within the first records. A's UDP copy and B still arrive whole, every record,
// before anyone reads the pty; the pty, read at last, has every record of A in order (the stall
// is within the backlog), and was said to be behind, naming A.
TEST_F(LineWriterTest, AStoppedReaderHoldsUpNeitherTheCopyNorAnotherFeedAndLosesNothingWithin) {
    constexpr int kRecords = 600;  // 3 s, 120 kB: far more than a pty holds
    AddFile(0, "A_1.raw", Recording("A", kRecords, 5, 200));
    AddFile(1, "B_1.raw", Recording("B", kRecords, 5, 100));
    PlaybackRun run(Lines(), Context(10s));
    run.StartWorkers({{0, {0, 1}}, {1, {1}}});

    const std::string udp = ReceiveUdp(2 * kRecords);
    EXPECT_EQ(Numbers(udp, 'A'), Upto(kRecords));
    EXPECT_EQ(Numbers(udp, 'B'), Upto(kRecords));
    // Both feeds have played to the end while the pty took nothing more.
    ASSERT_TRUE(test::WaitUntil([&] {
        const auto feeds = run.Feeds();
        return feeds[0].records == kRecords && feeds[1].records == kRecords;
    }));
    EXPECT_TRUE(test::WaitUntil([&] {
        const auto told = ptyTold_->Told();
        return !told.empty() && told.front() == "behind A";
    }));

    const std::string pty = pty_.ReadUntil("A" + std::to_string(kRecords - 1) + " ");
    ASSERT_TRUE(test::WaitUntil([&] { return run.RunningWorkers() == 0; }));
    const std::string rest = pty_.ReadAvailable();
    EXPECT_EQ(Numbers(pty + rest, 'A'), Upto(kRecords));
    EXPECT_EQ(run.Feeds()[0].DroppedByLines(), 0u);
    EXPECT_TRUE(test::WaitUntil([&] { return ptyTold_->Told().back() == "again"; }));
    run.Stop();
    run.Join();
}

// Beyond its backlog a line drops its oldest records, for that line only, counts them against
// the feed and that line, and says so; once read again it takes the newest records and says it
// takes records again. The UDP copy lost nothing.
TEST_F(LineWriterTest, BeyondItsBacklogALineDropsItsOldestRecordsOnly) {
    constexpr int kRecords = 400;  // 2 s, 80 kB
    AddFile(0, "A_1.raw", Recording("A", kRecords, 5, 200));
    PlaybackRun run(Lines(), Context(300ms));
    run.StartWorkers({{0, {0, 1}}});

    // UDP takes every record while the pty is not read (the whole 2 s).
    EXPECT_EQ(Numbers(ReceiveUdp(kRecords), 'A'), Upto(kRecords));
    const std::string pty = pty_.ReadUntil("A" + std::to_string(kRecords - 1) + " ");
    ASSERT_TRUE(test::WaitUntil([&] { return run.RunningWorkers() == 0; }));
    const std::vector<int> got = Numbers(pty + pty_.ReadAvailable(), 'A');
    const FeedStatus feed = run.Feeds()[0];
    ASSERT_EQ(feed.droppedOnLine.size(), 1u);  // only the pty dropped
    EXPECT_GT(feed.droppedOnLine[0], 0u);
    EXPECT_EQ(got.size() + feed.droppedOnLine[0], static_cast<std::size_t>(kRecords));
    // In order, the newest kept: the last record came, and what is missing is a gap before it.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), kRecords - 1);
    EXPECT_TRUE(std::is_sorted(got.begin(), got.end()));
    EXPECT_EQ(std::set<int>(got.begin(), got.end()).size(), got.size());
    EXPECT_TRUE(test::WaitUntil([&] {
        const auto told = ptyTold_->Told();
        const auto has = [&](const char* what) {
            return std::find(told.begin(), told.end(), what) != told.end();
        };
        return has("behind A") && has("dropping") && told.back() == "again, some dropped";
    }));
    run.Stop();
    run.Join();
}

// The real clock, but one sleep of the worker overruns by `hiccup`: a thread that did not get
// the processor, a disk that took its time.
class HiccupClock : public SteadyPacingClock {
  public:
    HiccupClock(int atSleep, std::chrono::milliseconds hiccup) : at_(atSleep), hiccup_(hiccup) {}
    bool SleepUntilOrChange(Clock::time_point due, const StopSignal& stop, SleepBreaker& breaker,
                            std::uint64_t seen) override {
        if (++sleeps_ == at_) return !stop.WaitUntil(due + hiccup_);
        return SteadyPacingClock::SleepUntilOrChange(due, stop, breaker, seen);
    }

  private:
    const int at_;
    const std::chrono::milliseconds hiccup_;
    std::atomic<int> sleeps_{0};
};

// A line that stamps each record with the moment it took it.
class StampingLine : public Output {
  public:
    SendResult Send(std::string_view record, const StopSignal& stop) override {
        static_cast<void>(record);
        if (stop.Raised()) return SendResult::kStopped;
        std::lock_guard guard(lock_);
        stamps_.push_back(std::chrono::steady_clock::now());
        return SendResult::kSent;
    }
    Attempt TrySend(std::string_view joined, const std::vector<std::size_t>*) override {
        static const StopSignal never;
        Send(joined, never);
        return {SendResult::kSent, joined.size()};
    }
    void Close() override {}
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }
    std::vector<std::chrono::steady_clock::time_point> Stamps() const {
        std::lock_guard guard(lock_);
        return stamps_;
    }

  private:
    const std::string where_ = "stamps";
    mutable std::mutex lock_;
    std::vector<std::chrono::steady_clock::time_point> stamps_;
};

// A feed held up for its own reasons for 1.5 s sends what fell due meanwhile at once and is then
// back on the run's clock: its last records leave at their moments, not 1.5 s behind them.
TEST_F(LineWriterTest, AFeedLateForItsOwnReasonsCatchesUpToTheClock) {
    constexpr int kRecords = 60;  // 50 ms apart: 3 s
    AddFile(0, "A_1.raw", Recording("A", kRecords, 50, 10));
    HiccupClock clock(5, 1500ms);
    PlaybackContext context{
        files_, dir_.Root() + "SondrelData/", poll_, events_, lock_, clock, playbackClock_};
    context.settings.once = true;
    auto line = std::make_unique<StampingLine>();
    const StampingLine& stamps = *line;
    PlaybackRun run(std::move(line), context);
    run.StartWorker(0);
    ASSERT_TRUE(test::WaitUntil([&] { return run.RunningWorkers() == 0; }, 20s));
    const auto taken = stamps.Stamps();
    ASSERT_EQ(taken.size(), static_cast<std::size_t>(kRecords));
    // The first record leaves as the clock starts; record i is due 50 ms * i after it.
    const auto late = [&](int i) {
        return taken[static_cast<std::size_t>(i)] - taken[0] - i * 50ms;
    };
    std::chrono::steady_clock::duration latest{};
    for (int i = 0; i < kRecords; ++i) latest = std::max(latest, late(i));
    EXPECT_GT(latest, 1000ms) << "the hiccup did not hold the feed";
    EXPECT_LT(late(kRecords - 1), 200ms) << "the feed stayed behind the clock";
}

}  // namespace
}  // namespace sondrel
