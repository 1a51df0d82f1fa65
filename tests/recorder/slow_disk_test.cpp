// A recording on a disk that is slow, stalled or failing, through the sync the recording is
// given: the stamps must not wait for the disk, nothing handed to it may be lost, and a disk that
// cannot keep up or fails must be said.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/thread_scheduling.h"
#include "recorder/udp_source.h"
#include "tests/cli/recorded_file.h"
#include "tests/recorder/recording_run.h"
#include "tests/support/sending_sockets.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

using namespace std::chrono_literals;
using SystemClock = std::chrono::system_clock;

// A disk whose sync the test governs: each sync takes `delay`, waits while the test holds the
// disk, or fails with the code the test gives. It keeps when each sync ran and how long the file
// was then. The sync runs on the recording's writing thread.
class TestDisk {
  public:
    struct Sync {
        SystemClock::time_point began;
        SystemClock::time_point ended;
        off_t size = 0;
    };

    recorder::FileSync Syncing() {
        return [this](int descriptor) { return Run(descriptor); };
    }
    void SetDelay(std::chrono::milliseconds delay) {
        std::lock_guard hold(lock_);
        delay_ = delay;
    }
    void Hold() {
        std::lock_guard hold(lock_);
        held_ = true;
    }
    void Release() {
        std::lock_guard hold(lock_);
        held_ = false;
        changed_.notify_all();
    }
    void FailWith(int code) {
        std::lock_guard hold(lock_);
        failure_ = code;
    }
    // A sync is waiting while the disk is held.
    bool Stalled() {
        std::lock_guard hold(lock_);
        return stalled_;
    }
    std::vector<Sync> Syncs() {
        std::lock_guard hold(lock_);
        return syncs_;
    }

  private:
    int Run(int descriptor) {
        Sync sync{SystemClock::now(), {}, 0};
        std::unique_lock hold(lock_);
        stalled_ = held_;
        // Bounded, so a test that fails before it releases the disk still ends.
        changed_.wait_for(hold, 30s, [this] { return !held_; });
        stalled_ = false;
        const auto delay = delay_;
        const int failure = failure_;
        hold.unlock();
        std::this_thread::sleep_for(delay);  // the slow disk itself
        struct stat status {};
        ::fstat(descriptor, &status);
        sync.size = status.st_size;
        sync.ended = SystemClock::now();
        hold.lock();
        syncs_.push_back(sync);
        return failure != 0 ? failure : recorder::SyncFileData(descriptor);
    }

    std::mutex lock_;
    std::condition_variable changed_;
    std::chrono::milliseconds delay_{0};
    bool held_ = false;
    bool stalled_ = false;
    int failure_ = 0;
    std::vector<Sync> syncs_;
};

class SlowDiskTest : public testing::Test {
  protected:
    std::unique_ptr<RecordingRun> Start(recorder::Recording::Settings settings = {}) {
        port_ = FreeUdpPort();
        auto run = std::make_unique<RecordingRun>(
            std::make_unique<recorder::UdpSource>(NetAddress{"127.0.0.1", port_}), dir_, clock_,
            disk_.Syncing(), settings);
        EXPECT_TRUE(WaitUntil([&] { return !run->Reports().empty(); }));
        return run;
    }
    void Send(const std::string& line) const { SendDatagram(port_, line); }
    std::vector<Record> Recorded() const { return Records(RecordedBytes(dir_.Path())); }
    bool RecordedCount(std::size_t count) const {
        return WaitUntil([&] { return Recorded().size() >= count; }) && Recorded().size() == count;
    }

    TempDir dir_;
    TestDisk disk_;  // outlives every run: its writing thread syncs through it
    recorder::SystemWallClock clock_;
    std::uint16_t port_ = 0;
};

UniqueFd ConnectedUdpSocket(std::uint16_t port) {
    UniqueFd socket(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.Get(), reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) return {};
    return socket;
}

