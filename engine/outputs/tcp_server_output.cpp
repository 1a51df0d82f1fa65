#include "engine/outputs/tcp_server_output.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>

#include "engine/outputs/tcp_listeners.h"
#include "platform/thread_join.h"

namespace sondrel {

namespace {

// How long accepting pauses when the process is out of descriptors: the waiting connection
// would otherwise keep the listener readable and the pump spinning.
constexpr std::chrono::milliseconds kAcceptPause{100};

}  // namespace

Outcome<std::unique_ptr<Output>> TcpServerOutput::Open(const NetAddress& address,
                                                       LineEvents& events) {
    auto listeners = ListenTcp(address);
    if (!listeners) return listeners.Fault();
    try {
        return std::unique_ptr<Output>(std::make_unique<TcpServerOutput>(
            "tcp-listen://" + FormatNetAddress(address), std::move(listeners).Value(), events));
    } catch (const std::system_error& error) {
        return Failure{error.code().value(),
                       "cannot start the listening thread: " + std::string(error.code().message())};
    }
}

TcpServerOutput::TcpServerOutput(std::string where, std::vector<UniqueFd> listeners,
                                 LineEvents& events)
    : where_(std::move(where)), events_(events), listeners_(std::move(listeners)) {
    pump_ = std::jthread([this] { Pump(); });
}

TcpServerOutput::~TcpServerOutput() {
    Close();
}

SendResult TcpServerOutput::Send(std::string_view record, const StopSignal& stop) {
    std::lock_guard guard(lock_);
    if (closed_ || stop.Raised()) return SendResult::kStopped;
    const auto now = std::chrono::steady_clock::now();
    const auto backlog = backlog_.load();
    bool pumpHasMore = false;
    for (auto& client : clients_) {
        if (client->dropped) continue;
        if (!client->handed.empty() && now - client->handed.front().second > backlog) {
            const auto tenths = std::chrono::duration_cast<std::chrono::milliseconds>(
                                    now - client->handed.front().second)
                                    .count() /
                                100;
            client->dropReason = "it stopped reading (its oldest record waited " +
                                 std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) +
                                 " s)";
            Drop(*client);
            continue;
        }
        if (client->waiting.size() + record.size() > kMostWaiting) {
            client->dropReason = "it stopped reading (" + std::to_string(client->waiting.size()) +
                                 " bytes were waiting for it)";
            Drop(*client);
            continue;
        }
        const bool wasEmpty = client->waiting.empty();
        client->waiting.append(record);
        client->handedBytes += record.size();
        client->handed.emplace_back(client->handedBytes, now);
        Flush(*client);
        // The pump watches a client for room only while bytes wait for it.
        if (wasEmpty && !client->dropped && !client->waiting.empty()) pumpHasMore = true;
    }
    if (pumpHasMore) wake_.Notify();
    return SendResult::kSent;
}

void TcpServerOutput::Close() {
    std::lock_guard turn(closeTurn_);
    {
        std::lock_guard guard(lock_);
        closed_ = true;
    }
    closing_.Raise();
    JoinUnlessCurrent(pump_);
    std::lock_guard guard(lock_);
    // A client still owed bytes would see them cut mid-record and then a clean end of stream,
    // which reads like a whole stream; a reset says it was cut. A client that is owed nothing
    // gets the rest of what the kernel holds (whole records) and the end of stream.
    for (auto& client : clients_) {
        if (!client->waiting.empty()) Drop(*client);
    }
    clients_.clear();
    listeners_.clear();
}

