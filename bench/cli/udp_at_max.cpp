/*
 * Plays a recording over loopback UDP once per round and compares what was sent with what a reader
 * thread took from the socket. Each round binds a fresh socket, starts the reader, runs the player
 * to its end, then raises a flag that lets the reader finish once the socket falls quiet. The
 * reader is joined before its counts are used, and the socket stays open until the kernel's drop
 * count has been read. Totals build up over the rounds, while rates are kept per round for the
 * medians.
 */
#include "bench/cli/udp_at_max.h"

#include <linux/sock_diag.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

#include "bench/cli/against_cut.h"
#include "bench/cli/recording.h"
#include "bench/timing/timed_process.h"
#include "tests/support/loopback.h"

namespace sondrel::bench {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kBatch = 256;  // datagrams taken by one recvmmsg

struct Reading {
    long long datagrams = 0;
    long long wrongSize = 0;  // datagrams that were not one record
    Clock::time_point first;
    Clock::time_point last;
};

// Takes datagrams until `senderEnded` is set and nothing more has come for a short while.
void ReadDatagrams(int socket, int recordBytes, const std::atomic<bool>& senderEnded,
                   Reading& reading) {
    // Message i points to piece i, which points to buffer i. The vectors are not resized after
    // being linked, so the pointers stay valid for every recvmmsg call.
    std::vector<std::array<char, 2048>> buffers(kBatch);
    std::vector<iovec> pieces(kBatch);
    std::vector<mmsghdr> messages(kBatch);
    for (int i = 0; i < kBatch; ++i) {
        pieces[i] = {buffers[i].data(), buffers[i].size()};
        messages[i].msg_hdr.msg_iov = &pieces[i];
        messages[i].msg_hdr.msg_iovlen = 1;
    }
    for (;;) {
        // MSG_WAITFORONE blocks for the first datagram only, then takes whatever is already
        // queued, so a call returns between 1 and 256. On a quiet socket the receive timeout makes
        // it fail with EAGAIN, which gives the loop its chance to look at senderEnded.
        const int n = ::recvmmsg(socket, messages.data(), kBatch, MSG_WAITFORONE, nullptr);
        if (n > 0) {
            const auto now = Clock::now();
            // All datagrams of one batch share one arrival time, so the first and last times are
            // those of batches, not of single datagrams.
            if (reading.datagrams == 0) reading.first = now;
            reading.last = now;
            reading.datagrams += n;
            for (int i = 0; i < n; ++i) {
                if (messages[i].msg_len != static_cast<unsigned>(recordBytes)) ++reading.wrongSize;
            }
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The receive timeout ran out (or the socket failed): done once the sender has ended.
        if (senderEnded.load() || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) return;
    }
}

// Linux doubles the size asked for to cover its own bookkeeping and reports the doubled value, so
// this can exceed the request. It stays 0 when the query fails.
int ReceiveBufferGranted(int socket) {
    int granted = 0;
    socklen_t size = sizeof granted;
    ::getsockopt(socket, SOL_SOCKET, SO_RCVBUF, &granted, &size);
    return granted;
}

// The count covers the socket's whole life, so a fresh socket per round makes it the round's own.
// A failed query gives -1, which tells it from no drops.
long long KernelDrops(int socket) {
    std::array<std::uint32_t, SK_MEMINFO_VARS> meminfo{};
    socklen_t size = sizeof meminfo;
    if (::getsockopt(socket, SOL_SOCKET, SO_MEMINFO, meminfo.data(), &size) != 0) return -1;
    return meminfo[SK_MEMINFO_DROPS];
}

}  // namespace

UdpAtMaxFigures RunUdpAtMax(const std::string& play, const std::string& file, int records,
                            int receiveBuffer, int rounds) {
    UdpAtMaxFigures figures;
    std::vector<double> rates, sendRates;
    for (int round = 1; round <= rounds; ++round) {
        const UniqueFd reader = test::BoundUdp(AF_INET, "127.0.0.1");
        // SO_RCVBUFFORCE passes net.core.rmem_max where the benchmark may (as root).
        if (::setsockopt(reader.Get(), SOL_SOCKET, SO_RCVBUFFORCE, &receiveBuffer,
                         sizeof receiveBuffer) != 0) {
            ::setsockopt(reader.Get(), SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
        }
        // 50 ms: how long the reader waits on a quiet socket before it checks whether the sender
        // has ended.
        const timeval wait{0, 50000};
        ::setsockopt(reader.Get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        if (round == 1) {
            std::printf("udp: reader asked for a %d-byte receive buffer, the kernel granted %d\n",
                        receiveBuffer, ReceiveBufferGranted(reader.Get()));
        }

        std::atomic<bool> senderEnded{false};
        Reading reading;
        ProcessTiming played;
        {
            // The jthread joins at the end of this block. That makes it sound to read the plain
            // fields of reading afterwards without a lock.
            std::jthread readerThread(ReadDatagrams, reader.Get(), PlayedRecordBytes(),
                                      std::cref(senderEnded), std::ref(reading));
            const std::string to =
                "udp://127.0.0.1:" + std::to_string(test::LocalPort(reader.Get()));
            played = TimeProcess({play, "--speed=max", "--once", "--quiet", "--to", to, file}, "");
            // Set only after the player has exited; the reader still empties the queue before it
            // returns, as it checks the flag only when a receive brings nothing.
            senderEnded.store(true);
        }
        if (!played.started || played.exitStatus != 0) {
            std::fprintf(stderr, "bench_cli: udp: sondrel-play status %d\n%s", played.exitStatus,
                         played.errorOutput.c_str());
            // ran is still false here, though the totals may already hold earlier rounds.
            return figures;
        }
        const long long lost = records - reading.datagrams;
        const long long drops = KernelDrops(reader.Get());
        // The span is zero when everything came in one batch or nothing came; the rate is then
        // given as 0 instead of dividing by zero.
        const double span = std::chrono::duration<double>(reading.last - reading.first).count();
        rates.push_back(span > 0 ? static_cast<double>(reading.datagrams) / span : 0);
        // This rate includes the player's start-up and exit, unlike the receive rate above.
        sendRates.push_back(records / played.exitSeconds);
        figures.lost += lost;
        figures.kernelDrops += drops;
        figures.playPeakRssKb = std::max(figures.playPeakRssKb, played.peakRssKb);
        std::printf(
            "udp round %d: play %.3f s (%.0f records/s spawn to exit); received %lld datagrams, "
            "%.0f/s first to last; lost %lld (kernel drops on the reader's socket %lld)%s; play "
            "peak RSS %ld KiB\n",
            round, played.exitSeconds, sendRates.back(), reading.datagrams, rates.back(), lost,
            drops, reading.wrongSize == 0 ? "" : ", SOME NOT ONE RECORD EACH", played.peakRssKb);
        figures.notOneRecord += reading.wrongSize;
    }
    figures.ran = true;
    std::printf("udp median: %.0f datagrams/s received, %.0f records/s spawn to exit\n",
                Median(rates), Median(sendRates));
    return figures;
}

}  // namespace sondrel::bench
