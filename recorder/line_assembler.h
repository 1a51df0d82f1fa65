// Bytes in, lines out.
//
// A line is everything up to and including an LF, kept exactly as it arrived: a CR before the
// LF stays, and zero bytes and 0x1A are data like any other. Each line is stamped with the
// arrival time of its first byte, which is what a recording must keep to be played back at the
// recorded pace.
//
// A line may be of any length up to `longest` bytes; one that reaches it without an LF is handed
// on as it stands and the bytes after it begin a new line, so a sender that never ends a line
// cannot make the recorder hold an ever growing line in memory. The line in progress can also be
// taken early (the recording ends, the source is lost); such a line has no LF.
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
    // firstByte)` is called for every line they finish, in order; it returns false to stop, and
    // then Add returns false at once and the bytes not yet taken are dropped.
    template <typename Complete>
    bool Add(std::string_view bytes, TimePoint arrival, Complete&& complete);

    bool HasPartial() const { return !partial_.empty(); }

    // Hands on the line in progress, if any, as it stands (no LF) and forgets it. The result of
    // `complete`, or true when there was nothing.
    template <typename Complete>
    bool TakePartial(Complete&& complete);

  private:
    std::size_t longest_;
    std::string partial_;
    TimePoint partialStart_{};
};

template <typename Complete>
bool LineAssembler::Add(std::string_view bytes, TimePoint arrival, Complete&& complete) {
    while (!bytes.empty()) {
        if (partial_.empty()) partialStart_ = arrival;
        const std::size_t room = longest_ - partial_.size();
        const std::size_t window = std::min(room, bytes.size());
        const void* lineFeed = std::memchr(bytes.data(), '\n', window);
        std::size_t taken = window;
        if (lineFeed != nullptr) {
            taken = static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes.data()) + 1;
        } else if (window < room) {
            partial_.append(bytes);  // the line goes on in bytes still to come
            return true;
        }
        bool more;
        if (partial_.empty()) {
            // The whole line is in this piece: hand it on without copying it.
            more = complete(bytes.substr(0, taken), arrival);
        } else {
            partial_.append(bytes.substr(0, taken));
            more = complete(std::string_view(partial_), partialStart_);
            partial_.clear();
        }
        if (!more) return false;
        bytes.remove_prefix(taken);
    }
    return true;
}

template <typename Complete>
bool LineAssembler::TakePartial(Complete&& complete) {
    if (partial_.empty()) return true;
    const bool more = complete(std::string_view(partial_), partialStart_);
    partial_.clear();
    return more;
}

}  // namespace sondrel::recorder
