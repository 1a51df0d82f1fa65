/*
 * Writes records to a borrowed descriptor through one of its own, so that a stalled reader holds
 * up neither a stop nor Close. Open picks the medium from the kind of file, and that choice
 * decides how bytes go out later. Send and TrySend both work under turn_ and reach the descriptor
 * through WriteNow; Send does so through WriteAll, which alternates it with WaitWritable. A write
 * that ends the stream goes through End, which releases the descriptor; later writes take an
 * invalid descriptor as stopped.
 */
#include "engine/outputs/stream_output.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <array>
#include <cerrno>

#include "platform/failure.h"

namespace sondrel {

namespace {

using Clock = std::chrono::steady_clock;

// A description of the same pipe, FIFO or terminal of our own, so O_NONBLOCK on it leaves the
// caller's (often a shell's terminal) as it was. Invalid when /proc cannot give one (a FIFO
// whose reader has already gone, no /proc at all).
UniqueFd ReopenNonBlocking(int descriptor) {
    const std::string path = "/proc/self/fd/" + std::to_string(descriptor);
    return UniqueFd(::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
}

int MillisecondsUntil(Clock::time_point deadline) {
    // Rounded up, so 0.3 ms left gives 1; a 0 would make poll return at once, before the deadline
    // had come.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count());
}

}  // namespace

Outcome<std::unique_ptr<StreamOutput>> StreamOutput::Open(int descriptor, std::string where) {
    struct stat entry {};
    if (::fstat(descriptor, &entry) != 0) return SystemFailure(errno, "cannot write to " + where);

    Medium medium = Medium::kPlain;
    UniqueFd own;
    if (S_ISSOCK(entry.st_mode)) {
        medium = Medium::kSocket;
    } else if (S_ISFIFO(entry.st_mode) || S_ISCHR(entry.st_mode)) {
        own = ReopenNonBlocking(descriptor);
        // The medium changes only once the reopen has worked; otherwise it stays kPlain and the
        // duplicate below is used.
        if (own.Valid()) medium = Medium::kNonBlocking;
    }
    // Otherwise a duplicate: a socket takes MSG_DONTWAIT per send, and a regular file (or
    // anything /proc cannot reopen) is written as it is.
    if (!own.Valid()) own.Reset(::fcntl(descriptor, F_DUPFD_CLOEXEC, 0));
    if (!own.Valid()) return SystemFailure(errno, "cannot write to " + where);
    return std::make_unique<StreamOutput>(std::move(own), medium, std::move(where));
}

StreamOutput::StreamOutput(UniqueFd descriptor, Medium medium, std::string where)
    : medium_(medium), where_(std::move(where)), descriptor_(std::move(descriptor)) {}

StreamOutput::Wait StreamOutput::WaitWritable(const StopSignal& stop, bool begun,
                                              std::optional<Clock::time_point>& deadline) {
    // Set once per WriteAll, so the grace is shared by all its waits and not renewed when the
    // reader takes a little. Once the 2 s are over the timeout is 0, and the first poll that finds
    // no room gives up.
    if (begun && !deadline && (stop.Raised() || closing_.Raised())) {
        deadline = Clock::now() + kFinishGrace;
    }
    // Finishing a record begun, only the reader and the deadline count.
    std::array<pollfd, 3> waits{{{descriptor_.Get(), POLLOUT, 0},
                                 {stop.Descriptor(), POLLIN, 0},
                                 {closing_.Descriptor(), POLLIN, 0}}};
    // A raised signal's descriptor stays readable, so watching it further would make poll return
    // at once, over and over, until the reader made room.
    const nfds_t watched = deadline ? 1 : 3;
    const int timeout = deadline ? MillisecondsUntil(*deadline) : -1;
    const int ready = ::poll(waits.data(), watched, timeout);
    // An interrupted poll, like one woken by a stop, comes back as kWritable: WriteAll's loop then
    // checks the stop itself and tries the write again.
    if (ready < 0 && errno != EINTR) return Wait::kFailed;
    if (ready == 0) return Wait::kGaveUp;
    // A hang-up or an error shows itself in the next write.
    return Wait::kWritable;
}

SendResult StreamOutput::End(std::optional<std::string> cause) {
    {
        std::lock_guard guard(outcomeLock_);
        if (cause) {
            failure_ = std::move(cause);
        } else {
            readerGone_ = true;
        }
    }
    descriptor_.Reset();
    // The bytes being written may be a view of held_, so callers must return after End without
    // reading them again.
    held_.clear();
    return SendResult::kStopped;
}

StreamOutput::Taken StreamOutput::WriteNow(std::string_view bytes) {
    Taken taken;
    while (taken.written < bytes.size()) {
        if (!descriptor_.Valid()) {
            taken.ended = SendResult::kStopped;
            return taken;
        }
        const char* from = bytes.data() + taken.written;
        const std::size_t left = bytes.size() - taken.written;
        const ssize_t n = medium_ == Medium::kSocket
                              ? ::send(descriptor_.Get(), from, left, MSG_NOSIGNAL | MSG_DONTWAIT)
                              : ::write(descriptor_.Get(), from, left);
        if (n > 0) {
            taken.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n == 0) {
            taken.ended = End("the stream took no bytes");
            return taken;
        }
        const int error = errno;
        if (error == EINTR) continue;
        // A full descriptor is no end of the stream: `ended` stays empty, and the caller chooses
        // to wait (WriteAll) or to keep the rest (TrySend).
        if (error == EAGAIN || error == EWOULDBLOCK) return taken;
        const bool readerGone =
            error == EPIPE || (medium_ == Medium::kSocket && error == ECONNRESET);
        taken.ended = readerGone ? End(std::nullopt) : End(ErrnoText(error));
        return taken;
    }
    return taken;
}

SendResult StreamOutput::WriteAll(std::string_view bytes, const StopSignal& stop, bool begun) {
    std::size_t written = 0;
    std::optional<Clock::time_point> deadline;
    while (written < bytes.size()) {
        if (!descriptor_.Valid()) return SendResult::kStopped;
        if (written == 0 && !begun && (stop.Raised() || closing_.Raised())) {
            return SendResult::kStopped;
        }
        const Taken taken = WriteNow(bytes.substr(written));
        if (taken.ended) return *taken.ended;
        written += taken.written;
        if (written == bytes.size()) break;
        switch (WaitWritable(stop, begun || written > 0, deadline)) {
            case Wait::kWritable:
                break;
            case Wait::kFailed:
                return End(ErrnoText(errno));
            case Wait::kGaveUp:
                return End("the reader took nothing more, a record was left unfinished");
        }
    }
    return SendResult::kSent;
}

SendResult StreamOutput::Send(std::string_view record, const StopSignal& stop) {
    std::lock_guard turn(turn_);
    if (!held_.empty()) {
        // `begun` is true since the front of this record is already out: a stop now starts the
        // grace period where it would otherwise drop the record.
        const SendResult rest = WriteAll(held_, stop, true);
        if (rest != SendResult::kSent) return rest;
        held_.clear();
    }
    return WriteAll(record, stop, false);
}

Attempt StreamOutput::TrySend(std::string_view joined, const std::vector<std::size_t>* ends) {
    static_cast<void>(ends);  // a byte stream: the records' bytes are the same joined
    std::unique_lock turn(turn_, std::try_to_lock);
    // Another send may be waiting in poll with the turn, so this does not queue for it. A held
    // rest has to go first, or the new bytes would land in the middle of that record.
    if (!turn.owns_lock() || !held_.empty()) return {};
    // A regular file never holds a write up for long: written whole, as Send does.
    if (medium_ == Medium::kPlain) {
        const SendResult result = WriteAll(joined, closing_, false);
        return {result, result == SendResult::kSent ? joined.size() : 0};
    }
    const Taken taken = WriteNow(joined);
    if (taken.ended) return {*taken.ended};
    if (taken.written == joined.size()) return {SendResult::kSent, taken.written};
    // Copied, as `joined` is only a view. If 60 of 100 bytes went, the last 40 are held and the
    // result is busy with 60 and true; if none went, nothing is held.
    if (taken.written > 0) held_ = joined.substr(taken.written);
    return {SendResult::kBusy, taken.written, taken.written > 0};
}

void StreamOutput::Close() {
    // Raised before the turn is taken: a send waiting in poll holds turn_ and needs this to wake
    // up. The other way round, Close would wait for the reader.
    closing_.Raise();
    std::lock_guard turn(turn_);
    descriptor_.Reset();
    held_.clear();
}

bool StreamOutput::ReaderGone() const {
    std::lock_guard guard(outcomeLock_);
    return readerGone_;
}

std::optional<std::string> StreamOutput::FailureCause() const {
    std::lock_guard guard(outcomeLock_);
    return failure_;
}

}  // namespace sondrel
