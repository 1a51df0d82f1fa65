#include "platform/ignored_signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

// What ended a write: the errno it failed with (0 when it succeeded), or minus the signal that
// ended the program. The write runs in a child, so the dispositions it changes are not the test
// program's; `prepare` sets them there first.
int WriteOutcome(void (*prepare)(), void (*write)()) {
    const pid_t child = ::fork();
    if (child == 0) {
        prepare();
        write();
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return -WTERMSIG(status);
    return WEXITSTATUS(status);
}

void WriteToPipeWithoutReader() {
    int ends[2];
    if (::pipe(ends) != 0) ::_exit(100);
    ::close(ends[0]);
    ::_exit(::write(ends[1], "x", 1) < 0 ? errno : 0);
}

std::string limitedPath;  // set before the child is made

void WritePastFileSizeLimit() {
    const rlimit limit{1, RLIM_INFINITY};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(100);
    const int file = ::open(limitedPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (file < 0 || ::write(file, "x", 1) != 1) ::_exit(101);
    ::_exit(::write(file, "y", 1) < 0 ? errno : 0);
}

// The default actions, whatever the test program inherited, so the cases without the call show
// what it changes.
void DefaultActions() {
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
}

TEST(IgnoredSignals, AWriteToAPipeWithoutReaderFailsInsteadOfEndingTheProgram) {
    EXPECT_EQ(WriteOutcome(&IgnoreBrokenPipe, &WriteToPipeWithoutReader), EPIPE);
    EXPECT_EQ(WriteOutcome(&DefaultActions, &WriteToPipeWithoutReader), -SIGPIPE);
}

TEST(IgnoredSignals, AWritePastTheFileSizeLimitFailsInsteadOfEndingTheProgram) {
    const test::TempDir dir;
    limitedPath = dir.Root() + "limited";
    EXPECT_EQ(WriteOutcome(&IgnoreFileSizeLimit, &WritePastFileSizeLimit), EFBIG);
    EXPECT_EQ(WriteOutcome(&DefaultActions, &WritePastFileSizeLimit), -SIGXFSZ);
}

}  // namespace
}  // namespace sondrel
