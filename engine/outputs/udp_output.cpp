/*
 * Sends each record as its own datagram to the first resolved address that a socket can be made
 * for. Send and SendJoined go on until everything has gone, a stop is raised or a send fails for
 * good, while TrySend returns where they would wait. All three use the socket under sendTurn_ and
 * pass results to Sending and AfterFailedSend, which share failing_ so that an outage and its end
 * are each told once. Close raises closing_ to end a wait in progress, then takes the same lock to
 * drop the socket.
 */
#include "engine/outputs/udp_output.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <vector>

#include "platform/failure.h"

namespace sondrel {

namespace {

Outcome<UniqueFd> MakeSocket(const SocketAddress& destination) {
    const std::string what = "cannot send to " + destination.Text();
    // Non-blocking, so a full buffer comes back as EAGAIN and the waiting is done in
    // AfterFailedSend's poll, where a stop can end it.
    UniqueFd socket(::socket(destination.Family(), SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.Valid()) return SystemFailure(errno, what);
    const int on = 1;
    if (::setsockopt(socket.Get(), SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0) {
        return SystemFailure(errno, what);
    }
    if (IsMulticast(destination)) {
        const int hops = 1;
        const bool v4 = destination.Family() == AF_INET;
        const int level = v4 ? IPPROTO_IP : IPPROTO_IPV6;
        if (::setsockopt(socket.Get(), level, v4 ? IP_MULTICAST_TTL : IPV6_MULTICAST_HOPS, &hops,
                         sizeof hops) != 0 ||
            ::setsockopt(socket.Get(), level, v4 ? IP_MULTICAST_LOOP : IPV6_MULTICAST_LOOP, &on,
                         sizeof on) != 0) {
            return SystemFailure(errno, what);
        }
    }
    return socket;
}

}  // namespace

Outcome<std::unique_ptr<Output>> UdpOutput::Open(const NetAddress& destination,
                                                 LineEvents& events) {
    auto addresses = ResolveNetAddress(destination, SOCK_DGRAM, Purpose::kConnect);
    if (!addresses) return addresses.Fault();
    // The first address a socket can be made for: a name may resolve to an IPv6 address on a
    // host without IPv6.
    Failure last;
    for (const auto& address : addresses.Value()) {
        auto socket = MakeSocket(address);
        if (!socket) {
            // Kept in case no later address works either: the caller gets the failure of the last
            // one tried.
            last = socket.Fault();
            continue;
        }
        return std::unique_ptr<Output>(std::make_unique<UdpOutput>(
            "udp://" + FormatNetAddress(destination), std::move(socket).Value(), address, events));
    }
    return last;
}

UdpOutput::UdpOutput(std::string where, UniqueFd socket, SocketAddress destination,
                     LineEvents& events)
    : where_(std::move(where)),
      destination_(destination),
      events_(events),
      socket_(std::move(socket)) {}

SendResult UdpOutput::Send(std::string_view record, const StopSignal& stop) {
    std::lock_guard turn(sendTurn_);
    for (;;) {
        // Looked at again on every round and under the lock: Close may have reset the socket while
        // this call waited for its turn, and AfterFailedSend returns without saying which of its
        // descriptors woke it.
        if (!socket_.Valid() || closing_.Raised() || stop.Raised()) return SendResult::kStopped;
        const ssize_t n = ::sendto(socket_.Get(), record.data(), record.size(), MSG_NOSIGNAL,
                                   destination_.Get(), destination_.length);
        // Zero counts as success, since an empty record goes out as an empty datagram.
        if (n >= 0) {
            Sending();
            return SendResult::kSent;
        }
        if (const auto failed = AfterFailedSend(errno, stop)) return *failed;
    }
}

SendResult UdpOutput::SendJoined(std::string_view joined, const std::vector<std::size_t>& ends,
                                 const StopSignal& stop) {
    // One datagram per record, handed to the kernel many at a time.
    std::vector<iovec> parts(ends.size());
    // Both vectors get their full size up front: each header keeps a pointer into parts, which a
    // later growth would leave dangling.
    std::vector<mmsghdr> messages(ends.size());
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends.size(); ++i) {
        parts[i].iov_base = const_cast<char*>(joined.data() + begin);
        // The ends are offsets into joined, not lengths: ends of 5 and 12 give a record of 5 bytes
        // from 0 and one of 7 bytes from 5.
        parts[i].iov_len = ends[i] - begin;
        begin = ends[i];
        msghdr& header = messages[i].msg_hdr;
        header.msg_name = const_cast<sockaddr*>(destination_.Get());
        header.msg_namelen = destination_.length;
        header.msg_iov = &parts[i];
        header.msg_iovlen = 1;
    }
    // Held for the whole batch, waits included, so no other sender's datagrams fall between these.
    std::lock_guard turn(sendTurn_);
    for (std::size_t next = 0; next < messages.size();) {
        if (!socket_.Valid() || closing_.Raised() || stop.Raised()) return SendResult::kStopped;
        // The kernel takes at most UIO_MAXIOV messages a call, 1024 on Linux: 2500 records need at
        // least three calls, of 1024, 1024 and 452.
        const auto count =
            static_cast<unsigned>(std::min<std::size_t>(messages.size() - next, UIO_MAXIOV));
        const int n = ::sendmmsg(socket_.Get(), &messages[next], count, MSG_NOSIGNAL);
        if (n > 0) {
            Sending();
            // The kernel may take fewer than offered. The next call starts at the first datagram
            // that did not go, and if that one has an error, it shows up there.
            next += static_cast<std::size_t>(n);
            continue;
        }
        // With n at 0 errno was not set, so the case is handled as a full buffer. On kLineDown the
        // records from next on are not sent.
        if (const auto failed = AfterFailedSend(n == 0 ? EAGAIN : errno, stop)) return *failed;
    }
    return SendResult::kSent;
}

Attempt UdpOutput::TrySend(std::string_view joined, const std::vector<std::size_t>* ends) {
    // Another sender may hold the lock while it waits in poll, so blocking here would break the
    // promise not to wait.
    std::unique_lock turn(sendTurn_, std::try_to_lock);
    if (!turn.owns_lock()) return {};
    // Without ends, joined is a single record and goes out as one datagram.
    if (ends == nullptr || ends->size() == 1) {
        for (;;) {
            if (!socket_.Valid() || closing_.Raised()) return {SendResult::kStopped};
            const ssize_t n =
                ::sendto(socket_.Get(), joined.data(), joined.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                         destination_.Get(), destination_.length);
            if (n >= 0) {
                Sending();
                return {SendResult::kSent, joined.size()};
            }
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) return {};
            // EINTR and the errors for lack of room are dealt with above, so this call cannot
            // reach the poll: it reports the failure and gives kLineDown.
            if (const auto failed = AfterFailedSend(errno, closing_)) return {*failed};
        }
    }
    std::vector<iovec> parts(ends->size());
    std::vector<mmsghdr> messages(ends->size());
    std::size_t begin = 0;
    for (std::size_t i = 0; i < ends->size(); ++i) {
        parts[i].iov_base = const_cast<char*>(joined.data() + begin);
        parts[i].iov_len = (*ends)[i] - begin;
        begin = (*ends)[i];
        msghdr& header = messages[i].msg_hdr;
        header.msg_name = const_cast<sockaddr*>(destination_.Get());
        header.msg_namelen = destination_.length;
        header.msg_iov = &parts[i];
        header.msg_iovlen = 1;
    }
    std::size_t next = 0;
    while (next < messages.size()) {
        if (!socket_.Valid() || closing_.Raised()) return {SendResult::kStopped};
        const auto count =
            static_cast<unsigned>(std::min<std::size_t>(messages.size() - next, UIO_MAXIOV));
        const int n =
            ::sendmmsg(socket_.Get(), &messages[next], count, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            Sending();
            next += static_cast<std::size_t>(n);
            continue;
        }
        const int error = n == 0 ? EAGAIN : errno;
        if (error == EINTR) continue;
        if (error == EAGAIN || error == EWOULDBLOCK || error == ENOBUFS) {
            // Whole datagrams went; the rest are the writer's to send.
            return {SendResult::kBusy, next == 0 ? 0 : (*ends)[next - 1]};
        }
        if (const auto failed = AfterFailedSend(error, closing_)) return {*failed};
    }
    return {SendResult::kSent, joined.size()};
}

void UdpOutput::Sending() {
    // Back is told only on the change from failing to sending, not for each datagram that goes.
    if (failing_) {
        failing_ = false;
        events_.Back();
    }
}

std::optional<SendResult> UdpOutput::AfterFailedSend(int error, const StopSignal& stop) {
    if (error == EINTR) return std::nullopt;
    if (error == EAGAIN || error == ENOBUFS) {
        // No room for now: wait for it (the socket's buffer) or a moment (the device's queue,
        // which poll cannot watch), never past a stop.
        std::array<pollfd, 3> waits{{{stop.Descriptor(), POLLIN, 0},
                                     {closing_.Descriptor(), POLLIN, 0},
                                     {socket_.Get(), POLLOUT, 0}}};
        // The socket stands last so that a count of 2 leaves it out. For ENOBUFS it could be
        // writable already, which would end the poll at once and make the caller spin; the 1 ms
        // timeout paces the retries instead.
        const nfds_t watched = error == EAGAIN ? 3 : 2;
        ::poll(waits.data(), watched, error == EAGAIN ? -1 : 1);
        return std::nullopt;
    }
    if (!failing_) {
        // Set before Lost is told and cleared by the next success, so further failures in between
        // stay quiet.
        failing_ = true;
        events_.Lost(ErrnoText(error));
    }
    return SendResult::kLineDown;
}

void UdpOutput::Close() {
    // Must come before the lock: a sender waiting in poll holds sendTurn_, and without the signal
    // Close could wait on it without end. Resetting under the lock keeps the descriptor from being
    // closed during a send.
    closing_.Raise();
    std::lock_guard turn(sendTurn_);
    socket_.Reset();
}

}  // namespace sondrel
