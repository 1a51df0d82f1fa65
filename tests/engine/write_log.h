// An output that keeps every write as it came, for tests that look at write boundaries.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/outputs/output.h"

namespace sondrel::test {

// Keeps every write as it came.
class WriteLog : public Output {
  public:
    SendResult Send(std::string_view record, const StopSignal& stop) override {
        if (stop.Raised()) return SendResult::kStopped;
        std::lock_guard guard(lock_);
        writes_.emplace_back(record);
        return SendResult::kSent;
    }
    void Close() override {}
    const std::string& Where() const override { return where_; }
    std::optional<double> CapacityBytesPerSecond() const override { return std::nullopt; }
    std::vector<std::string> Writes() const {
        std::lock_guard guard(lock_);
        return writes_;
    }

  private:
    const std::string where_ = "log";
    mutable std::mutex lock_;
    std::vector<std::string> writes_;
};

}  // namespace sondrel::test
