// The lines' own locks: one lock per line, the same for every name of one device, and a line's
// lock is a real lock file that another process's hold keeps this one waiting on.
#include "session/line_locks.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>

#include <atomic>
#include <filesystem>
#include <thread>

#include "platform/stop_signal.h"
#include "platform/unique_fd.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

TEST(LineLocksTest, OneLockPerLineWhateverTheLineIsCalled) {
    test::TempDir dir;
    test::PseudoTerminal terminal;
    std::filesystem::create_symlink(terminal.SlavePath(), dir.Path() / "gps");
    const std::string link = (dir.Path() / "gps").string();
    EXPECT_EQ(LineLockKey(link), LineLockKey(terminal.SlavePath()));
    EXPECT_TRUE(LineLockKey(link).starts_with("dev-")) << LineLockKey(link);
    EXPECT_EQ(LineLockKey("UDP://127.0.0.1:10110"), LineLockKey("udp://127.0.0.1:10110"));
    EXPECT_NE(LineLockKey("udp://127.0.0.1:10110"), LineLockKey("udp://127.0.0.1:10111"));
    // A key is a file name's part: nothing that leaves the lock file's directory.
    EXPECT_EQ(LineLockKey("/dev/no/such/../tty").find('/'), std::string::npos);

    LineLocks locks(dir.Root() + "Sondrel.lock");
    EXPECT_EQ(&locks.For(link), &locks.For(terminal.SlavePath()));
    EXPECT_NE(&locks.For("udp://127.0.0.1:1"), &locks.For(link));
    EXPECT_TRUE(std::filesystem::exists(dir.Root() + "Sondrel.lock.line-" + LineLockKey(link)));
}

TEST(LineLocksTest, ALineHeldElsewhereWaitsWhileAnotherLineIsFree) {
    test::TempDir dir;
    LineLocks locks(dir.Root() + "Sondrel.lock");
    WriteLock& held = locks.For("udp://127.0.0.1:1");
    WriteLock& free = locks.For("udp://127.0.0.1:2");
    // Another copy of the program holds the first line's lock file.
    const UniqueFd other(
        ::open((dir.Root() + "Sondrel.lock.line-" + LineLockKey("udp://127.0.0.1:1")).c_str(),
               O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(other.Valid());
    ASSERT_EQ(::flock(other.Get(), LOCK_EX | LOCK_NB), 0);
    StopSignal stop;
    // Two writers of the held line. One of them queues at this program's gate only once the
    // other is past it, where nothing but the other copy's file lock keeps it: from then on one
    // writer is known to be waiting on the file lock, however late the threads started.
    std::atomic<int> taken{0};
    const auto write = [&] {
        if (held.TakeUnlessStopped(stop)) taken.fetch_add(1);
    };
    std::jthread first(write);
    std::jthread second(write);
    ASSERT_TRUE(test::WaitUntil([&] { return held.Waiters() == 1; }));
    // The other line is free meanwhile; the held one is not, as long as the other copy holds it.
    EXPECT_TRUE(free.TakeUnlessStopped(stop));
    EXPECT_EQ(taken.load(), 0);
    ASSERT_EQ(::flock(other.Get(), LOCK_UN), 0);
    EXPECT_TRUE(test::WaitUntil([&] { return taken.load() == 2; }));
}

}  // namespace
}  // namespace sondrel
