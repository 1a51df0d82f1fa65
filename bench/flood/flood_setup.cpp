/*
 * Writes one raw file per feed under a temporary root, and keeps a thread draining a
 * pseudo-terminal's master end so that a program writing to the slave is not held up by a full
 * buffer. The thread shares an atomic byte count and stop flag with its owner.
 */
#include "bench/flood/flood_setup.h"

#include <poll.h>
#include <unistd.h>

#include <vector>

namespace sondrel::bench {

FloodData::FloodData(int recordsPerFeed) : root_(dir_.Root()) {
    for (const auto& feed : kFeeds) {
        std::string records;
        for (int i = 0; i < recordsPerFeed; ++i) {
            records += "01/15/2024 10:00:00.000 $" + feed + "," + std::to_string(i) +
                       ",123.45,N,00123.45,W,1,08,0.9,545.4,M*47\r\n";
        }
        dir_.Write("SondrelData/" + feed + "_" + kTimeStamp + ".raw", records);
    }
}

DrainedTerminal::DrainedTerminal() {
    reader_ = std::thread([this] {
        std::vector<char> buffer(65536);
        while (!done_.load()) {
            pollfd pfd{terminal_.Master(), POLLIN, 0};
            // The 50 ms limit lets the thread notice done_ even when no bytes come.
            if (::poll(&pfd, 1, 50) <= 0) continue;
            const auto n = ::read(terminal_.Master(), buffer.data(), buffer.size());
            if (n > 0) {
                bytes_ += static_cast<std::uint64_t>(n);
            } else {
                // No slave open (EIO) between runs: wait a little instead of spinning.
                ::poll(nullptr, 0, 5);
            }
        }
    });
}

DrainedTerminal::~DrainedTerminal() {
    // Must precede the join, since the thread's loop ends only on this flag.
    done_ = true;
    reader_.join();
}

}  // namespace sondrel::bench
