// The keys sondrel-play takes on a terminal, as media players take them: space pauses and
// resumes, the left and right arrows seek 10 s back and forth, the up and down arrows 1 min
// forth and back, "[" and "]" halve and double the speed, q quits.
//
// Decoding is kept apart from the terminal: bytes in, keys out. An arrow comes as an escape
// sequence (ESC [ A..D, or ESC O A..D in the terminal's application mode) that one read may split
// anywhere, so what ends in the middle of a sequence is left for the next read to complete.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace sondrel::play {

enum class PlayerKey {
    kPauseResume,  // space
    kBack10s,      // left arrow
    kForward10s,   // right arrow
    kBack1min,     // down arrow
    kForward1min,  // up arrow
    kSlower,       // [
    kFaster,       // ]
    kQuit,         // q or Q
};

struct DecodedKeys {
    std::vector<PlayerKey> keys;
    // How many of the bytes the keys (and the bytes ignored) took; the rest begins an escape
    // sequence not complete yet, to be read again with the bytes that follow.
    std::size_t used = 0;
};

// The keys in `bytes`, in order. Other keys, other escape sequences (function keys, arrows with
// Shift or Ctrl) and an escape followed by anything else are passed over.
DecodedKeys DecodePlayerKeys(std::string_view bytes);

// The speed after "[" (faster false) or "]" (faster true) at `speed`: half or double, within
// PlaybackClock::kSlowest..kFastest. "]" stops at kFastest: as fast as the output takes them is
// asked for on the command line only, since it leaves the recorded pace and seeking. "[" at that
// speed (kMaxSpeed) comes back to the recorded pace at kFastest.
double NextSpeed(double speed, bool faster);

}  // namespace sondrel::play
