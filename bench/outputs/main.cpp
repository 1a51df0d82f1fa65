// bench_outputs: the network outputs under load, through the real playback engine.
//
//   bench_outputs [tcp|udp|all]   (default all)
//
// tcp: a TCP port Sondrel listens on, 50 clients (one never reads), five feeds at 25 ms; the
//      goals are in tcp_fanout.h. udp: records a second at 0 ms gaps, a figure only.
// Exit status 0 when every goal of the modes run was met.
#include <cstdio>
#include <string>

#include "bench/outputs/tcp_fanout.h"
#include "bench/outputs/udp_rate.h"

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "all";
    if (mode != "tcp" && mode != "udp" && mode != "all") {
        std::fprintf(stderr, "usage: %s [tcp|udp|all]\n", argv[0]);
        return 2;
    }
    bool met = true;
    if (mode != "udp") met = sondrel::bench::TcpFanout();
    if (mode != "tcp") sondrel::bench::UdpRate();
    return met ? 0 : 1;
}
