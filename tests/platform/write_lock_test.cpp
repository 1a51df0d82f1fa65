#include "platform/write_lock.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <sstream>
#include <stdexcept>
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
    EXPECT_TRUE(viaLink.TakeUnlessStopped(stop).has_value());  // still orders our threads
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
                const auto hold = lock.TakeUnlessStopped(never);
                ok = hold.has_value();
                for (int i = 0; ok && i < kBurstLength; ++i) {
                    ok = ::write(out, &letter, 1) == 1;
                    if (i % 8 == 0) ::sched_yield();
                }
                ok = ok && ::write(out, "\n", 1) == 1;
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
        return lock.TakeUnlessStopped(stop).has_value();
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
    auto otherHold = other.TakeUnlessStopped(otherStop);
    ASSERT_TRUE(otherHold.has_value());

    EXPECT_TRUE(StoppedWhileWaiting(mine));

    otherHold.reset();
    StopSignal fresh;
    EXPECT_TRUE(mine.TakeUnlessStopped(fresh).has_value());
}

// A writer of another run of this process holds the lock (its write held up by flow control):
// a stopped writer queued behind it ends all the same, and the next one gets in when it lets go.
TEST(WriteLock, WaitForAnotherThreadEndsAtStop) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    StopSignal holderStop;
    auto holder = lock.TakeUnlessStopped(holderStop);
    ASSERT_TRUE(holder.has_value());

    EXPECT_TRUE(StoppedWhileWaiting(lock));
    EXPECT_EQ(lock.Waiters(), 0u);  // the stopped waiter left the queue

    StopSignal fresh;
    std::atomic<bool> calling{false};
    auto next = std::async(std::launch::async, [&] {
        calling = true;
        return lock.TakeUnlessStopped(fresh).has_value();
    });
    ASSERT_TRUE(test::WaitUntil([&] { return calling.load(); }));
    holder.reset();
    ASSERT_EQ(next.wait_for(10s), std::future_status::ready);
    EXPECT_TRUE(next.get());
}

// A writer that lets go and asks again at once (a feed flooding the line) queues behind a
// thread that was already waiting, instead of taking the lock back before that thread runs.
TEST(WriteLock, HandedToTheLongestWaiter) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    StopSignal stop;
    auto first = lock.TakeUnlessStopped(stop);
    ASSERT_TRUE(first.has_value());
    std::atomic<bool> waiterHadIt{false};
    auto waiter = std::async(std::launch::async, [&] {
        if (const auto hold = lock.TakeUnlessStopped(stop)) waiterHadIt = true;
    });
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 1; }));
    first.reset();
    {
        const auto again = lock.TakeUnlessStopped(stop);
        ASSERT_TRUE(again.has_value());
        EXPECT_TRUE(waiterHadIt.load());
    }
    waiter.get();
    EXPECT_EQ(lock.Waiters(), 0u);
}

// A record with a moment to keep goes ahead of an overdue one that asked earlier; overdue ones
// keep their own order.
TEST(WriteLock, MomentGoesAheadOfOverdueRecords) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    StopSignal stop;
    auto holder = lock.TakeUnlessStopped(stop);
    ASSERT_TRUE(holder.has_value());
    std::mutex orderLock;
    std::string order;
    const auto waiter = [&](char name, bool keepsMoment) {
        return std::async(std::launch::async, [&, name, keepsMoment] {
            if (const auto hold = lock.TakeUnlessStopped(stop, keepsMoment)) {
                std::lock_guard guard(orderLock);
                order += name;
            }
        });
    };
    auto first = waiter('a', false);
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 1; }));
    auto second = waiter('b', false);
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 2; }));
    auto moment = waiter('M', true);
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 3; }));
    holder.reset();
    first.get();
    second.get();
    moment.get();
    EXPECT_EQ(order, "Mab");
    EXPECT_EQ(lock.Waiters(), 0u);
}

// Another thread of this process asking for the lock; it gives up when the test is done with it.
class Asker {
  public:
    explicit Asker(WriteLock& lock)
        : taking_(std::async(std::launch::async, [this, &lock] {
              return lock.TakeUnlessStopped(giveUp_).has_value();
          })) {}
    ~Asker() { giveUp_.Raise(); }
    Asker(const Asker&) = delete;
    Asker& operator=(const Asker&) = delete;

    // Whether it got the lock; it gives up after a few seconds.
    bool GotIt() {
        if (taking_.wait_for(10s) != std::future_status::ready) giveUp_.Raise();
        return taking_.get();
    }

  private:
    StopSignal giveUp_;
    std::future<bool> taking_;
};

enum class Leaving { kScopeEnd, kEarlyReturn, kException };

// A writer that takes the lock, lets `whileHeld` look, and leaves the way `how` says.
void WriteAndLeave(WriteLock& lock, Leaving how, const std::function<void()>& whileHeld) {
    const StopSignal stop;
    const auto hold = lock.TakeUnlessStopped(stop);
    if (!hold) return;
    whileHeld();
    if (how == Leaving::kEarlyReturn) return;
    if (how == Leaving::kException) throw std::runtime_error("the write failed");
}

// The hold lets go however the writer's scope is left: another thread queued behind it gets the
// lock, and so does another copy of the program (the lock file is free again).
TEST(WriteLock, HoldLetsGoHoweverItsScopeIsLeft) {
    const struct {
        const char* what;
        Leaving how;
    } cases[] = {
        {"end of scope", Leaving::kScopeEnd},
        {"early return", Leaving::kEarlyReturn},
        {"exception", Leaving::kException},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        const auto path = (dir.Path() / "Sondrel.lock").string();
        WriteLock lock(path);
        std::optional<Asker> queued;
        bool thrown = false;
        try {
            WriteAndLeave(lock, c.how, [&] {
                queued.emplace(lock);
                ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 1; }));
            });
        } catch (const std::runtime_error&) {
            thrown = true;
        }
        EXPECT_EQ(thrown, c.how == Leaving::kException);
        ASSERT_TRUE(queued.has_value());
        EXPECT_TRUE(queued->GotIt());
        WriteLock otherCopy(path);
        EXPECT_TRUE(Asker(otherCopy).GotIt());
    }
}

// A hold moved elsewhere keeps the lock until its new owner goes; the moved-from one lets
// nothing go.
TEST(WriteLock, MovedHoldLetsGoOnce) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    const StopSignal stop;
    auto taken = lock.TakeUnlessStopped(stop);
    ASSERT_TRUE(taken.has_value());
    std::optional<WriteLock::Hold> owner(std::move(*taken));
    taken.reset();

    Asker queued(lock);  // the lock still held: it queues instead of getting in
    ASSERT_TRUE(test::WaitUntil([&] { return lock.Waiters() == 1; }));
    owner.reset();
    EXPECT_TRUE(queued.GotIt());
    EXPECT_EQ(lock.Waiters(), 0u);
}

TEST(WriteLock, RaisedStopTakesNothing) {
    TempDir dir;
    WriteLock lock((dir.Path() / "Sondrel.lock").string());
    StopSignal stopped;
    stopped.Raise();
    EXPECT_FALSE(lock.TakeUnlessStopped(stopped).has_value());
    StopSignal fresh;
    EXPECT_TRUE(lock.TakeUnlessStopped(fresh).has_value());  // the refused call left nothing held
}

}  // namespace
}  // namespace sondrel
