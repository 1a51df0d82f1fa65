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
                     Report report, Settings settings)
    : source_(source),
      writer_(writer),
      clock_(clock),
      stamper_(zone),
      report_(std::move(report)),
      settings_(settings) {}

std::optional<Failure> Recording::Run(int stopDescriptor) {
    up_ = true;
    if (auto failure = source_.Open(stopDescriptor)) {
        if (Readable(stopDescriptor)) return std::nullopt;
        if (!source_.AwaitedAtStart()) return failure;
        // Waited for as a lost source is: said once, then "back" when it comes.
        report_(source_.Where() + " is not there: " + failure->reason + "; waiting for it");
        up_ = false;
        reopenAt_ = Clock::now() + settings_.reopenInterval;
    }
    if (auto failure = writer_.Open(stamper_.At(clock_.Now()))) {
        source_.Close();
        return failure;
    }
    // The writing thread first, so it is made with this thread's own scheduling, not the
    // real-time priority reading may take.
    writing_.emplace(writer_,
                     RecordWritingThread::Settings{settings_.syncInterval, settings_.queueCapacity},
                     report_);
    role_.emplace(settings_.scheduling);
    role_->Waiting();
    // Said once both threads are ready, so a sender that waits for it finds every line stamped
    // from the first.
    report_("recording " + source_.Where() + " into " + writer_.PathPattern());
    auto failure = Record(stopDescriptor);
    // Whatever ended the recording, the records handed over reach the disk before Run returns.
    role_.reset();
    auto writingFailure = writing_->Finish();
    writing_.reset();
    return failure ? failure : writingFailure;
}

std::optional<Failure> Recording::Record(int stopDescriptor) {
    for (;;) {
        const int timeout = up_ ? -1 : PollTimeout(Clock::now(), reopenAt_);
        std::array<pollfd, 3> waits{{{stopDescriptor, POLLIN, 0},
                                     {up_ ? source_.Descriptor() : -1, POLLIN, 0},
                                     {writing_->FailedDescriptor(), POLLIN, 0}}};
        const int ready = ::poll(waits.data(), waits.size(), timeout);
        if (ready < 0 && errno != EINTR) return SystemFailure(errno, "poll");
        if (ready > 0 && waits[0].revents != 0) break;
        if (ready > 0 && waits[2].revents != 0) return std::nullopt;  // Finish tells why
        if (ready > 0 && up_ && waits[1].revents != 0) {
            const bool hungUp = (waits[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
            if (!TakeInput(kTurnBudget, hungUp)) return std::nullopt;
        }
        if (!up_ && Clock::now() >= reopenAt_) TryReopen(stopDescriptor);
    }
    // Asked to stop: what has arrived by now is still recorded, but no more than that, so a
    // flood that goes on arriving cannot hold the end up.
    if (up_ && !TakeInput(std::max<std::size_t>(source_.Waiting(), 1), false)) return std::nullopt;
    EndLine();
    writing_->Hand(stamped_);
    return std::nullopt;
}

bool Recording::TakeInput(std::size_t byteBudget, bool hungUp) {
    std::size_t taken = 0;
    bool first = true;
    for (;;) {
        if (taken >= byteBudget) {
            role_->Flooded();
            break;
        }
        ReadResult result = source_.Read();
        if (result.status == ReadResult::Status::kIdle) {
            role_->Waiting();
            // Woken by a hang-up that leaves nothing to read: the line is gone all the same.
            if (first && hungUp) return Lose("hang-up");
            break;
        }
        first = false;
        if (result.status == ReadResult::Status::kLost) return Lose(result.cause);
        // An empty datagram counts too, so a flood of them still ends the turn.
        taken += std::max<std::size_t>(result.bytes.size(), 1);
        lines_.Add(result.bytes, clock_.Now(), [this](std::string_view line, auto at, bool cut) {
            return RecordLine(line, at, cut);
        });
        // A datagram is a record boundary: a line never runs on into the next one.
        if (result.message) EndLine();
    }
    return writing_->Hand(stamped_);
}

bool Recording::RecordLine(std::string_view line, LineAssembler::TimePoint firstByte, bool cut) {
    const CivilTime stamp = stamper_.At(firstByte);
    stamped_.Add(stamp, line);
    if (cut && !cutReported_) {
        // Said once: a sender that never ends its lines would otherwise fill the log.
        cutReported_ = true;
        std::string at;
        AppendStamp(at, stamp);
        at.pop_back();  // the blank before the line
        report_(source_.Where() + ": a line longer than " +
                std::to_string(LineAssembler::kLongestLine) +
                " bytes was recorded as several records (the first at " + at + " in " +
                writer_.PathOf(stamp) + "); later cuts are not reported");
    }
    return true;
}

void Recording::EndLine() {
    lines_.TakePartial(
        [this](std::string_view line, auto at, bool cut) { return RecordLine(line, at, cut); });
}

bool Recording::Lose(const std::string& cause) {
    report_(source_.Where() + " lost: " + cause);
    source_.Close();
    up_ = false;
    reopenAt_ = Clock::now() + settings_.reopenInterval;
    // The line in progress ends here: what follows the reopen is not its continuation.
    EndLine();
    const bool handed = writing_->Hand(stamped_);
    // Nothing more comes for a while: what came goes on the disk now.
    writing_->SyncSoon();
    return handed;
}

void Recording::TryReopen(int stopDescriptor) {
    if (source_.Open(stopDescriptor)) {
        reopenAt_ = Clock::now() + settings_.reopenInterval;
        return;
    }
    up_ = true;
    report_(source_.Where() + " back");
}

}  // namespace sondrel::recorder
