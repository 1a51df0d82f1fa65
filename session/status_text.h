// The words a screen shows for what is playing: each feed's state, its last record's recorded
// time and lateness, its place in the file, and the line's load. Plain functions of a status
// taken from the session, so the dialog's table holds no wording of its own.
#pragma once

#include <chrono>
#include <string>

#include "engine/feed_status.h"
#include "session/playback_session.h"

namespace sondrel {

// "playing" (the next record is due within the second), "waiting N s" (N whole seconds, rounded
// up), "paused", "starting", or "ended: <reason>". `paused`: the session holds its feeds, so
// every feed that has not ended reads as paused, even one still counting down its wait.
std::string FeedStateText(const FeedStatus& feed, bool paused,
                          std::chrono::steady_clock::time_point now);

// The recorded time of day of the last record sent, "HH:MM:SS.mmm"; empty before the first.
std::string LastRecordTimeText(const FeedStatus& feed);

// How late the last record left and the worst so far, in milliseconds rounded to the nearest:
// "0 / 12 ms"; empty before the first record.
std::string LatenessText(const FeedStatus& feed);

// How far into its file the feed has read, in thousandths (0 for an empty or unknown file).
int ProgressPerMille(const FeedStatus& feed);

// The bytes per second sent to the line over the last 10 s against what it carries:
// "Line load: 312 of 960 bytes/s (last 10 s)" on a serial line, "Line load: 312 bytes/s (last
// 10 s)" where there is no capacity (a pseudo-terminal, a network output), and "Line load:
// paused" while the run is paused. Empty when no run is current.
std::string LineLoadText(const SessionStatus& status);

// A speed as a list shows it: "max", or its factor and "×" ("0.5×", "10×").
std::string SpeedText(double speed);

}  // namespace sondrel
