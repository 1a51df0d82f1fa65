/*
 * Turns playback state into the text and numbers a media-player client reads, and a rate written
 * by one into a request to pause, set a speed or do nothing.
 */
#include "app/remote/mpris_values.h"

#include <algorithm>
#include <cmath>

#include "engine/playback_clock.h"

namespace sondrel::remote {

std::string PlaybackStatusName(bool playing, bool paused) {
    if (!playing) return "Stopped";
    return paused ? "Paused" : "Playing";
}

double RateOfSpeed(double factor) {
    return factor == PlaybackClock::kMaxSpeed ? PlaybackClock::kFastest : factor;
}

RateRequest ReadRate(double rate) {
    // NaN needs its own test: it compares false with everything, so it would pass both checks and
    // reach the clamp.
    if (std::isnan(rate) || rate < 0.0) return {};
    if (rate == 0.0) return {RateRequest::Kind::kPause, 1.0};
    return {RateRequest::Kind::kSpeed,
            std::clamp(rate, PlaybackClock::kSlowest, PlaybackClock::kFastest)};
}

std::string TrackTitle(const SessionStatus& status) {
    if (!status.playing) return {};
    std::string title = status.port + ":";
    // A run without feeds reads as the port and colon alone.
    const char* separator = " ";
    for (const FeedStatus& feed : status.feeds) {
        title += separator + feed.category;
        separator = ", ";
    }
    return title;
}

}  // namespace sondrel::remote
