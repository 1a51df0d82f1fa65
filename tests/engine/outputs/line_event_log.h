// LineEvents that keep what they were told, for a test to wait on and check.
#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <vector>

#include "engine/outputs/output.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {

class LineEventLog final : public LineEvents {
  public:
    void Lost(const std::string& cause) override {
        std::lock_guard guard(lock_);
        events_.push_back("lost: " + cause);
    }
    void Back() override {
        std::lock_guard guard(lock_);
        events_.push_back("back");
    }
    void ClientDropped(const std::string& who, const std::string& why) override {
        std::lock_guard guard(lock_);
        events_.push_back("dropped " + who + ": " + why);
    }

    std::vector<std::string> Events() const {
        std::lock_guard guard(lock_);
        return events_;
    }
    std::size_t Count() const {
        std::lock_guard guard(lock_);
        return events_.size();
    }
    // Waits until `count` events have come; true when they have.
    bool WaitForCount(std::size_t count,
                      std::chrono::milliseconds timeout = std::chrono::seconds(10)) const {
        return WaitUntil([&] { return Count() >= count; }, timeout);
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::string> events_;
};

}  // namespace sondrel::test