std::string Numbered(std::size_t n) {
    return "$HEHDT," + std::to_string(n) + ",T*00\r\n";
}

long long Ms(SystemClock::time_point at) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(at.time_since_epoch()).count();
}

TEST_F(SlowDiskTest, StampsKeepTheGapsLinesWereSentAtWhileEverySyncTakes200Ms) {
    disk_.SetDelay(200ms);
    PosixThreadScheduling scheduling;  // as the command-line tool runs it
    recorder::Recording::Settings settings;
    settings.syncInterval = 0ms;  // a sync after every write: the disk is nearly always busy
    settings.scheduling = &scheduling;
    auto run = Start(settings);
    const UniqueFd sender = ConnectedUdpSocket(port_);
    ASSERT_TRUE(sender.Valid());

    // Gaps of 15 to 120 ms: a stamp that waited for a 200 ms sync would be off by 80 ms or more.
    // Each line's sending is timed from just before to just after its send(): the test's own
    // thread may be kept off its CPU in between, and then the line leaves anywhere in there.
    const std::vector<long long> gaps = {15, 40, 120, 25, 80, 15, 60, 100, 30, 15, 50, 35, 90, 20};
    struct Sending {
        SystemClock::time_point before;
        SystemClock::time_point after;
    };
    std::vector<Sending> sent;
    const auto start = std::chrono::steady_clock::now();
    long long offset = 0;
    for (std::size_t i = 0; i <= gaps.size(); ++i) {
        std::this_thread::sleep_until(start + std::chrono::milliseconds(offset));  // the pace
        const std::string line = Numbered(i);
        Sending sending{SystemClock::now(), {}};
        ASSERT_EQ(::send(sender.Get(), line.data(), line.size(), 0),
                  static_cast<ssize_t>(line.size()));
        sending.after = SystemClock::now();
        sent.push_back(sending);
        if (i < gaps.size()) offset += gaps[i];
    }
    ASSERT_TRUE(RecordedCount(sent.size())) << Recorded().size();
    EXPECT_FALSE(run->Stop());

    // Most lines arrived while a sync ran, or the test would prove nothing.
    const auto syncs = disk_.Syncs();
    std::size_t duringSync = 0;
    for (const auto& each : sent) {
        duringSync += std::any_of(syncs.begin(), syncs.end(), [&](const TestDisk::Sync& sync) {
            return sync.began <= each.before && each.after <= sync.ended;
        });
    }
    EXPECT_GE(duringSync * 2, sent.size()) << duringSync << " of " << sent.size();

    // Every stamp lies within a few milliseconds of its line's sending (the stamps are whole
    // milliseconds, cut down), so every recorded gap is the gap sent, give or take as much.
    const auto records = Recorded();
    std::string shown;
    bool onTime = true;
    for (std::size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(records[i].line, Numbered(i));
        const long long stamp = StampMs(records[i].stamp);
        onTime = onTime && stamp >= Ms(sent[i].before) && stamp <= Ms(sent[i].after) + 5;
        shown += " " + std::to_string(stamp - Ms(sent[i].before));
        if (i > 0) shown += "/" + std::to_string(stamp - StampMs(records[i - 1].stamp));
    }
    EXPECT_TRUE(onTime) << "ms from sending to stamp/recorded gap, line by line:" << shown;
}

TEST_F(SlowDiskTest, StopWritesEverythingTheDiskHeldUpAndSyncsItLast) {
    auto run = Start();
    disk_.Hold();
    Send(Numbered(0));
    ASSERT_TRUE(WaitUntil([&] { return disk_.Stalled(); }));
    constexpr std::size_t kLines = 50;
    for (std::size_t i = 1; i < kLines; ++i) Send(Numbered(i));
    run->RaiseStop();
    disk_.Release();
    EXPECT_FALSE(run->Ended());

    const auto records = Recorded();
    ASSERT_EQ(records.size(), kLines);
    for (std::size_t i = 0; i < kLines; ++i) EXPECT_EQ(records[i].line, Numbered(i));
    const auto syncs = disk_.Syncs();
    ASSERT_FALSE(syncs.empty());
    EXPECT_EQ(static_cast<std::size_t>(syncs.back().size), RecordedBytes(dir_.Path()).size());
}

