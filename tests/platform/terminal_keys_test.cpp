// A terminal taken key by key: on a pseudo-terminal that is the controlling terminal of a child
// process (a session of its own), as a shell's terminal is for the program in front; refused for
// a pipe, for a terminal not the process's own and for a process in the background.
#include "platform/terminal_keys.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/unique_fd.h"

namespace sondrel {
namespace {

struct Pty {
    UniqueFd master;
    std::string slavePath;
};

Pty OpenPty() {
    int master = -1;
    int slave = -1;
    std::array<char, 256> name{};
    if (::openpty(&master, &slave, name.data(), nullptr, nullptr) != 0) return {};
    ::close(slave);
    return {UniqueFd(master), name.data()};
}

bool KeyByKey(int descriptor) {
    termios mode{};
    return ::tcgetattr(descriptor, &mode) == 0 && (mode.c_lflag & (ICANON | ECHO)) == 0;
}

bool LineByLine(int descriptor) {
    termios mode{};
    return ::tcgetattr(descriptor, &mode) == 0 && (mode.c_lflag & ICANON) != 0 &&
           (mode.c_lflag & ECHO) != 0 && (mode.c_lflag & ISIG) != 0;
}

// Runs `body` in a child that leads a session of its own with the pty's slave as its
// controlling terminal; the child's exit status (`body`'s return, 100 when it could not start).
// With `hangUp`, the test lets go of the master once `body` writes a byte to its descriptor.
template <typename Body>
int InSessionOf(Pty& pty, Body body, bool hangUp = false) {
    std::array<int, 2> told{};
    if (::pipe(told.data()) != 0) return 102;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        if (::setsid() < 0) ::_exit(100);
        const int slave = ::open(pty.slavePath.c_str(), O_RDWR);  // becomes the session's terminal
        if (slave < 0 || ::tcgetpgrp(slave) != ::getpgrp()) ::_exit(100);
        ::_exit(body(slave, told[1]));
    }
    ::close(told[1]);
    if (hangUp) {
        char byte = 0;
        if (::read(told[0], &byte, 1) == 1) pty.master.Reset();
    }
    ::close(told[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(TerminalKeys, NoTerminalNoKeys) {
    std::array<int, 2> pipe{};
    ASSERT_EQ(::pipe(pipe.data()), 0);
    const UniqueFd reading(pipe[0]);
    const UniqueFd writing(pipe[1]);
    EXPECT_FALSE(TerminalKeys::Take(reading.Get()));
    // A terminal, but not this process's own: not in front of it.
    const Pty pty = OpenPty();
    ASSERT_TRUE(pty.master.Valid());
    const UniqueFd slave(::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY));
    ASSERT_TRUE(slave.Valid());
    EXPECT_FALSE(TerminalKeys::Take(slave.Get()));
    EXPECT_TRUE(LineByLine(slave.Get()));
}

TEST(TerminalKeys, KeysComeOneByOneUnechoedAndTheModeComesBack) {
    Pty pty = OpenPty();
    ASSERT_TRUE(pty.master.Valid());
    const int master = pty.master.Get();
    const int status = InSessionOf(pty, [master](int slave, int) {
        if (!LineByLine(slave)) return 1;
        {
            std::optional<TerminalKeys> keys = TerminalKeys::Take(slave);
            if (!keys || keys->Descriptor() != slave || !KeyByKey(slave)) return 2;
            // Nothing typed: the read returns at once with nothing, and no end.
            const TerminalKeys::Read none = keys->ReadWaiting();
            if (!none.bytes.empty() || none.ended) return 3;
            // A key arrives without a line end, and is not echoed back.
            if (::write(master, "\033[C", 3) != 3) return 4;
            pollfd wait{slave, POLLIN, 0};
            if (::poll(&wait, 1, 60'000) != 1) return 5;
            const TerminalKeys::Read read = keys->ReadWaiting();
            if (read.bytes != "\033[C" || read.ended) return 6;
            std::array<char, 16> echoed{};
            ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
            if (::read(master, echoed.data(), echoed.size()) > 0) return 7;
            // A move keeps one owner: the mode comes back once, when the last one goes.
            const TerminalKeys moved(std::move(*keys));
            keys.reset();
            if (!KeyByKey(slave)) return 8;
        }
        return LineByLine(slave) ? 0 : 9;
    });
    EXPECT_EQ(status, 0);
}

TEST(TerminalKeys, AProcessInTheBackgroundLeavesTheTerminalAlone) {
    Pty pty = OpenPty();
    ASSERT_TRUE(pty.master.Valid());
    const int status = InSessionOf(pty, [](int slave, int) {
        // A job of its own, not the one in front (as `prog &` is in a shell).
        const pid_t job = ::fork();
        if (job == 0) {
            if (::setpgid(0, 0) != 0) ::_exit(1);
            ::_exit(TerminalKeys::Take(slave) ? 2 : 0);
        }
        int jobStatus = 0;
        ::waitpid(job, &jobStatus, 0);
        if (!WIFEXITED(jobStatus)) return 3;
        return WEXITSTATUS(jobStatus) != 0 ? WEXITSTATUS(jobStatus) : LineByLine(slave) ? 0 : 4;
    });
    EXPECT_EQ(status, 0);
}

TEST(TerminalKeys, ATerminalThatHangsUpEndsTheKeys) {
    Pty pty = OpenPty();
    ASSERT_TRUE(pty.master.Valid());
    const int status = InSessionOf(
        pty,
        [&pty](int slave, int told) {
            const std::optional<TerminalKeys> keys = TerminalKeys::Take(slave);
            if (!keys) return 1;
            ::signal(SIGHUP, SIG_IGN);  // the hang-up's signal would end the child first
            pty.master.Reset();         // the child's copy; the test lets go of its own
            if (::write(told, "x", 1) != 1) return 2;
            pollfd wait{slave, POLLIN, 0};
            if (::poll(&wait, 1, 60'000) != 1) return 3;
            return keys->ReadWaiting().ended ? 0 : 4;
        },
        true);
    EXPECT_EQ(status, 0);
}

}  // namespace
}  // namespace sondrel
