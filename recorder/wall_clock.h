// The time of day a record is stamped with. Injectable, so that tests can put a recording
// across midnight without waiting for one.
#pragma once

#include <chrono>

namespace sondrel::recorder {

class WallClock {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    virtual ~WallClock() = default;
    virtual TimePoint Now() const = 0;
};

// The system's real-time clock.
class SystemWallClock final : public WallClock {
  public:
    TimePoint Now() const override { return std::chrono::system_clock::now(); }
};

}  // namespace sondrel::recorder
