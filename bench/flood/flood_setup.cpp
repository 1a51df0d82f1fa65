#include "flood_setup.h"

#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace sondrel::bench {

FloodData::FloodData(int recordsPerFeed) {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "sondrel-flood-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = pattern + "/";
    std::filesystem::create_directory(root_ + "SondrelData");
    for (const auto& feed : kFeeds) {
        std::ofstream file(root_ + "SondrelData/" + feed + "_" + kTimeStamp + ".raw",
                           std::ios::binary);
        for (int i = 0; i < recordsPerFeed; ++i) {
            file << "01/15/2024 10:00:00.000 $" << feed << "," << i
                 << ",123.45,N,00123.45,W,1,08,0.9,545.4,M*47\r\n";
        }
    }
}

FloodData::~FloodData() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

DrainedTerminal::DrainedTerminal() {
    int master = -1;
    int slave = -1;
    std::vector<char> name(4096);
    if (::openpty(&master, &slave, name.data(), nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    master_.Reset(master);
    slavePath_ = name.data();
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    ::close(slave);
    reader_ = std::thread([this] {
        std::vector<char> buffer(65536);
        while (!done_.load()) {
            pollfd pfd{master_.Get(), POLLIN, 0};
            if (::poll(&pfd, 1, 50) <= 0) continue;
            const auto n = ::read(master_.Get(), buffer.data(), buffer.size());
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
    done_ = true;
    reader_.join();
}

}  // namespace sondrel::bench
