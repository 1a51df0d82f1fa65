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

}  // namespace
}  // namespace sondrel
