#include "tests/support/pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace sondrel::test {

PseudoTerminal::PseudoTerminal() {
    int master = -1;
    int slave = -1;
    std::array<char, 256> name{};
    if (::openpty(&master, &slave, name.data(), nullptr, nullptr) != 0) {
        throw std::system_error(errno, std::generic_category(), "openpty");
    }
    master_.Reset(master);
    slavePath_ = name.data();
    // Raw master side, so the bytes read back are the bytes written to the slave.
    termios settings{};
    ::tcgetattr(slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(slave, TCSANOW, &settings);
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
}

std::string PseudoTerminal::ReadAvailable() {
    std::string out;
    std::array<char, 4096> buffer{};
    for (;;) {
        const auto n = ::read(master_.Get(), buffer.data(), buffer.size());
        if (n <= 0) break;
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return out;
}

namespace {

// Reads until `wanted` (given what has arrived) asks for no more bytes or `timeout` passes; one
// read never takes more than `wanted` asks for, so bytes that follow stay for the next reader.
template <typename Wanted>
std::string ReadWhile(int fd, std::chrono::milliseconds timeout, Wanted wanted) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string out;
    std::array<char, 4096> buffer{};
    for (std::size_t most = wanted(out); most > 0; most = wanted(out)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
        const auto n = ::read(fd, buffer.data(), std::min(most, buffer.size()));
        // EIO means no slave is open at the moment; wait for the program to open it.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n <= 0) {
            pollfd none{-1, 0, 0};
            ::poll(&none, 0, 5);
            continue;
        }
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
    return out;
}

}  // namespace

std::string PseudoTerminal::ReadExactly(std::size_t count, std::chrono::milliseconds timeout) {
    return ReadWhile(master_.Get(), timeout, [count](const std::string& got) {
        return got.size() < count ? count - got.size() : 0;
    });
}

std::string PseudoTerminal::ReadUntil(const std::string& text, std::chrono::milliseconds timeout) {
    return ReadWhile(master_.Get(), timeout, [&text](const std::string& got) -> std::size_t {
        return got.find(text) == std::string::npos ? std::numeric_limits<std::size_t>::max() : 0;
    });
}

}  // namespace sondrel::test
