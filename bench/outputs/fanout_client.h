// One client of the benchmark's TCP port: checks what it reads as it comes. Each record must be
// whole and the next of its feed; probes sent before playback (to learn that the server has
// taken the client on) are passed over. The measured client also notes when each record came.
#pragma once

#include <array>
#include <atomic>
#include <string>
#include <vector>

#include "bench/outputs/bench_playback.h"
#include "platform/unique_fd.h"

namespace sondrel::bench {

inline constexpr int kFeeds = 5;
inline constexpr int kRecordsPerFeed = 400;
inline constexpr std::string_view kProbe = "$PROBE\n";

// Record `index` of feed `feed`: "$BNCH<feed>,<index>,<padding>" and a line feed.
std::string FanoutPayload(int feed, int index);

class FanoutClient {
  public:
    FanoutClient(UniqueFd socket, bool timed);

    int Descriptor() const { return socket_.Get(); }
    // Reads what is there now; false once the connection has ended.
    bool ReadAvailable();
    bool ProbeSeen() const { return probeSeen_.load(); }
    // Every feed's records have all come.
    bool Complete() const;
    // Every record so far was whole and the next of its feed.
    bool InOrder() const { return inOrder_; }
    // When record `index` of `feed` came (timed clients only).
    const std::array<std::vector<Clock::time_point>, kFeeds>& Arrivals() const { return arrivals_; }

  private:
    void TakeLine(const std::string& line, Clock::time_point arrived);

    UniqueFd socket_;
    const bool timed_;
    std::string partial_;
    std::atomic<bool> probeSeen_{false};
    std::array<int, kFeeds> next_{};
    bool inOrder_ = true;
    std::array<std::vector<Clock::time_point>, kFeeds> arrivals_;
};

}  // namespace sondrel::bench
