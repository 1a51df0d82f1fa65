#include "pseudo_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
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

template <typename Done>
std::string ReadWhile(int fd, std::chrono::milliseconds timeout, Done done) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::string out;
    std::array<char, 4096> buffer{};
    while (!done(out)) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(left.count())) <= 0) continue;
        const auto n = ::read(fd, buffer.data(), buffer.size());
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
    return ReadWhile(master_.Get(), timeout,
                     [count](const std::string& got) { return got.size() >= count; });
}

std::string PseudoTerminal::ReadUntil(const std::string& text, std::chrono::milliseconds timeout) {
    return ReadWhile(master_.Get(), timeout, [&text](const std::string& got) {
        return got.find(text) != std::string::npos;
    });
}

}  // namespace sondrel::test
