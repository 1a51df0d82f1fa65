#include "recorder/recording.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>

namespace sondrel::recorder {
namespace {

// How much one turn of the loop reads before it looks at the stop descriptor again, so a flood
// cannot keep a stop request waiting.
constexpr std::size_t kTurnBudget = 1024 * 1024;

bool Readable(int descriptor) {
    pollfd wait{descriptor, POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&wait, 1, 0);
    } while (ready < 0 && errno == EINTR);
    return ready > 0;
}

// Milliseconds from now until `deadline` for poll(), rounded up so a wait never ends early.
int PollTimeout(Recording::Clock::time_point now, Recording::Clock::time_point deadline) {
    if (deadline <= now) return 0;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now).count();
    return static_cast<int>(std::min<long long>(left, std::numeric_limits<int>::max()));
}

}  // namespace

Recording::Recording(Source& source, RawFileWriter& writer, const WallClock& clock, TimeZone zone,
                     Report report, Timing timing)
    : source_(source),
      writer_(writer),
      clock_(clock),
      stamper_(zone),
      report_(std::move(report)),
      timing_(timing) {}

std::optional<Failure> Recording::Run(int stopDescriptor) {
    if (auto failure = source_.Open(stopDescriptor)) {
        if (Readable(stopDescriptor)) return std::nullopt;
        return failure;
    }
    if (auto failure = writer_.Open(stamper_.At(clock_.Now()))) {
        source_.Close();
        return failure;
    }
    up_ = true;
    report_("recording " + source_.Where() + " into " + writer_.PathPattern());
    for (;;) {
        const auto now = Clock::now();
        int timeout = -1;
        if (!up_) timeout = PollTimeout(now, reopenAt_);
        if (writer_.HasUnsynced()) {
            const int untilSync = PollTimeout(now, syncAt_);
            timeout = timeout < 0 ? untilSync : std::min(timeout, untilSync);
        }
        std::array<pollfd, 2> waits{
            {{stopDescriptor, POLLIN, 0}, {up_ ? source_.Descriptor() : -1, POLLIN, 0}}};
        const int ready = ::poll(waits.data(), waits.size(), timeout);
        if (ready < 0 && errno != EINTR) return SystemFailure(errno, "poll");
        if (ready > 0 && waits[0].revents != 0) break;
        if (ready > 0 && up_ && waits[1].revents != 0) {
            const bool hungUp = (waits[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
            if (!TakeInput(kTurnBudget, hungUp)) return Fail();
        }
        const auto after = Clock::now();
        if (!up_ && after >= reopenAt_) TryReopen(stopDescriptor);
        if (writer_.HasUnsynced() && after >= syncAt_) {
            if (auto failure = writer_.Sync()) return failure;
            syncAt_ = after + timing_.syncInterval;
        }
    }
    // Asked to stop: what has arrived by now is still recorded, but no more than that, so a
    // flood that goes on arriving cannot hold the end up.
    if (up_ && !TakeInput(std::max<std::size_t>(source_.Waiting(), 1), false)) return Fail();
    if (!Finish()) return Fail();
    return std::nullopt;
}

bool Recording::TakeInput(std::size_t byteBudget, bool hungUp) {
    std::size_t taken = 0;
    bool first = true;
    while (taken < byteBudget) {
        ReadResult result = source_.Read();
        if (result.status == ReadResult::Status::kIdle) {
            // Woken by a hang-up that leaves nothing to read: the line is gone all the same.
            return first && hungUp ? Lose("hang-up") : true;
        }
        first = false;
        if (result.status == ReadResult::Status::kLost) return Lose(result.cause);
        // An empty datagram counts too, so a flood of them still ends the turn.
        taken += std::max<std::size_t>(result.bytes.size(), 1);
        if (!lines_.Add(result.bytes, clock_.Now(),
                        [this](std::string_view line, auto at, bool cut) {
                            return RecordLine(line, at, cut);
                        })) {
            return false;
        }
        // A datagram is a record boundary: a line never runs on into the next one.
        if (result.message && !EndLine()) return false;
    }
    return true;
}

bool Recording::RecordLine(std::string_view line, LineAssembler::TimePoint firstByte, bool cut) {
    const CivilTime stamp = stamper_.At(firstByte);
    if (auto failure = writer_.Append(stamp, line)) {
        failure_ = std::move(failure);
        return false;
    }
    if (cut && !cutReported_) {
        // Said once: a sender that never ends its lines would otherwise fill the log.
        cutReported_ = true;
        std::string at;
        AppendStamp(at, stamp);
        at.pop_back();  // the blank before the line
        report_(source_.Where() + ": a line longer than " +
                std::to_string(LineAssembler::kLongestLine) +
                " bytes was recorded as several records (the first at " + at + " in " +
                writer_.CurrentPath() + "); later cuts are not reported");
    }
    return true;
}

bool Recording::EndLine() {
    return lines_.TakePartial(
        [this](std::string_view line, auto at, bool cut) { return RecordLine(line, at, cut); });
}

bool Recording::Lose(const std::string& cause) {
    report_(source_.Where() + " lost: " + cause);
    source_.Close();
    up_ = false;
    const auto now = Clock::now();
    reopenAt_ = now + timing_.reopenInterval;
    syncAt_ = now;  // nothing more comes for a while: put what came on the disk now
    // The line in progress ends here: what follows the reopen is not its continuation.
    return EndLine();
}

void Recording::TryReopen(int stopDescriptor) {
    if (source_.Open(stopDescriptor)) {
        reopenAt_ = Clock::now() + timing_.reopenInterval;
        return;
    }
    up_ = true;
    report_(source_.Where() + " back");
}

std::optional<Failure> Recording::Fail() {
    // The records written before the failure are whole: they at least reach the disk.
    writer_.Sync();
    return failure_;
}

bool Recording::Finish() {
    if (!EndLine()) return false;
    if (auto failure = writer_.Sync()) {
        failure_ = std::move(failure);
        return false;
    }
    return true;
}

}  // namespace sondrel::recorder
