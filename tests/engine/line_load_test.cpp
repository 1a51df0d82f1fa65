// The line's load: bytes sent and wanted per second over the whole seconds of the last ten.
#include "engine/line_load.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using Clock = LineLoad::Clock;

TEST(LineLoad, RatesOverTheWholeSecondsOfTheWindow) {
    const Clock::time_point start{24h};
    struct Event {
        std::chrono::milliseconds at;
        std::uint64_t sent;
        std::uint64_t wanted;
    };
    const struct {
        const char* what;
        std::vector<Event> events;
        std::chrono::milliseconds readAt;
        double sent;
        double wanted;
    } cases[] = {
        {"no whole second yet", {{100ms, 500, 500}}, 900ms, 0, 0},
        {"the second under way is left out",
         {{100ms, 500, 900}, {1100ms, 70, 70}},
         1900ms,
         500,
         900},
        {"fewer seconds at the start", {{100ms, 500, 600}, {1100ms, 100, 200}}, 2000ms, 300, 400},
        {"a steady line", {}, 20000ms, 960, 1920},
        {"older than the window", {{100ms, 500, 500}, {1500ms, 500, 500}}, 12500ms, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LineLoad load(start);
        std::vector<Event> events = c.events;
        if (events.empty()) {  // the steady line: 960 bytes/s sent, twice that wanted
            for (int second = 0; second < 20; ++second) {
                events.push_back({std::chrono::seconds(second) + 300ms, 960, 1920});
            }
        }
        for (const Event& event : events) {
            load.Sent(event.sent, start + event.at);
            load.Wanted(event.wanted, start + event.at);
        }
        const LineLoad::Rates rates = load.Read(start + c.readAt);
        EXPECT_DOUBLE_EQ(rates.sentPerSecond, c.sent);
        EXPECT_DOUBLE_EQ(rates.wantedPerSecond, c.wanted);
    }
}

// Records that leave at the turn of a second count in the second they left in, and a count that
// comes from outside the window, ahead of the reader or long behind it, takes no second of it:
// the rates are exactly the bytes of the ten whole seconds read.
TEST(LineLoad, CountsAtSecondBoundariesExactly) {
    const Clock::time_point start{24h};
    struct Count {
        std::chrono::milliseconds at;
        std::uint64_t sent;
        std::uint64_t wanted;
    };
    // 100 bytes sent and wanted on each whole second from 0 to 11 s.
    std::vector<Count> steady;
    for (int second = 0; second <= 11; ++second) {
        steady.push_back({std::chrono::seconds(second), 100, 100});
    }
    const auto with = [&](std::vector<Count> more) {
        std::vector<Count> counts = steady;
        counts.insert(counts.end(), more.begin(), more.end());
        return counts;
    };
    const struct {
        const char* what;
        std::vector<Count> counts;
        std::chrono::milliseconds readAt;
        double sent;
        double wanted;
    } cases[] = {
        // At 11.000 s the window is seconds 1 to 10: the record of 11.000 s is the second under
        // way, the one of 0.000 s is older.
        {"on the second", steady, 11000ms, 100, 100},
        {"a millisecond before the second", steady, 10999ms, 100, 100},
        {"at the last millisecond of a second", with({{999ms + 9s, 7, 7}, {11000ms, 5, 5}}),
         11000ms, 100.7, 100.7},
        {"a wanted count due in the next second", with({{12000ms, 0, 900}}), 11500ms, 100, 100},
        {"a count from long ago", with({{500ms, 900, 900}}), 11000ms, 100, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        LineLoad load(start);
        for (const Count& count : c.counts) {
            load.Sent(count.sent, start + count.at);
            load.Wanted(count.wanted, start + count.at);
        }
        const LineLoad::Rates rates = load.Read(start + c.readAt);
        EXPECT_DOUBLE_EQ(rates.sentPerSecond, c.sent);
        EXPECT_DOUBLE_EQ(rates.wantedPerSecond, c.wanted);
    }
}

}  // namespace
}  // namespace sondrel
