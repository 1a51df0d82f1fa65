// Waiting on a condition with a deadline, never a fixed sleep.
#pragma once

#include <chrono>
#include <thread>

namespace sondrel::test {

// Polls `condition` (every millisecond) until it holds or `timeout` passes; returns its last
// value. For conditions that have no event to wait on (another thread's progress).
template <typename Condition>
bool WaitUntil(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace sondrel::test
