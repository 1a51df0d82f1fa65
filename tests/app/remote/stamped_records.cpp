/*
 * Collects newline-ended records from a descriptor on a background thread, stamping each with its
 * arrival time, while callers wait for, count or copy them. Read polls and ReadAvailable drains;
 * lock_ guards the records and their times, which share one index.
 */
#include "tests/app/remote/stamped_records.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <string_view>

namespace sondrel::test {

StampedRecords::StampedRecords(int descriptor)
    : descriptor_(descriptor), reader_([this](const std::stop_token& stop) { Read(stop); }) {}

void StampedRecords::Read(const std::stop_token& stop) {
    // The poll's time limit is how soon the thread sees that it is to stop.
    constexpr int kLookMs = 20;
    while (!stop.stop_requested()) {
        pollfd waiting{descriptor_, POLLIN, 0};
        if (::poll(&waiting, 1, kLookMs) <= 0) continue;
        if (!ReadAvailable()) {
            // Hung up: nobody has the line open (yet, or any more). Look again shortly.
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 5);
        }
    }
}

bool StampedRecords::ReadAvailable() {
    std::array<char, 4096> buffer{};
    bool any = false;
    for (;;) {
        const ssize_t n = ::read(descriptor_, buffer.data(), buffer.size());
        if (n <= 0) return any;
        any = true;
        // One time serves every record this read completes. It is taken after the bytes came, so a
        // stamp can be late but not early.
        const Clock::time_point now = Clock::now();
        const std::lock_guard<std::mutex> hold(lock_);
        for (const char c : std::string_view(buffer.data(), static_cast<std::size_t>(n))) {
            partial_ += c;
            if (c != '\n') continue;
            // The newline stays in the record; a tail without one waits in partial_ for the next
            // read.
            records_.push_back(std::move(partial_));
            arrived_.push_back(now);
            partial_.clear();
        }
        recordCame_.notify_all();
    }
}

bool StampedRecords::WaitFor(std::size_t count, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> hold(lock_);
    // The count is the total since the start, not new arrivals, so one already reached returns at
    // once; false means the time ran out.
    return recordCame_.wait_for(hold, timeout, [&] { return records_.size() >= count; });
}

std::size_t StampedRecords::Count() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return records_.size();
}

std::vector<std::string> StampedRecords::Records() const {
    const std::lock_guard<std::mutex> hold(lock_);
    return records_;
}

StampedRecords::Clock::time_point StampedRecords::ArrivedAt(std::size_t index) const {
    const std::lock_guard<std::mutex> hold(lock_);
    return arrived_.at(index);
}

}  // namespace sondrel::test
