#include "bench/support/stamped_line_reader.h"

#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace sondrel::bench {

StampedLineReader::StampedLineReader(LineSink& sink) : sink_(sink), reader_([this] { Drain(); }) {
    // One step above the lowest real-time priority, which the player's threads take for records
    // with a moment: the stamps must not wait for the writes they measure.
    sched_param priority{};
    priority.sched_priority = ::sched_get_priority_min(SCHED_FIFO) + 1;
    realTime_ = ::pthread_setschedparam(reader_.native_handle(), SCHED_FIFO, &priority) == 0;
}

StampedLineReader::~StampedLineReader() {
    stop_.Raise();
    reader_.join();
}

void StampedLineReader::Drain() {
    // Large reads: under a flood one read takes many lines, and the thread keeps up.
    std::vector<char> buffer(1 << 16);
    while (!stop_.Raised()) {
        pollfd waits[2] = {{terminal_.Master(), POLLIN, 0}, {stop_.Descriptor(), POLLIN, 0}};
        if (::poll(waits, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (waits[1].revents != 0) return;
        const ssize_t n = ::read(terminal_.Master(), buffer.data(), buffer.size());
        const auto arrived = LineSink::Clock::now();
        if (n <= 0) {
            // No program holds the slave open (before it starts, after it ends): the master
            // reports a hang-up until one does, so look again a little later, not at once.
            if (n < 0 && errno == EAGAIN) continue;
            stop_.WaitFor(std::chrono::milliseconds(2));
            continue;
        }
        bytes_ += static_cast<std::uint64_t>(n);
        std::string_view chunk(buffer.data(), static_cast<std::size_t>(n));
        for (auto end = chunk.find('\n'); end != std::string_view::npos; end = chunk.find('\n')) {
            if (partial_.empty()) {
                sink_.LineArrived(chunk.substr(0, end), arrived);
            } else {
                partial_.append(chunk.substr(0, end));
                sink_.LineArrived(partial_, arrived);
                partial_.clear();
            }
            chunk.remove_prefix(end + 1);
        }
        partial_.append(chunk);
    }
}

}  // namespace sondrel::bench
