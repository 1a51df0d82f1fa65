// A read(2) that a signal's interruption does not cut short: retried on EINTR, as every read of
// a file here wants. The result is read(2)'s: the bytes read, 0 at the end, -1 with errno.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstddef>

namespace sondrel {

inline ssize_t RetryingRead(int fd, void* into, std::size_t size) {
    ssize_t n;
    do {
        n = ::read(fd, into, size);
    } while (n < 0 && errno == EINTR);
    return n;
}

}  // namespace sondrel
