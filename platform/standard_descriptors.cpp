#include "platform/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace sondrel {

namespace {

bool IsClosed(int descriptor) {
    return ::fcntl(descriptor, F_GETFD) == -1 && errno == EBADF;
}

// Puts /dev/null on `descriptor`, which is closed. Read and write both, as a terminal is: a
// program may write to standard input's descriptor or read from standard output's.
void OpenNullOn(int descriptor) {
    int opened;
    do {
        // Not close-on-exec: a child gets the same three descriptors its parent has.
        opened = ::open("/dev/null", O_RDWR);
    } while (opened < 0 && errno == EINTR);
    if (opened < 0 || opened == descriptor) return;
    // A lower one was closed as well and has been taken; the caller fills them in order, so
    // this only happens if that one could not be filled earlier.
    ::dup2(opened, descriptor);
    ::close(opened);
}

}  // namespace

ClosedStandardDescriptors HoldStandardDescriptorsOpen() {
    ClosedStandardDescriptors closed{IsClosed(0), IsClosed(1), IsClosed(2)};
    if (closed.input) OpenNullOn(0);
    if (closed.output) OpenNullOn(1);
    if (closed.error) OpenNullOn(2);
    return closed;
}

}  // namespace sondrel
