/*
 * Binds one UDP socket per line and lets a single thread wait on all of them through epoll,
 * turning each datagram into a stamped arrival. The constructor fills the sockets and the feed
 * table before the thread starts, so Drain reads both without a lock. The arrival list is shared
 * with callers and guarded by lock_. The destructor raises a stop signal whose descriptor sits in
 * the same epoll set, which wakes the thread so that it can be joined.
 */
#include "bench/lines/udp_arrivals.h"

#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <sys/epoll.h>
#include <sys/socket.h>

#include <array>
#include <cerrno>
#include <charconv>
#include <stdexcept>
#include <string_view>
#include <system_error>

#include "tests/support/loopback.h"

namespace sondrel::bench {
namespace {

// A socket on 127.0.0.1, read without blocking, whose buffer holds a burst of every feed at once.
UniqueFd BoundSocket(std::uint16_t& port) {
    UniqueFd socket = test::BoundUdp(AF_INET, "127.0.0.1");
    const int buffer = 1 << 20;
    ::setsockopt(socket.Get(), SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    // Drain reads a socket until recv would block, so a blocking one would hold up every other
    // line.
    if (::fcntl(socket.Get(), F_SETFL, ::fcntl(socket.Get(), F_GETFL) | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "fcntl");
    }
    port = test::LocalPort(socket.Get());
    return socket;
}

}  // namespace

UdpArrivals::UdpArrivals(int lines, const std::vector<std::string>& categories)
    : poller_(::epoll_create1(EPOLL_CLOEXEC)) {
    for (std::size_t i = 0; i < categories.size(); ++i) {
        // emplace keeps the first entry, so a category listed twice keeps its earlier place.
        feeds_.emplace(categories[i], static_cast<int>(i));
    }
    for (int line = 0; line < lines; ++line) {
        std::uint16_t port = 0;
        sockets_.push_back(BoundSocket(port));
        ports_.push_back(port);
        epoll_event event{};
        event.events = EPOLLIN;
        event.data.u32 = static_cast<std::uint32_t>(line);
        ::epoll_ctl(poller_.Get(), EPOLL_CTL_ADD, sockets_.back().Get(), &event);
    }
    epoll_event stop{};
    stop.events = EPOLLIN;
    // One past the last socket's index: with 3 lines the sockets report 0 to 2 and the stop signal
    // 3.
    stop.data.u32 = static_cast<std::uint32_t>(lines);
    ::epoll_ctl(poller_.Get(), EPOLL_CTL_ADD, stop_.Descriptor(), &stop);
    arrivals_.reserve(1 << 20);
    reader_ = std::thread([this] { Drain(); });
    sched_param priority{};
    priority.sched_priority = ::sched_get_priority_min(SCHED_FIFO) + 1;
    realTime_ = ::pthread_setschedparam(reader_.native_handle(), SCHED_FIFO, &priority) == 0;
}

UdpArrivals::~UdpArrivals() {
    stop_.Raise();
    reader_.join();
}

std::vector<Arrival> UdpArrivals::Taken() const {
    const std::lock_guard guard(lock_);
    return arrivals_;
}

void UdpArrivals::Drain() {
    std::array<epoll_event, 64> events{};
    std::array<char, 2048> buffer{};
    while (!stop_.Raised()) {
        const int ready = ::epoll_wait(poller_.Get(), events.data(), events.size(), -1);
        if (ready < 0 && errno != EINTR) return;
        for (int i = 0; i < ready; ++i) {
            const std::uint32_t line = events[static_cast<std::size_t>(i)].data.u32;
            if (line >= sockets_.size()) return;  // the stop signal
            for (;;) {
                const ssize_t n = ::recv(sockets_[line].Get(), buffer.data(), buffer.size(), 0);
                // Taken before the parsing and the lock, so neither adds to the stamp.
                const auto stamp = std::chrono::steady_clock::now();
                if (n <= 0) break;
                const std::string_view record(buffer.data(), static_cast<std::size_t>(n));
                const std::size_t comma = record.find(',');
                // For "$ABC,17,x" the comma is at 4, the key is "ABC", and from_chars reads 17 and
                // halts at the next comma.
                const auto feed = record.starts_with('$') && comma != std::string_view::npos
                                      ? feeds_.find(record.substr(1, comma - 1))
                                      : feeds_.end();
                Arrival arrival;
                const char* digits = record.data() + comma + 1;
                // The feed is tested first: with no comma, digits points back at the record's
                // start and must not be parsed.
                if (feed == feeds_.end() ||
                    std::from_chars(digits, record.data() + record.size(), arrival.sequence).ec !=
                        std::errc()) {
                    ++strangers_;
                    continue;
                }
                arrival.feed = feed->second;
                arrival.stamp = stamp;
                const std::lock_guard guard(lock_);
                arrivals_.push_back(arrival);
                // Raised while the lock is held, so a caller that sees a count of n finds at least
                // n arrivals in Taken().
                ++count_;
            }
        }
    }
}

}  // namespace sondrel::bench
