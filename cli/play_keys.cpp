#include "cli/play_keys.h"

#include <algorithm>
#include <optional>

#include "engine/playback_clock.h"

namespace sondrel::play {
namespace {

constexpr char kEscape = '\033';
// No key sends a longer sequence: one that runs on is noise, passed over rather than kept.
constexpr std::size_t kLongestSequence = 32;

std::optional<PlayerKey> Arrow(char final) {
    switch (final) {
        case 'A':
            return PlayerKey::kForward1min;
        case 'B':
            return PlayerKey::kBack1min;
        case 'C':
            return PlayerKey::kForward10s;
        case 'D':
            return PlayerKey::kBack10s;
        default:
            return std::nullopt;
    }
}

std::optional<PlayerKey> PlainKey(char byte) {
    switch (byte) {
        case ' ':
            return PlayerKey::kPauseResume;
        case '[':
            return PlayerKey::kSlower;
        case ']':
            return PlayerKey::kFaster;
        case 'q':
        case 'Q':
            return PlayerKey::kQuit;
        default:
            return std::nullopt;
    }
}

// A control sequence: ESC [, parameter bytes (0x30-0x3F), intermediate bytes (0x20-0x2F), one
// final byte (0x40-0x7E). Its length from the ESC, or none while it is not complete; `arrow`
// set for a plain arrow (no parameters).
std::optional<std::size_t> ControlSequence(std::string_view bytes,
                                           std::optional<PlayerKey>& arrow) {
    std::size_t at = 2;
    while (at < bytes.size() && bytes[at] >= 0x30 && bytes[at] <= 0x3F) ++at;
    const std::size_t parameters = at - 2;
    while (at < bytes.size() && bytes[at] >= 0x20 && bytes[at] <= 0x2F) ++at;
    if (at == bytes.size()) {
        if (at > kLongestSequence) return at;
        return std::nullopt;
    }
    // A byte out of place ends the sequence there; it is passed over with it.
    if (parameters == 0 && at == 2) arrow = Arrow(bytes[at]);
    return at + 1;
}

}  // namespace

DecodedKeys DecodePlayerKeys(std::string_view bytes) {
    DecodedKeys decoded;
    std::size_t at = 0;
    while (at < bytes.size()) {
        if (bytes[at] != kEscape) {
            if (const auto key = PlainKey(bytes[at])) decoded.keys.push_back(*key);
            ++at;
            continue;
        }
        const std::string_view rest = bytes.substr(at);
        if (rest.size() < 2) break;  // ESC alone: the rest may follow
        if (rest[1] == 'O') {
            if (rest.size() < 3) break;
            if (const auto key = Arrow(rest[2])) decoded.keys.push_back(*key);
            at += 3;
        } else if (rest[1] == '[') {
            std::optional<PlayerKey> arrow;
            const auto length = ControlSequence(rest, arrow);
            if (!length) break;
            if (arrow) decoded.keys.push_back(*arrow);
            at += *length;
        } else {
            ++at;  // an escape before anything else is the Escape key: passed over
        }
    }
    decoded.used = at;
    return decoded;
}

double NextSpeed(double speed, bool faster) {
    if (speed == PlaybackClock::kMaxSpeed) {
        return faster ? PlaybackClock::kMaxSpeed : PlaybackClock::kFastest;
    }
    return std::clamp(faster ? speed * 2 : speed / 2, PlaybackClock::kSlowest,
                      PlaybackClock::kFastest);
}

}  // namespace sondrel::play
