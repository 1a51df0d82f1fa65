/*
 * Drains the pseudo-terminal in chunks and cuts them into stamped lines, one chunk for each turn
 * of the ReadLines loop; also reads the process's peak memory.
 */
#include "bench/pacing/bench_setup.h"

#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <array>

namespace sondrel::bench {

bool LineReader::ReadSome(std::vector<Line>& lines, int timeoutMs) {
    pollfd pfd{terminal_.Master(), POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
    std::array<char, 65536> buffer{};
    const auto n = ::read(terminal_.Master(), buffer.data(), buffer.size());
    const auto now = Clock::now();
    // A hangup makes poll return at once, so the 1 ms wait keeps ReadLines from spinning.
    if (n <= 0) {
        // EIO while no slave is open: nothing to read yet.
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 1);
        return false;
    }
    // Lines ended by one read share its stamp. "ab\ncd" yields "ab" and keeps "cd" for the next
    // call.
    for (ssize_t i = 0; i < n; ++i) {
        if (buffer[static_cast<std::size_t>(i)] == '\n') {
            lines.push_back({partial_, now});
            partial_.clear();
        } else {
            partial_.push_back(buffer[static_cast<std::size_t>(i)]);
        }
    }
    return true;
}

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace sondrel::bench
