// sondrel-play --speed=max to udp://127.0.0.1:PORT, where a reader thread of the benchmark with a
// large receive buffer takes the datagrams as fast as it can (recvmmsg): datagrams a second, and
// how many never came. The kernel's own count of datagrams it dropped on the reader's socket for
// want of room (SO_MEMINFO) tells a reader that fell behind from a datagram never sent.
#pragma once

#include <string>

namespace sondrel::bench {

struct UdpAtMaxFigures {
    bool ran = false;            // false when a run failed (already told on standard error)
    long long lost = 0;          // over every round
    long long kernelDrops = 0;   // of those, dropped by the kernel: the reader's buffer was full
    long long notOneRecord = 0;  // datagrams not of one record's size
    long playPeakRssKb = 0;
};

// Plays `file` (of `records` records) once per round to a fresh reader socket asking for
// `receiveBuffer` bytes. Prints every round and the medians.
UdpAtMaxFigures RunUdpAtMax(const std::string& play, const std::string& file, int records,
                            int receiveBuffer, int rounds);

}  // namespace sondrel::bench
