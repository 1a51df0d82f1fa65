/*
 * Writes a byte range to a device or socket, carrying on after partial writes and interrupted
 * calls. WriteAvailable stops with kFull once the descriptor has no room, whereas WriteWhole polls
 * for room together with the two stop signals and tries again. Both count the bytes taken in the
 * returned progress, which starts as kDone, so an empty range succeeds without a system call.
 * HangupCause puts a poll failure into words for WriteWhole.
 */
#include "engine/outputs/write_whole.h"

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>

#include "platform/failure.h"

namespace sondrel {

std::string HangupCause(int fd, Medium medium, short revents) {
    // Comes first because an invalid descriptor has no socket error to ask for.
    if ((revents & POLLNVAL) != 0) return "the descriptor is no longer valid";
    if (medium == Medium::kSocket) {
        int error = 0;
        socklen_t length = sizeof error;
        // Reading SO_ERROR also clears it, so a second call for the same failure may find 0 and
        // give the general text below.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
            return ErrnoText(error);
        }
        return "the connection was closed";
    }
    if ((revents & POLLHUP) != 0) return "the device hung up";
    return "the device reported an error";
}

WriteProgress WriteAvailable(int fd, Medium medium, std::string_view bytes) {
    WriteProgress progress;
    while (progress.written < bytes.size()) {
        const char* from = bytes.data() + progress.written;
        const std::size_t left = bytes.size() - progress.written;
        // MSG_DONTWAIT covers sockets only; a device must already be non-blocking, or write may
        // wait here.
        const ssize_t n = medium == Medium::kSocket
                              ? ::send(fd, from, left, MSG_NOSIGNAL | MSG_DONTWAIT)
                              : ::write(fd, from, left);
        if (n > 0) {
            progress.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            progress.status = WriteProgress::Status::kFull;
            return progress;
        }
        progress.status = WriteProgress::Status::kFailed;
        // A result of 0 leaves errno unset, so it gets a text of its own.
        progress.cause = n == 0 ? "the line took no bytes" : ErrnoText(errno);
        return progress;
    }
    return progress;
}

WriteProgress WriteWhole(int fd, Medium medium, std::string_view bytes, const StopSignal& stop,
                         const StopSignal& closing) {
    WriteProgress progress;
    while (progress.written < bytes.size()) {
        // Looked at before every attempt, so a stop can fall between two partial writes; written
        // then tells how far the bytes got.
        if (stop.Raised() || closing.Raised()) {
            progress.status = WriteProgress::Status::kStopped;
            return progress;
        }
        const char* from = bytes.data() + progress.written;
        const std::size_t left = bytes.size() - progress.written;
        const ssize_t n = medium == Medium::kSocket ? ::send(fd, from, left, MSG_NOSIGNAL)
                                                    : ::write(fd, from, left);
        if (n > 0) {
            progress.written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // Only EAGAIN goes on to the poll below; any other error ends the write.
        if (n == 0 || errno != EAGAIN) {
            progress.status = WriteProgress::Status::kFailed;
            progress.cause = n == 0 ? "the line took no bytes" : ErrnoText(errno);
            return progress;
        }

        std::array<pollfd, 3> waits{
            {{fd, POLLOUT, 0}, {stop.Descriptor(), POLLIN, 0}, {closing.Descriptor(), POLLIN, 0}}};
        int ready;
        do {
            // No timeout is needed, as room, a hangup or either signal ends the wait. An
            // interrupted poll is simply begun again.
            ready = ::poll(waits.data(), waits.size(), -1);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) {
            progress.status = WriteProgress::Status::kFailed;
            progress.cause = ErrnoText(errno);
            return progress;
        }
        // A raised signal is seen at the top of the loop; a hung-up line is seen here, since
        // a write on it may block no more but also never succeed.
        if ((waits[0].revents & POLLOUT) == 0 &&
            (waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            progress.status = WriteProgress::Status::kFailed;
            progress.cause = HangupCause(fd, medium, waits[0].revents);
            return progress;
        }
    }
    return progress;
}

}  // namespace sondrel