void TcpServerOutput::Flush(Client& client) {
    while (!client.waiting.empty()) {
        const ssize_t n = ::send(client.socket.Get(), client.waiting.data(), client.waiting.size(),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            client.waiting.erase(0, static_cast<std::size_t>(n));
            client.sentBytes += static_cast<std::uint64_t>(n);
            while (!client.handed.empty() && client.handed.front().first <= client.sentBytes) {
                client.handed.pop_front();
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno == EAGAIN) return;
        Drop(client);
        return;
    }
}

void TcpServerOutput::Drop(Client& client) {
    client.dropped = true;
    client.waiting.clear();
    client.handed.clear();
    // Reset rather than close in order: the bytes queued for a client that stopped reading would
    // otherwise keep its connection (and the kernel's memory) until it read them. The pump
    // closes the socket, as only it may.
    const linger abort{1, 0};
    ::setsockopt(client.socket.Get(), SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    wake_.Notify();
}

bool TcpServerOutput::Accept(int listener) {
    for (;;) {
        SocketAddress peer;
        peer.length = sizeof peer.storage;
        UniqueFd socket(::accept4(listener, reinterpret_cast<sockaddr*>(&peer.storage),
                                  &peer.length, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!socket.Valid()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return errno == EAGAIN;  // else out of descriptors or memory
        }
        const int on = 1;
        ::setsockopt(socket.Get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // Keeps the bytes hidden in the kernel for a client that stopped reading about as small
        // as its own buffer, so the bound on what it may fall behind means something.
        const int sendBuffer = static_cast<int>(kClientBuffer);
        ::setsockopt(socket.Get(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
        std::lock_guard guard(lock_);
        if (clients_.size() >= kMostClients) continue;  // turned away: closed at once
        auto client = std::make_unique<Client>();
        client->socket = std::move(socket);
        client->peer = peer.Text();
        clients_.push_back(std::move(client));
    }
}

std::size_t TcpServerOutput::WaitList(std::vector<pollfd>& waits, bool accepting) {
    waits.clear();
    waits.push_back({closing_.Descriptor(), POLLIN, 0});
    waits.push_back({wake_.Descriptor(), POLLIN, 0});
    for (const auto& listener : listeners_) {
        waits.push_back({listener.Get(), static_cast<short>(accepting ? POLLIN : 0), 0});
    }
    const std::size_t firstClient = waits.size();
    std::vector<std::pair<std::string, std::string>> drops;  // told once the lock is free
    {
        std::lock_guard guard(lock_);
        for (const auto& client : clients_) {
            if (client->dropped && !client->dropReason.empty()) {
                drops.emplace_back(client->peer, client->dropReason);
            }
        }
        std::erase_if(clients_, [](const auto& client) { return client->dropped; });
        for (const auto& client : clients_) {
            short events = client->quiet ? 0 : POLLIN;
            if (!client->waiting.empty()) events |= POLLOUT;
            waits.push_back({client->socket.Get(), events, 0});
        }
    }
    for (const auto& [who, why] : drops) events_.ClientDropped(who, why);
    return firstClient;
}

void TcpServerOutput::Serve(const std::vector<pollfd>& waits, std::size_t firstClient) {
    // Clients polled are the first ones in clients_: only this thread adds (at the end) and
    // removes them.
    std::lock_guard guard(lock_);
    for (std::size_t i = firstClient; i < waits.size(); ++i) {
        Client& client = *clients_[i - firstClient];
        const short seen = waits[i].revents;
        if (client.dropped || seen == 0) continue;
        if ((seen & POLLIN) != 0) {
            // What a client says is not for us; end of stream only means it will say no
            // more (it may still read).
            std::array<char, 4096> ignored;
            const ssize_t n =
                ::recv(client.socket.Get(), ignored.data(), ignored.size(), MSG_DONTWAIT);
            if (n == 0) client.quiet = true;
            if (n < 0 && errno != EAGAIN && errno != EINTR) Drop(client);
        } else if ((seen & (POLLERR | POLLHUP | POLLNVAL)) != 0) {
            Drop(client);
        }
        if (!client.dropped && (seen & POLLOUT) != 0) Flush(client);
    }
}

void TcpServerOutput::Pump() {
    std::vector<pollfd> waits;
    auto acceptAgainAt = std::chrono::steady_clock::time_point::min();
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        const bool accepting = now >= acceptAgainAt;
        const std::size_t firstClient = WaitList(waits, accepting);
        int timeout = -1;
        if (!accepting) {
            timeout = static_cast<int>(
                std::chrono::ceil<std::chrono::milliseconds>(acceptAgainAt - now).count());
        }
        if (::poll(waits.data(), waits.size(), timeout) < 0 && errno != EINTR) return;
        if (waits[0].revents != 0) return;
        if (waits[1].revents != 0) wake_.Clear();
        for (std::size_t i = 2; i < firstClient; ++i) {
            if ((waits[i].revents & POLLIN) == 0) continue;
            if (!Accept(waits[i].fd)) {
                acceptAgainAt = std::chrono::steady_clock::now() + kAcceptPause;
            }
        }
        Serve(waits, firstClient);
    }
}

}  // namespace sondrel
