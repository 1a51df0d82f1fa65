// UDP sockets on 127.0.0.1, one per line, drained by a thread of its own that stamps every
// datagram on the steady clock as it is read.
//
// Each datagram is one record, "$<CATEGORY>,<sequence>,...": the arrival keeps the feed (by its
// category's place in the list given) and the sequence. Where the system allows it (root), the
// thread runs at a real-time priority one step above the player's, so a stamp says when the
// record was written rather than when the reader got a turn.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/stop_signal.h"
#include "platform/unique_fd.h"

namespace sondrel::bench {

struct Arrival {
    int feed = 0;
    int sequence = 0;
    std::chrono::steady_clock::time_point stamp;
};

class UdpArrivals {
  public:
    // `lines` sockets; `categories` in feed order.
    UdpArrivals(int lines, const std::vector<std::string>& categories);
    ~UdpArrivals();  // stops and joins the thread
    UdpArrivals(const UdpArrivals&) = delete;
    UdpArrivals& operator=(const UdpArrivals&) = delete;

    std::uint16_t Port(int line) const { return ports_[static_cast<std::size_t>(line)]; }
    bool RealTime() const { return realTime_; }
    std::size_t Count() const { return count_.load(); }
    // Every arrival so far, in the order read.
    std::vector<Arrival> Taken() const;
    // Datagrams that were no record of a known feed.
    std::size_t Strangers() const { return strangers_.load(); }

  private:
    void Drain();

    std::vector<UniqueFd> sockets_;
    std::vector<std::uint16_t> ports_;
    std::map<std::string, int, std::less<>> feeds_;
    UniqueFd poller_;
    StopSignal stop_;
    mutable std::mutex lock_;
    std::vector<Arrival> arrivals_;
    std::atomic<std::size_t> count_{0};
    std::atomic<std::size_t> strangers_{0};
    bool realTime_ = false;
    std::thread reader_;  // last: it uses everything above
};

}  // namespace sondrel::bench
