/*
 * Splits a TCP stream into lines and checks each against the record its feed should bring next.
 * ReadAvailable gathers bytes in partial_, which outlives the call because a record may be split
 * between reads, and hands each finished line to TakeLine.
 */
#include "bench/outputs/fanout_client.h"

#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

namespace sondrel::bench {

std::string FanoutPayload(int feed, int index) {
    char head[32];
    std::snprintf(head, sizeof head, "$BNCH%d,%03d,", feed, index);
    // About 100 bytes a record: over the run, far more than a stalled client may hold.
    return head + std::string(80, 'x') + "\n";
}

FanoutClient::FanoutClient(UniqueFd socket, bool timed)
    : socket_(std::move(socket)), timed_(timed) {}

bool FanoutClient::ReadAvailable() {
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t n = ::recv(socket_.Get(), buffer.data(), buffer.size(), MSG_DONTWAIT);
        // One stamp serves every line completed by this chunk.
        const auto arrived = Clock::now();
        if (n == 0) return false;
        // An empty socket or an interrupted call leaves the connection live; other errors count as
        // its end.
        if (n < 0) return errno == EAGAIN || errno == EINTR;
        for (ssize_t i = 0; i < n; ++i) {
            partial_ += buffer[static_cast<std::size_t>(i)];
            if (partial_.back() == '\n') {
                TakeLine(partial_, arrived);
                partial_.clear();
            }
        }
    }
}

void FanoutClient::TakeLine(const std::string& line, Clock::time_point arrived) {
    if (line == kProbe) {
        probeSeen_.store(true);
        return;
    }
    int feed = -1;
    int index = -1;
    // sscanf alone would accept damaged padding, so the record is rebuilt from its two numbers and
    // compared whole.
    if (std::sscanf(line.c_str(), "$BNCH%d,%d,", &feed, &index) != 2 || feed < 0 ||
        feed >= kFeeds || index < 0 || index >= kRecordsPerFeed ||
        line != FanoutPayload(feed, index)) {
        inOrder_ = false;
        return;
    }
    int& next = next_[static_cast<std::size_t>(feed)];
    if (next >= kRecordsPerFeed) return;  // the feed has started over
    if (index != next) inOrder_ = false;
    // Moves on even after a gap: expecting 5 and getting 7 clears inOrder_ for good and expects 8
    // next. Complete() therefore shows that a feed's last record came, and InOrder() that none was
    // missed.
    next = index + 1;
    if (timed_) arrivals_[static_cast<std::size_t>(feed)].push_back(arrived);
}

bool FanoutClient::Complete() const {
    return std::all_of(next_.begin(), next_.end(), [](int n) { return n >= kRecordsPerFeed; });
}

}  // namespace sondrel::bench
