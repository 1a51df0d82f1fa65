/*
 * Turns feed and session status into display text. The functions keep no state: the caller passes
 * the current time and the pause flag, and a feed that has sent nothing yields empty time and
 * lateness texts. Numbers are rounded or padded by the small helpers at the top.
 */
#include "session/status_text.h"

#include <algorithm>
#include <cmath>

#include "engine/playback_clock.h"
#include "session/playback_switches.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;

// `value` written with at least `digits` digits, zeros in front.
std::string Padded(std::int64_t value, std::size_t digits) {
    // The sign is set aside while padding, so -5 at two digits becomes "-05".
    std::string text = std::to_string(value < 0 ? -value : value);
    if (text.size() < digits) text.insert(0, digits - text.size(), '0');
    return value < 0 ? "-" + text : text;
}

std::string RoundedMs(std::chrono::microseconds lateness) {
    // Adding half a millisecond before the integer division rounds to nearest: 1499 µs gives 1 and
    // 1500 µs gives 2.
    return std::to_string((lateness.count() + 500) / 1000);
}

std::string Rounded(double value) {
    return std::to_string(std::llround(value));
}

}  // namespace

std::string FeedStateText(const FeedStatus& feed, bool paused,
                          std::chrono::steady_clock::time_point now) {
    switch (feed.state) {
        case FeedState::kEnded:
            return feed.endReason.empty() ? "ended" : "ended: " + feed.endReason;
        case FeedState::kPaused:
            return "paused";
        case FeedState::kStarting:
            return paused ? "paused" : "starting";
        case FeedState::kWaiting:
            break;
    }
    // Tested after the switch, so an ended feed keeps its reason during a pause.
    if (paused) return "paused";
    const auto left = feed.due - now;
    // A record already overdue gives a negative remainder and also reads as playing.
    if (left < 1s) return "playing";
    // Rounding up keeps the count from running ahead: 1.2 s left shows 2, and exactly 1 s shows 1.
    const auto seconds = std::chrono::ceil<std::chrono::seconds>(left).count();
    return "waiting " + std::to_string(seconds) + " s";
}

std::string LastRecordTimeText(const FeedStatus& feed) {
    if (!feed.anySent) return {};
    const RecordTime& t = feed.lastRecordTime;
    return Padded(t.hour, 2) + ":" + Padded(t.minute, 2) + ":" + Padded(t.second, 2) + "." +
           Padded(t.millisecond, 3);
}

std::string LatenessText(const FeedStatus& feed) {
    if (!feed.anySent) return {};
    return RoundedMs(feed.lastLateness) + " / " + RoundedMs(feed.worstLateness) + " ms";
}

int ProgressPerMille(const FeedStatus& feed) {
    if (feed.size == 0) return 0;
    // Capping the position at the size keeps the result at 1000 or below; the fraction is cut off,
    // so 2 of 3 bytes gives 666.
    const std::uint64_t position = std::min(feed.position, feed.size);
    // In floating point, so that no size can make the product overflow.
    return static_cast<int>(static_cast<double>(position) * 1000.0 /
                            static_cast<double>(feed.size));
}

std::string LineLoadText(const SessionStatus& status) {
    if (!status.playing) return {};
    if (status.paused) return "Line load: paused";
    const std::string sent = Rounded(status.load.sentPerSecond);
    if (!status.capacity) return "Line load: " + sent + " bytes/s (last 10 s)";
    return "Line load: " + sent + " of " + Rounded(*status.capacity) + " bytes/s (last 10 s)";
}

std::string SpeedText(double speed) {
    // FormatSpeed also writes "max" for this value; returning early keeps the multiplication sign
    // off it.
    if (speed == PlaybackClock::kMaxSpeed) return "max";
    return FormatSpeed(speed) + "\u00D7";
}

}  // namespace sondrel
