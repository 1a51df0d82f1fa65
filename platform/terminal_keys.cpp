#include "platform/terminal_keys.h"

#include <poll.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <utility>

namespace sondrel {

std::optional<TerminalKeys> TerminalKeys::Take(int descriptor) {
    if (::isatty(descriptor) == 0) return std::nullopt;
    const pid_t front = ::tcgetpgrp(descriptor);
    if (front < 0 || front != ::getpgrp()) return std::nullopt;
    termios found{};
    if (::tcgetattr(descriptor, &found) != 0) return std::nullopt;
    termios keys = found;
    keys.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
    keys.c_cc[VMIN] = 0;
    keys.c_cc[VTIME] = 0;
    // TCSANOW: keys typed before the start are kept, as the first keys pressed.
    if (::tcsetattr(descriptor, TCSANOW, &keys) != 0) return std::nullopt;
    return TerminalKeys(descriptor, found);
}

TerminalKeys::TerminalKeys(TerminalKeys&& other) noexcept
    : descriptor_(other.descriptor_),
      found_(other.found_),
      owns_(std::exchange(other.owns_, false)) {}

TerminalKeys::~TerminalKeys() {
    if (!owns_) return;
    while (::tcsetattr(descriptor_, TCSANOW, &found_) != 0 && errno == EINTR) {
    }
}

TerminalKeys::Read TerminalKeys::ReadWaiting() const {
    Read read;
    pollfd waiting{descriptor_, POLLIN, 0};
    if (::poll(&waiting, 1, 0) <= 0) return read;  // nothing waiting (or interrupted: ask again)
    std::array<char, 256> buffer{};
    for (;;) {
        const ssize_t n = ::read(descriptor_, buffer.data(), buffer.size());
        if (n > 0) {
            read.bytes.append(buffer.data(), static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < buffer.size()) break;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else {
            // With no minimum count a read returns what is waiting, so nothing at all (or an
            // error) where poll() said there was something is a terminal that hung up.
            read.ended = read.bytes.empty() && (n == 0 || errno != EAGAIN);
            break;
        }
    }
    return read;
}

}  // namespace sondrel
