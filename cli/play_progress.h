// What sondrel-play shows on standard error while it plays.
//
// On a terminal, one live line per feed (per line and feed when a run has several lines), redrawn
// in place a few times a second, with messages written above them; elsewhere (a log, a pipe), the
// same lines written out every few seconds. Only the main loop writes here.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "engine/feed_status.h"
#include "session/playback_session.h"

namespace sondrel::play {

// One feed as a line: the file playing, the recorded time of its last record, the records sent
// and how late the last one left (and the latest so far), NMEA sentences whose checksum did not
// match and records the sentence filter left out (when there are any), then its state when it is
// not playing:
// "GYRO_T0115.raw  01/15/2024 10:15:02.120  1234 records  late 0.3 ms (worst 2.1 ms)". ProgressRows
// adds "  dropped N" when its line dropped records it could not take in time.
std::string FormatFeedProgress(const FeedStatus& feed);

// The rows to show: one per feed with one line, else one per line and feed, grouped by line, each
// begun with the line's name: "udp://127.0.0.1:10110  GPS_T0115.raw  ...".
std::vector<std::string> ProgressRows(const SessionStatus& status);

// The run's clock as a line: the recorded time of day it stands at, its speed and whether it is
// paused: "clock 10:15:02  speed 2x  paused". The time shows once the feeds have gathered at the
// start ("--:--:--" before); at max speed the clock stands still and only the speed shows.
std::string FormatClockStatus(const SessionStatus& status);

class ProgressDisplay {
  public:
    enum class Mode {
        kNone,   // messages only (--quiet)
        kLive,   // a terminal: lines redrawn in place
        kPlain,  // anything else: lines written out
    };

    ProgressDisplay(int descriptor, Mode mode) : descriptor_(descriptor), mode_(mode) {}

    Mode Shows() const { return mode_; }
    // How often Show is worth calling; none for kNone.
    std::chrono::milliseconds Interval() const;

    // Writes each message as a line, above the live lines.
    void Write(const std::vector<std::string>& messages);
    // Shows the rows (ProgressRows) as they are now.
    void Show(std::vector<std::string> rows);

  private:
    void WriteText(const std::string& text) const;
    // Moves back to the first live line and clears from there.
    std::string EraseLive() const;
    std::string LiveLines() const;

    const int descriptor_;
    const Mode mode_;
    std::vector<std::string> live_;  // the lines on the terminal now
};

}  // namespace sondrel::play
