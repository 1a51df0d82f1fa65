// The MPRIS face of the dialog's state, as plain values: the playback status, the rate a speed
// reads as, what a rate written from outside asks for, and the track's title. No bus here, so
// the rules are tested directly.
//
// Rates: the Rate property is the speed factor, PlaybackClock::kSlowest .. kFastest. The speed
// "max" (no waits) has no factor, and a rate must lie between MinimumRate and MaximumRate, so it
// reads as the fastest rate, kFastest. Written rates follow the MPRIS interface's advice for
// values a player cannot use: 0.0 acts as Pause (the speed stays), a rate below the slowest or
// above the fastest is taken as the nearest one the player has (its "best fit"), and a rate
// with no sense here (negative: backwards; not a number) is ignored.
#pragma once

#include <string>

#include "session/playback_session.h"

namespace sondrel::remote {

// Where the player is found: the well-known name is kServicePrefix followed by "instance<pid>",
// so every copy on a machine is a player of its own, and all of them answer to "sondrel".
inline constexpr char kServicePrefix[] = "org.mpris.MediaPlayer2.sondrel.";
inline constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
inline constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";

// "Playing", "Paused" or "Stopped".
std::string PlaybackStatusName(bool playing, bool paused);

// What Rate reads for the speed `factor` (PlaybackClock::kMaxSpeed: kFastest).
double RateOfSpeed(double factor);

struct RateRequest {
    enum class Kind { kIgnore, kPause, kSpeed };
    Kind kind = Kind::kIgnore;
    double speed = 1.0;  // kSpeed: the factor to set
};
RateRequest ReadRate(double rate);

// "COM3: GYRO, DEPTH": the current run's port and its feeds; empty when no run is current.
std::string TrackTitle(const SessionStatus& status);

}  // namespace sondrel::remote
