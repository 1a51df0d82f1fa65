#include "tests/e2e/arriving_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

namespace sondrel::test {

ArrivingStream::ArrivingStream(UniqueFd descriptor) : descriptor_(std::move(descriptor)) {
    const int flags = ::fcntl(descriptor_.Get(), F_GETFL);
    ::fcntl(descriptor_.Get(), F_SETFL, flags | O_NONBLOCK);
}

void ArrivingStream::ReadAvailable() {
    std::array<char, 65536> buffer;
    while (!ended_) {
        const ssize_t n = ::read(descriptor_.Get(), buffer.data(), buffer.size());
        if (n > 0) {
            text_.append(buffer.data(), static_cast<std::size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // 0: end of stream; EIO: a terminal whose other side went away; ECONNRESET: a
            // dropped connection.
            if (n == 0 || errno != EAGAIN) ended_ = true;
            return;
        }
    }
}

bool ReadUntil(const std::vector<ArrivingStream*>& streams, const std::function<bool()>& done,
               std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return done();
        std::vector<pollfd> waiting;
        for (const ArrivingStream* stream : streams) {
            if (!stream->Ended()) waiting.push_back({stream->Descriptor(), POLLIN, 0});
        }
        // What `done` looks at may change without any stream (another process's output), so
        // it is asked again at least every 50 ms.
        const int wait = static_cast<int>(std::min<long long>(left.count(), 50));
        ::poll(waiting.data(), waiting.size(), wait);
        for (ArrivingStream* stream : streams) stream->ReadAvailable();
    }
    return true;
}

}  // namespace sondrel::test
