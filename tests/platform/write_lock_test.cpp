#include "platform/write_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <future>
#include <mutex>
#include <sstream>
#include <string>

#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using test::TempDir;

TEST(WriteLock, LockFileIsPrivateAndNoSymlinkIsFollowed) {
    TempDir dir;
    const auto path = (dir.Path() / "Sondrel.lock").string();
    { WriteLock lock(path); }
    struct stat entry {};
    ASSERT_EQ(::stat(path.c_str(), &entry), 0);
    EXPECT_EQ(entry.st_mode & 0777, 0600u);

    const auto target = dir.Path() / "target";
    const auto link = (dir.Path() / "link.lock").string();
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    WriteLock viaLink(link);
    EXPECT_FALSE(std::filesystem::exists(target));
    StopSignal stop;
    ASSERT_TRUE(viaLink.LockUnlessStopped(stop));  // still orders this process's threads
    viaLink.unlock();
}

// Each child takes the lock, writes a burst of single bytes to one shared file and lets go; with
// the lock working no two bursts ever mix.
TEST(WriteLock, TwoProcessesNeverInterleave) {
    TempDir dir;
    const auto lockPath = (dir.Path() / "Sondrel.lock").string();
    const auto outPath = (dir.Path() / "out").string();
    constexpr int kBursts = 200;
    constexpr int kBurstLength = 40;

    std::vector<pid_t> children;
    for (const char letter : {'A', 'B'}) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            WriteLock lock(lockPath);
            const StopSignal never;
            const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
            bool ok = out >= 0;
            for (int burst = 0; ok && burst < kBursts; ++burst) {
                ok = lock.LockUnlessStopped(never);
                for (int i = 0; ok && i < kBurstLength; ++i) {
                    ok = ::write(out, &letter, 1) == 1;
                    if (i % 8 == 0) ::sched_yield();
                }
                ok = ok && ::write(out, "\n", 1) == 1;
                lock.unlock();
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::istringstream lines(test::ReadFile(outPath));
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count) {
        ASSERT_EQ(line.size(), static_cast<std::size_t>(kBurstLength)) << "line " << count;
        ASSERT_EQ(line, std::string(kBurstLength, line[0])) << "line " << count;
    }
    EXPECT_EQ(count, 2 * kBursts);
}

// The waiter says it is about to call, then the stop comes, before or during its wait: either
// way the call ends promptly with nothing held.
bool StoppedWhileWaiting(WriteLock& lock) {
    StopSignal stop;
    std::atomic<bool> calling{false};
    auto waiting = std::async(std::launch::async, [&] {
        calling = true;
        return lock.LockUnlessStopped(stop);
    });
    EXPECT_TRUE(test::WaitUntil([&] { return calling.load(); }));
    stop.Raise();
    EXPECT_EQ(waiting.wait_for(10s), std::future_status::ready);
    return !waiting.get();
}

// Two lock objects on one file stand for two copies of the program.
TEST(WriteLock, WaitForAnotherProcessEndsAtStop) {
    TempDir dir;
    const auto path = (dir.Path() / "Sondrel.lock").string();
    WriteLock other(path);
    WriteLock mine(path);
    StopSignal otherStop;
    ASSERT_TRUE(other.LockUnlessStopped(otherStop));

    EXPECT_TRUE(StoppedWhileWaiting(mine));

    other.unlock();
    StopSignal fresh;
    ASSERT_TRUE(mine.LockUnlessStopped(fresh));
    mine.unlock();
}

// A writer of another run of this process holds the lock (its write held up by flow control):
// a stopped writer queued behind it ends all the same, and the next one gets in at unlock.
TEST(WriteLock, WaitForAnotherThreadEndsAtStop) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    StopSignal holderStop;
    ASSERT_TRUE(lock.LockUnlessStopped(holderStop));

    EXPECT_TRUE(StoppedWhileWaiting(lock));
    EXPECT_EQ(lock.Waiters(), 0u);  // the stopped waiter left the queue

    StopSignal fresh;
    std::atomic<bool> calling{false};
    auto next = std::async(std::launch::async, [&] {
        calling = true;
        return lock.LockUnlessStopped(fresh);
    });
    ASSERT_TRUE(test::WaitUntil([&] { return calling.load(); }));
    lock.unlock();
    ASSERT_EQ(next.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(next.get());
    lock.unlock();
}

// A writer that lets go and asks again at once (a feed flooding the line) queues behind a
// thread that was already waiting, instead of taking the lock back before that thread runs.
TEST(WriteLock, HandedToTheLongestWaiter) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    StopSignal stop;
    ASSERT_TRUE(lock.LockUnlessStopped(stop));
    std::atomic<bool> waiterHadIt{false};
    auto waiter = std::async(std::launch::async, [&] {
        if (!lock.LockUnlessStopped(stop)) return;
        waiterHadIt = true;
        lock.unlock();
    });
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 1; }));
    lock.unlock();
    ASSERT_TRUE(lock.LockUnlessStopped(stop));
    EXPECT_TRUE(waiterHadIt.load());
    lock.unlock();
    waiter.get();
    EXPECT_EQ(lock.Waiters(), 0u);
}

// A record with a moment to keep goes ahead of an overdue one that asked earlier; overdue ones
// keep their own order.
TEST(WriteLock, MomentGoesAheadOfOverdueRecords) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    StopSignal stop;
    ASSERT_TRUE(lock.LockUnlessStopped(stop));
    std::mutex orderLock;
    std::string order;
    const auto waiter = [&](char name, bool keepsMoment) {
        return std::async(std::launch::async, [&, name, keepsMoment] {
            if (!lock.LockUnlessStopped(stop, keepsMoment)) return;
            {
                std::lock_guard guard(orderLock);
                order += name;
            }
            lock.unlock();
        });
    };
    auto first = waiter('a', false);
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 1; }));
    auto second = waiter('b', false);
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 2; }));
    auto moment = waiter('M', true);
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 3; }));
    lock.unlock();
    first.get();
    second.get();
    moment.get();
    EXPECT_EQ(order, "Mab");
    EXPECT_EQ(lock.Waiters(), 0u);
}

TEST(WriteLock, RaisedStopTakesNothing) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    StopSignal stopped;
    stopped.Raise();
    EXPECT_FALSE(lock.LockUnlessStopped(stopped));
    StopSignal fresh;
    ASSERT_TRUE(lock.LockUnlessStopped(fresh));  // the refused call left nothing held
    lock.unlock();
}

}  // namespace
}  // namespace sondrel
