/*
 * Keeps one line usable by senders while a background thread watches, takes down and reopens it. A
 * send takes sendTurn_, borrows the descriptor under lock_, writes with lock_ released, then gives
 * the descriptor back along with any failure. The keeper alternates between watching an open line
 * and retrying a lost one. The two sides meet in senders_, which holds off the release of a line
 * in use, in brokenCause_, which refuses new sends, and in generation_, which ties a half-written
 * record to its connection.
 */
#include "engine/outputs/reconnecting_line.h"

#include <poll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "platform/failure.h"
#include "platform/thread_join.h"

namespace sondrel {

ReconnectingLine::ReconnectingLine(LineKind kind, LineEvents& events,
                                   std::unique_ptr<OpenLine> initial)
    : kind_(std::move(kind)),
      events_(events),
      line_(std::move(initial)),
      generation_(line_ ? 1 : 0) {
    // Started last, once the other members are built, because Keep uses them at once.
    keeper_ = std::jthread([this] { Keep(); });
}

ReconnectingLine::~ReconnectingLine() {
    Close();
}

std::variant<ReconnectingLine::Borrowed, SendResult> ReconnectingLine::Borrow(
    const StopSignal* stop) {
    std::lock_guard guard(lock_);
    if (closed_ || (stop != nullptr && stop->Raised())) return SendResult::kStopped;
    // A broken line is refused even while line_ is still set, so senders_ can only fall while the
    // keeper waits to release it.
    if (!line_ || brokenCause_) return SendResult::kLineDown;
    ++senders_;
    return Borrowed{line_->Descriptor(), generation_};
}

void ReconnectingLine::GiveBack(const WriteProgress& progress, std::uint64_t generation) {
    std::lock_guard guard(lock_);
    // The first cause is kept. It is stored before the count drops below, so the keeper cannot
    // release the line and miss it.
    if (progress.status == WriteProgress::Status::kFailed && generation == generation_ &&
        !brokenCause_) {
        brokenCause_ = progress.cause;
        brokenEvent_.Notify();
    }
    if (--senders_ == 0) idle_.notify_all();
}

SendResult ReconnectingLine::Send(std::string_view record, const StopSignal& stop) {
    std::lock_guard turn(sendTurn_);
    const auto borrowed = Borrow(&stop);
    if (const auto* ended = std::get_if<SendResult>(&borrowed)) return *ended;
    const auto [fd, generation] = std::get<Borrowed>(borrowed);

    // The rest of a record belongs to the connection that took its beginning; on a newer one it
    // would arrive as a fragment.
    if (unfinishedOn_ != generation) unfinished_.clear();
    WriteProgress progress;
    if (!unfinished_.empty()) {
        progress = WriteWhole(fd, kind_.medium, unfinished_, stop, closing_);
        unfinished_.erase(0, progress.written);
    }
    // With nothing unfinished, progress is still as constructed and has to read as kDone, or the
    // record would be skipped. If the older rest did not go out whole, this record is not begun.
    if (progress.status == WriteProgress::Status::kDone) {
        progress = WriteWhole(fd, kind_.medium, record, stop, closing_);
        // If 25 bytes of a 40-byte record went out before the stop, the last 15 are kept for the
        // next send. With none written there is nothing to finish and the record is simply
        // dropped.
        if (progress.status == WriteProgress::Status::kStopped && progress.written > 0) {
            unfinished_ = record.substr(progress.written);
            unfinishedOn_ = generation;
        }
    }
    GiveBack(progress, generation);
    switch (progress.status) {
        case WriteProgress::Status::kDone:
            return SendResult::kSent;
        case WriteProgress::Status::kStopped:
            return SendResult::kStopped;
        case WriteProgress::Status::kFailed:
        case WriteProgress::Status::kFull:
            unfinished_.clear();
            return SendResult::kLineDown;
    }
    return SendResult::kLineDown;
}

Attempt ReconnectingLine::TrySend(std::string_view record) {
    // A send that waits for the line holds the turn: the line is busy.
    std::unique_lock turn(sendTurn_, std::try_to_lock);
    // The empty Attempt means kBusy with nothing taken and nothing held, so the whole record stays
    // with the caller.
    if (!turn.owns_lock()) return {};
    const auto borrowed = Borrow(nullptr);
    if (const auto* ended = std::get_if<SendResult>(&borrowed)) return {*ended};
    const auto [fd, generation] = std::get<Borrowed>(borrowed);

    if (unfinishedOn_ != generation) unfinished_.clear();
    WriteProgress progress;
    if (!unfinished_.empty()) {
        progress = WriteAvailable(fd, kind_.medium, unfinished_);
        unfinished_.erase(0, progress.written);
        // The count returned is about this call's record. If 10 of 15 older bytes went out, the
        // caller must hear 0 taken, or it would skip 10 bytes of a record not yet begun.
        progress.written = 0;  // none of `record`
    }
    if (progress.status == WriteProgress::Status::kDone) {
        progress = WriteAvailable(fd, kind_.medium, record);
        // With 25 of 40 bytes taken, the last 15 are kept here and the caller gets kBusy, 25 and
        // restHeld true. With none taken, nothing is held.
        if (progress.status == WriteProgress::Status::kFull && progress.written > 0) {
            unfinished_ = record.substr(progress.written);
            unfinishedOn_ = generation;
        }
    }
    GiveBack(progress, generation);
    switch (progress.status) {
        case WriteProgress::Status::kDone:
            return {SendResult::kSent, record.size()};
        case WriteProgress::Status::kFull:
            return {SendResult::kBusy, progress.written, progress.written > 0};
        case WriteProgress::Status::kStopped:
        case WriteProgress::Status::kFailed:
            unfinished_.clear();
            return {SendResult::kLineDown};
    }
    return {SendResult::kLineDown};
}

void ReconnectingLine::Close() {
    // A second Close waits for the first to finish, so it too returns only after the line is
    // released, and the keeper is not joined from two threads at once.
    std::lock_guard turn(closeTurn_);
    {
        std::lock_guard guard(lock_);
        // Set before the signal is raised: from here Borrow refuses new sends, and the signal then
        // ends those already writing.
        closed_ = true;
    }
    closing_.Raise();
    // The keeper never waits on anything Close does not cut short (its watch and retry waits
    // include the closing signal; an open attempt ends soon after it), so this join is prompt.
    JoinUnlessCurrent(keeper_);
    std::unique_lock guard(lock_);
    idle_.wait(guard, [this] { return senders_ == 0; });
    line_.reset();
}

void ReconnectingLine::Keep() {
    bool lost = false;  // Lost was reported and Back is owed
    bool up;
    {
        std::lock_guard guard(lock_);
        up = line_ != nullptr;
    }
    if (!up) {
        std::string cause;
        up = Reopen(cause);
        if (!up) {
            if (closing_.Raised()) return;
            events_.Lost(cause);
            lost = true;
        }
    }
    for (;;) {
        if (up) {
            int fd;
            {
                std::lock_guard guard(lock_);
                fd = line_->Descriptor();  // only this thread replaces line_
            }
            std::string cause;
            if (!WatchUntilBroken(fd, cause)) return;
            {
                std::lock_guard guard(lock_);
                // Marks the line broken before TakeDown waits, so no new send can borrow it. A
                // cause already left by a send stays.
                if (!brokenCause_) brokenCause_ = cause;
            }
            TakeDown();
            if (closing_.Raised()) return;
            events_.Lost(cause);
            lost = true;
            up = false;
        } else {
            // The wait comes before each retry, so a line that breaks as soon as it opens is not
            // reopened in a tight loop.
            if (closing_.WaitFor(kind_.retryEvery)) return;
            std::string ignored;  // a failed retry says nothing: Lost was said once
            up = Reopen(ignored);
            if (up && lost) {
                events_.Back();
                lost = false;
            }
        }
    }
}

bool ReconnectingLine::WatchUntilBroken(int fd, std::string& cause) {
    for (;;) {
        std::array<pollfd, 3> waits{{{fd, kind_.watchEvents, 0},
                                     {closing_.Descriptor(), POLLIN, 0},
                                     {brokenEvent_.Descriptor(), POLLIN, 0}}};
        if (::poll(waits.data(), waits.size(), -1) < 0) {
            if (errno == EINTR) continue;
            cause = ErrnoText(errno);
            return true;
        }
        // Closing is looked at first, so a line that breaks during Close is not reported as lost.
        if (waits[1].revents != 0) return false;
        if (waits[2].revents != 0) {
            // Cleared before the cause is read: a send failing in between stores its cause and
            // notifies again, so no break is missed. That second notice may outlive the line.
            brokenEvent_.Clear();
            std::lock_guard guard(lock_);
            if (brokenCause_) {
                cause = *brokenCause_;
                return true;
            }
            // Left over from a line already taken down: this one is fine.
        }
        const short seen = waits[0].revents;
        if (seen == 0) continue;
        // Input is read before the hang-up flags are judged, so pending bytes are drained over
        // several rounds until recv returns 0 or an error. Left unread, they would make poll
        // return at once each time.
        if (kind_.medium == Medium::kSocket && (seen & POLLIN) != 0) {
            std::array<char, 4096> dropped;
            const ssize_t n = ::recv(fd, dropped.data(), dropped.size(), MSG_DONTWAIT);
            if (n > 0 || (n < 0 && (errno == EAGAIN || errno == EINTR))) continue;
            cause = n == 0 ? "the peer closed the connection" : ErrnoText(errno);
            return true;
        }
        // poll reports POLLERR, POLLHUP and POLLNVAL unasked, so a device watched for 0 events
        // still gets here.
        if ((seen & (POLLERR | POLLHUP | POLLNVAL | POLLRDHUP)) != 0) {
            cause = HangupCause(fd, kind_.medium, seen);
            return true;
        }
    }
}

void ReconnectingLine::TakeDown() {
    std::unique_lock guard(lock_);
    // A send waiting for room on a socket whose peer stopped reading would wait on; shutting the
    // socket down fails that send at once. A device's sends see the hang-up themselves.
    if (kind_.medium == Medium::kSocket) ::shutdown(line_->Descriptor(), SHUT_RDWR);
    // The wait lets go of lock_, which GiveBack needs to count its send out.
    idle_.wait(guard, [this] { return senders_ == 0; });
    line_.reset();
    // Left set, it would make Borrow refuse the next line as well.
    brokenCause_.reset();
}

bool ReconnectingLine::Reopen(std::string& cause) {
    // Called without lock_, since opening may wait and sends must meanwhile be told at once that
    // the line is down.
    auto opened = kind_.open(closing_);
    if (!opened) {
        cause = opened.Fault().reason;
        return false;
    }
    std::lock_guard guard(lock_);
    if (closed_) return false;  // the new line is released on the way out
    line_ = std::move(opened).Value();
    ++generation_;
    return true;
}

}  // namespace sondrel
