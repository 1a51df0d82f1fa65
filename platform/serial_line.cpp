#include "platform/serial_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace sondrel {

namespace {

struct BaudEntry {
    int baud;
    speed_t speed;
};

constexpr BaudEntry kBauds[] = {
    {1200, B1200},   {1800, B1800},   {2400, B2400},   {4800, B4800},     {9600, B9600},
    {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}, {230400, B230400},
};

Failure Unsupported(int baud) {
    return Failure{EINVAL, "baud rate " + std::to_string(baud) +
                               " is not supported (1200, 1800, 2400, 4800, 9600, 19200, 38400, "
                               "57600, 115200 or 230400)"};
}

}  // namespace

std::optional<speed_t> BaudSpeed(int baud) {
    for (const auto& entry : kBauds) {
        if (entry.baud == baud) return entry.speed;
    }
    return std::nullopt;
}

SerialLine& SerialLine::operator=(SerialLine&& other) noexcept {
    if (this != &other) {
        Release();
        device_ = std::move(other.device_);
    }
    return *this;
}

SerialLine::~SerialLine() {
    Release();
}

void SerialLine::Release() {
    if (!device_.Valid()) return;
    ::ioctl(device_.Get(), TIOCNXCL);
    device_.Reset();
}

Outcome<SerialLine> SerialLine::Open(const std::string& path, int baud) {
    const auto speed = BaudSpeed(baud);
    if (!speed) return Unsupported(baud);

    UniqueFd device(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!device.Valid()) return SystemFailure(errno, "cannot open " + path);
    if (!::isatty(device.Get())) return Failure{ENOTTY, path + " is not a terminal"};
    if (::flock(device.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) return Failure{EBUSY, path + " is already in use"};
        return SystemFailure(errno, "cannot lock " + path);
    }
    // From here on the line is ours: a failure below must lift TIOCEXCL again, which the
    // SerialLine's own Release does.
    if (::ioctl(device.Get(), TIOCEXCL) != 0) {
        return SystemFailure(errno, "cannot make " + path + " exclusive");
    }
    SerialLine line(std::move(device));

    termios settings{};
    if (::tcgetattr(line.Descriptor(), &settings) != 0) {
        return SystemFailure(errno, "cannot set up " + path);
    }
    ::cfsetispeed(&settings, *speed);
    ::cfsetospeed(&settings, *speed);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    settings.c_cflag |= CS8;
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (::tcsetattr(line.Descriptor(), TCSANOW, &settings) != 0) {
        return SystemFailure(errno, "cannot set up " + path);
    }
    // tcsetattr succeeds when any one change took; a driver that refused the rate shows it
    // only on reading the settings back.
    termios applied{};
    if (::tcgetattr(line.Descriptor(), &applied) != 0) {
        return SystemFailure(errno, "cannot set up " + path);
    }
    if (::cfgetospeed(&applied) != *speed || (applied.c_cflag & CSIZE) != CS8) {
        return Failure{EINVAL, path + " does not take " + std::to_string(baud) + " baud 8N1"};
    }
    return line;
}

}  // namespace sondrel
