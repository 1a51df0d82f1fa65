// What a soak reads on the wire: every feed's records counted and checked for sequence, and the
// paced feed's records measured against their schedule.
//
// Each feed's file plays over and over; its sequence numbers run 0 .. records-1 and start again,
// so a record lost, doubled or out of order is a break in the sequence. The paced feed's
// schedule is fitted from its first record. A file's first record has no wait before it (it
// leaves at once, in the same moment as the previous pass's last), so record s of pass p is due
// at the first arrival plus (p * (records - 1) + s) gaps.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "bench/support/recorded_feed.h"
#include "bench/support/stamped_line_reader.h"

namespace sondrel::bench {

class SoakLines : public LineSink {
  public:
    SoakLines(const std::vector<RecordedFeed>& feeds, std::string pacedCategory);

    void LineArrived(std::string_view text, Clock::time_point arrived) override;

    struct Minute {
        std::vector<double> pacedErrorsMs;  // signed, in arrival order
        std::uint64_t records = 0;          // of every feed
        std::uint64_t breaks = 0;           // sequence breaks and lines of no feed
    };
    // What arrived since the previous call, and starts a new minute.
    Minute TakeMinute();
    // The first paced record's arrival, once it has come.
    std::optional<Clock::time_point> FirstPaced() const;
    std::map<std::string, std::uint64_t> RecordsPerFeed() const;

  private:
    struct FeedState {
        int records = 0;
        int gapMs = 0;
        int lastSequence = -1;
        std::uint64_t passes = 0;  // completed passes through the file
        std::uint64_t count = 0;
    };
    const std::string pacedCategory_;
    mutable std::mutex lock_;
    std::map<std::string, FeedState, std::less<>> feeds_;
    std::optional<Clock::time_point> firstPaced_;
    Minute minute_;
};

}  // namespace sondrel::bench
