#include "bench_setup.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace sondrel::bench {

DataRoot::DataRoot() {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/sondrel-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        throw std::system_error(errno, std::generic_category(), "mkdtemp");
    }
    root_ = pattern + "/";
    std::filesystem::create_directories(root_ + "SondrelData");
}

DataRoot::~DataRoot() {
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
}

void DataRoot::WriteRaw(const std::string& name, const std::string& bytes) const {
    std::ofstream out(root_ + "SondrelData/" + name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + name);
}

std::string RecordLine(long long ms, const std::string& payload) {
    std::array<char, 64> head{};
    std::snprintf(head.data(), head.size(), "01/05/2003 %02lld:%02lld:%02lld.%03lld ",
                  12 + ms / 3600000, ms / 60000 % 60, ms / 1000 % 60, ms % 1000);
    return head.data() + payload + "\n";
}

LineReader::LineReader() {
    int master = -1;
    int slave = -1;
    std::array<char, 256> name{};
    if (::openpty(&master, &slave, name.data(), nullptr, nullptr) != 0) {
        throw std::system_error(errno, std::generic_category(), "openpty");
    }
    master_.Reset(master);
    slavePath_ = name.data();
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
}

bool LineReader::ReadSome(std::vector<Line>& lines, int timeoutMs) {
    pollfd pfd{master_.Get(), POLLIN, 0};
    if (::poll(&pfd, 1, timeoutMs) <= 0) return false;
    std::array<char, 65536> buffer{};
    const auto n = ::read(master_.Get(), buffer.data(), buffer.size());
    const auto now = Clock::now();
    if (n <= 0) {
        // EIO while no slave is open: nothing to read yet.
        pollfd none{-1, 0, 0};
        ::poll(&none, 0, 1);
        return false;
    }
    for (ssize_t i = 0; i < n; ++i) {
        if (buffer[static_cast<std::size_t>(i)] == '\n') {
            lines.push_back({partial_, now});
            partial_.clear();
        } else {
            partial_.push_back(buffer[static_cast<std::size_t>(i)]);
        }
    }
    return true;
}

long PeakRssKiB() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

}  // namespace sondrel::bench