TEST_F(SlowDiskTest, AFullQueueIsSaidOnceWhenReadingPausesAndOnceWhenTheDiskCatchesUp) {
    recorder::Recording::Settings settings;
    settings.queueCapacity = 200;  // a handful of lines
    auto run = Start(settings);
    disk_.Hold();
    Send(Numbered(0));
    ASSERT_TRUE(WaitUntil([&] { return disk_.Stalled(); }));
    // Line after line until reading pauses: once the reader has handed over more than the
    // queue holds, its next hand-over waits. No more is sent then, so the socket's buffer keeps
    // the few lines the reader has not taken.
    const std::string slower = "the disk is slower than the line: ";
    std::size_t lines = 1;
    for (; lines < 1000 && run->ReportsStartingWith(slower).empty(); ++lines) Send(Numbered(lines));
    ASSERT_FALSE(run->ReportsStartingWith(slower).empty());
    disk_.Release();
    ASSERT_TRUE(RecordedCount(lines)) << Recorded().size() << " of " << lines;
    const std::string caughtUp = "the disk caught up after ";
    // Each pause is said when it begins and when the disk has caught up again; the first began
    // while the disk was held. (The reader may have to pause again while the disk works off
    // what it held, which is said the same way.)
    ASSERT_TRUE(WaitUntil([&] {
        return run->ReportsStartingWith(caughtUp).size() == run->ReportsStartingWith(slower).size();
    }));
    EXPECT_FALSE(run->Stop());

    // Nothing was lost: reading paused and the socket's buffer held the lines meanwhile.
    const auto records = Recorded();
    for (std::size_t i = 0; i < lines; ++i) EXPECT_EQ(records[i].line, Numbered(i));
    std::vector<std::string> pauses;
    for (const auto& each : run->Reports()) {
        if (each.starts_with(slower) || each.starts_with(caughtUp)) pauses.push_back(each);
    }
    ASSERT_GE(pauses.size(), 2u);
    EXPECT_LT(pauses.size(), lines) << "said once a record, not once a pause";
    for (std::size_t i = 0; i < pauses.size(); ++i) {
        SCOPED_TRACE(pauses[i]);
        if (i % 2 == 0) {
            EXPECT_TRUE(pauses[i].starts_with(slower));
            EXPECT_TRUE(pauses[i].ends_with(
                " records wait to be written into " + dir_.Root() +
                "GYRO_YYYYMMDD.raw, and reading pauses until there is room (lines that arrive "
                "meanwhile are stamped when they are read)"));
        } else {
            EXPECT_TRUE(pauses[i].starts_with(caughtUp));
            EXPECT_NE(pauses[i].find(" s: "), std::string::npos);
            EXPECT_NE(pauses[i].find(" records waited for it, and reading paused "),
                      std::string::npos);
            EXPECT_TRUE(pauses[i].ends_with(" s in all"));
        }
    }
}

TEST_F(SlowDiskTest, AFailingSyncEndsTheRecordingAtOnceWithItsCause) {
    auto run = Start();
    disk_.FailWith(EIO);
    Send(Numbered(0));
    // Nothing more arrives: the recording must end of itself, not at the next line.
    ASSERT_TRUE(WaitUntil([&] { return run->HasEnded(); }));
    const auto& failure = run->Ended();
    ASSERT_TRUE(failure);
    EXPECT_EQ(failure->reason, OnlyRawFile(dir_.Path()).string() + ": Input/output error");
    EXPECT_EQ(Recorded().size(), 1u);
}

}  // namespace
}  // namespace sondrel::test
