// Bytes in, lines out.
//
// A line is everything up to and including its line end, kept exactly as it arrived: an LF, a
// CR LF, or a CR alone (some instruments end their sentences so). Zero bytes and 0x1A are data
// like any other. Each line is stamped with the arrival time of its first byte, which is what a
// recording must keep to be played back at the recorded pace.
//
// A CR that is the last byte at hand ends its line at once: waiting to see whether an LF follows
// could hold the line of an instrument that ends with CR alone until its next sentence. An LF
// that then begins the next bytes is the rest of that CR LF and is dropped; whoever writes the
// line down gives a line without an LF one of its own, so the two halves of a CR LF come out
// the same as a whole one.
//
// A line may be of any length up to `longest` bytes; one that reaches it without a line end is
// handed on as it stands, marked cut, and the bytes after it begin a new line, so a sender that
// never ends a line cannot make the recorder hold an ever growing line in memory. (The LF of a
// CR LF whose CR is the last byte allowed still goes with its line.) The line in progress can
// also be taken early (a datagram ends, the recording ends, the source is lost); such a line
// has no line end, and what comes after it begins a new line.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace sondrel::recorder {

class LineAssembler {
  public:
    using TimePoint = std::chrono::system_clock::time_point;

    // Far beyond any instrument's sentence, and small enough to hold in memory at once.
    static constexpr std::size_t kLongestLine = 1024 * 1024;

    explicit LineAssembler(std::size_t longest = kLongestLine)
        : longest_(std::max<std::size_t>(longest, 1)) {}

    // Takes `bytes` that arrived at `arrival`. `complete(std::string_view line, TimePoint
    // firstByte, bool cut)` is called for every line they finish, in order (`cut`: the line
    // reached the longest length and goes on in the next); it returns false to stop, and then
    // Add returns false at once and the bytes not yet taken are dropped.
    template <typename Complete>
    bool Add(std::string_view bytes, TimePoint arrival, Complete&& complete);

    bool HasPartial() const { return !partial_.empty(); }

    // Ends the line in progress here: hands it on, if it has any bytes, as it stands (no line
    // end, not cut) and forgets it. The result of `complete`, or true when there was nothing.
    template <typename Complete>
    bool TakePartial(Complete&& complete);

  private:
    // Where the line that begins `bytes` ends (one past its line end), or 0 when its line end
    // is not within the first `window` bytes; only the LF of a CR LF may lie just beyond them.
    // Notes a CR that is the last of `bytes`.
    std::size_t LineLength(std::string_view bytes, std::size_t window);

    std::size_t longest_;
    std::string partial_;
    TimePoint partialStart_{};
    bool afterCarriageReturn_ = false;  // the last line handed on ended with the last byte, a CR
};

inline std::size_t LineAssembler::LineLength(std::string_view bytes, std::size_t window) {
    const char* start = bytes.data();
    const auto* lineFeed = static_cast<const char*>(std::memchr(start, '\n', window));
    const std::size_t beforeLineFeed =
        lineFeed != nullptr ? static_cast<std::size_t>(lineFeed - start) : window;
    const auto* carriageReturn = static_cast<const char*>(std::memchr(start, '\r', beforeLineFeed));
    if (carriageReturn == nullptr) return lineFeed != nullptr ? beforeLineFeed + 1 : 0;
    std::size_t length = static_cast<std::size_t>(carriageReturn - start) + 1;
    if (length == bytes.size()) {
        afterCarriageReturn_ = true;
    } else if (bytes[length] == '\n') {
        ++length;
    }
    return length;
}

template <typename Complete>
bool LineAssembler::Add(std::string_view bytes, TimePoint arrival, Complete&& complete) {
    if (afterCarriageReturn_ && !bytes.empty()) {
        afterCarriageReturn_ = false;
        if (bytes.front() == '\n') bytes.remove_prefix(1);
    }
    while (!bytes.empty()) {
        if (partial_.empty()) partialStart_ = arrival;
        const std::size_t room = longest_ - partial_.size();
        const std::size_t window = std::min(room, bytes.size());
        std::size_t taken = LineLength(bytes, window);
        const bool cut = taken == 0 && window == room;
        if (cut) {
            taken = window;
        } else if (taken == 0) {
            partial_.append(bytes);  // the line goes on in bytes still to come
            return true;
        }
        bool more;
        if (partial_.empty()) {
            // The whole line is in this piece: hand it on without copying it.
            more = complete(bytes.substr(0, taken), arrival, cut);
        } else {
            partial_.append(bytes.substr(0, taken));
            more = complete(std::string_view(partial_), partialStart_, cut);
            partial_.clear();
        }
        if (!more) return false;
        bytes.remove_prefix(taken);
    }
    return true;
}

template <typename Complete>
bool LineAssembler::TakePartial(Complete&& complete) {
    afterCarriageReturn_ = false;
    if (partial_.empty()) return true;
    const bool more = complete(std::string_view(partial_), partialStart_, false);
    partial_.clear();
    return more;
}

}  // namespace sondrel::recorder
