/*
 * Turns a session's status into text rows and writes them to a descriptor. The Format functions
 * and ProgressRows only build strings; ProgressDisplay prints them, as plain lines or as a block
 * redrawn in place. Its calls are tied together by live_, which holds the rows last drawn, so that
 * Show and Write can erase exactly that block before they print and leave the block below any
 * messages.
 */
#include "cli/play_progress.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "engine/playback_clock.h"
#include "session/playback_switches.h"

namespace sondrel::play {
namespace {

constexpr auto kLiveInterval = std::chrono::milliseconds(250);
constexpr auto kPlainInterval = std::chrono::seconds(5);
constexpr std::size_t kDefaultWidth = 80;

// Keeps one decimal of the microsecond count: 2140 gives "2.1 ms".
std::string Milliseconds(std::chrono::microseconds duration) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(duration.count()) / 1000.0);
    return text;
}

std::string RecordedTime(const RecordTime& t) {
    char text[48];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d.%03d", t.month, t.day, t.year,
                  t.hour, t.minute, t.second, t.millisecond);
    return text;
}

std::string StateText(const FeedStatus& feed) {
    switch (feed.state) {
        case FeedState::kStarting:
            return "  [starting]";
        case FeedState::kPaused:
            return "  [paused]";
        case FeedState::kEnded:
            return "  [ended: " + feed.endReason + "]";
        case FeedState::kWaiting:
            break;
    }
    return {};
}

// The terminal's width, so a live line never wraps (a wrapped line would throw the redraw off).
std::size_t TerminalWidth(int descriptor) {
    winsize size{};
    if (::ioctl(descriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
    return kDefaultWidth;
}

}  // namespace

std::string FormatFeedProgress(const FeedStatus& feed) {
    std::string line = feed.file.empty() ? feed.category : feed.file;
    line += "  ";
    line += feed.anySent ? RecordedTime(feed.lastRecordTime) : "no record yet";
    line += "  " + std::to_string(feed.records) + (feed.records == 1 ? " record" : " records");
    if (feed.badChecksums > 0) {
        line += "  " + std::to_string(feed.badChecksums) +
                (feed.badChecksums == 1 ? " bad checksum" : " bad checksums");
    }
    if (feed.filtered > 0) line += "  " + std::to_string(feed.filtered) + " filtered";
    if (feed.anySent) {
        line += "  late " + Milliseconds(feed.lastLateness) + " (worst " +
                Milliseconds(feed.worstLateness) + ")";
    }
    return line + StateText(feed);
}

std::string FormatClockStatus(const SessionStatus& status) {
    std::string line;
    {  // at max speed too: the clock stands where the slowest feed does
        line = "clock ";
        // The time is origin plus position: 36,900,000 ms and 2,500,000 microseconds give
        // 36,902,500 ms. It needs both values.
        if (status.timeline && status.position) {
            line += FormatTimeOfDay(
                status.timeline->originMs +
                std::chrono::duration_cast<std::chrono::milliseconds>(*status.position).count());
        } else {
            line += "--:--:--";
        }
        line += "  ";
    }
    line += "speed ";
    // Matched before formatting so that it prints as a word; %g drops trailing zeros, giving "2x"
    // and "0.5x".
    if (status.speed == PlaybackClock::kMaxSpeed) {
        line += "max";
    } else {
        char text[16];
        std::snprintf(text, sizeof text, "%gx", status.speed);
        line += text;
    }
    if (status.paused) line += "  paused";
    return line;
}

std::vector<std::string> ProgressRows(const SessionStatus& status) {
    std::vector<std::string> rows;
    // feedLines is indexed by feed further down, so a size that differs from feeds falls back to
    // one row per feed.
    if (status.lines.size() <= 1 || status.feedLines.size() != status.feeds.size()) {
        for (const FeedStatus& feed : status.feeds) {
            std::string row = FormatFeedProgress(feed);
            if (const std::uint64_t dropped = feed.DroppedByLines(); dropped > 0) {
                row += "  dropped " + std::to_string(dropped);
            }
            rows.push_back(std::move(row));
        }
        return rows;
    }
    for (std::size_t line = 0; line < status.lines.size(); ++line) {
        for (std::size_t feed = 0; feed < status.feeds.size(); ++feed) {
            const auto& lines = status.feedLines[feed];
            if (std::find(lines.begin(), lines.end(), line) == lines.end()) continue;
            const FeedStatus& shown = status.feeds[feed];
            std::string row = status.lines[line] + "  " + FormatFeedProgress(shown);
            // What this line dropped of the feed: the feed's lines are counted one by one.
            const auto of =
                static_cast<std::size_t>(std::ranges::find(lines, line) - lines.begin());
            if (of < shown.droppedOnLine.size() && shown.droppedOnLine[of] > 0) {
                row += "  dropped " + std::to_string(shown.droppedOnLine[of]);
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::chrono::milliseconds ProgressDisplay::Interval() const {
    return mode_ == Mode::kLive ? kLiveInterval : kPlainInterval;
}

void ProgressDisplay::WriteText(const std::string& text) const {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(descriptor_, text.data() + written, text.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            return;  // standard error is gone: there is nobody left to tell
        }
    }
}

// Every live line ends in a newline, so the cursor rests one row below the block and going up
// live_.size() rows reaches its first line. An empty block returns early because terminals take a
// count of 0 as 1 and would erase the line above.
std::string ProgressDisplay::EraseLive() const {
    if (live_.empty()) return {};
    return "\033[" + std::to_string(live_.size()) + "A\r\033[J";
}

std::string ProgressDisplay::LiveLines() const {
    std::string text;
    for (const std::string& line : live_) text += line + "\n";
    return text;
}

void ProgressDisplay::Write(const std::vector<std::string>& messages) {
    if (messages.empty()) return;
    std::string text = mode_ == Mode::kLive ? EraseLive() : std::string();
    for (const std::string& message : messages) text += message + "\n";
    // live_ stays unchanged, so the next erase still counts the right rows.
    if (mode_ == Mode::kLive) text += LiveLines();
    WriteText(text);
}

void ProgressDisplay::Show(std::vector<std::string> lines) {
    if (mode_ == Mode::kNone) return;
    if (mode_ == Mode::kPlain) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        WriteText(text);
        return;
    }
    const std::size_t width = TerminalWidth(descriptor_);
    for (std::string& line : lines) {
        // width is at least 1, so the subtraction cannot wrap; at 80 columns a row of 80 or more
        // bytes is cut to 79.
        if (line.size() >= width) line.resize(width - 1);
    }
    // Must come before live_ is replaced: the erase counts the old rows, and the new list may be
    // longer or shorter.
    std::string text = EraseLive();
    live_ = std::move(lines);
    WriteText(text + LiveLines());
}

}  // namespace sondrel::play
