#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>

namespace sondrel {
namespace {

bool IsDevNull(int descriptor) {
    struct stat opened {};
    struct stat null {};
    return ::fstat(descriptor, &opened) == 0 && ::stat("/dev/null", &null) == 0 &&
           S_ISCHR(opened.st_mode) && opened.st_rdev == null.st_rdev;
}

// Runs HoldStandardDescriptorsOpen in a child whose descriptors `closed` were closed first (the
// test's own descriptors stay as they are); the child's exit status counts what was wrong.
int CheckInChild(const std::array<bool, 3>& closed) {
    const pid_t child = ::fork();
    if (child == 0) {
        for (int fd = 0; fd < 3; ++fd) {
            if (closed[fd]) ::close(fd);
        }
        const ClosedStandardDescriptors found = HoldStandardDescriptorsOpen();
        int wrong = 0;
        if (found.input != closed[0] || found.output != closed[1] || found.error != closed[2]) {
            wrong |= 1;
        }
        for (int fd = 0; fd < 3; ++fd) {
            if (::fcntl(fd, F_GETFD) == -1) wrong |= 2;
            if (closed[fd] && !IsDevNull(fd)) wrong |= 4;
        }
        // What the program opens next never takes one of the three.
        int pipe[2];
        if (::pipe(pipe) != 0 || pipe[0] < 3 || pipe[1] < 3) wrong |= 8;
        ::_exit(wrong);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(StandardDescriptors, EveryClosedOneIsHeldOnDevNullAndReported) {
    const std::array<std::array<bool, 3>, 6> cases{{{false, false, false},
                                                    {true, false, false},
                                                    {false, true, false},
                                                    {false, false, true},
                                                    {true, false, true},
                                                    {true, true, true}}};
    for (const auto& closed : cases) {
        SCOPED_TRACE(testing::Message() << "closed: " << closed[0] << closed[1] << closed[2]);
        EXPECT_EQ(CheckInChild(closed), 0);
    }
}

}  // namespace
}  // namespace sondrel
