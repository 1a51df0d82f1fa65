#include "engine/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sondrel {

struct SerialPort::State {
    UniqueFd device;
    // Readable once the port is closed: wakes a write waiting for the device to take more.
    UniqueFd wake;
    std::mutex lock;
    std::condition_variable idle;
    bool closed = false;
    int writers = 0;  // writes using `device` right now; it is released only at 0
};

namespace {

// Keeps errno across the clean-up of a failed open.
class ErrnoKeeper {
  public:
    ErrnoKeeper() : saved_(errno) {}
    ~ErrnoKeeper() { errno = saved_; }

  private:
    int saved_;
};

void ReleaseDevice(UniqueFd& device) {
    if (!device.Valid()) return;
    ::ioctl(device.Get(), TIOCNXCL);
    device.Reset();
}

// Sends every byte. The device is non-blocking: when it cannot take more (flow control, a full
// buffer), the write waits until it can, until the run stops, or until the port is closed.
bool WriteAll(int device, int wake, const StopSignal& stop, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        if (stop.Raised()) return false;
        const ssize_t n = ::write(device, bytes.data() + done, bytes.size() - done);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n == 0 || errno != EAGAIN) return false;

        std::array<pollfd, 3> waits{
            {{device, POLLOUT, 0}, {stop.Descriptor(), POLLIN, 0}, {wake, POLLIN, 0}}};
        int ready;
        do {
            ready = ::poll(waits.data(), waits.size(), -1);
        } while (ready < 0 && errno == EINTR);
        if (ready < 0) return false;
        if (waits[1].revents != 0 || waits[2].revents != 0) return false;
        if ((waits[0].revents & (POLLERR | POLLHUP | POLLNVAL)) != 0) return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<SerialPort> SerialPort::Open(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return nullptr;
    }
    UniqueFd device(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!device.Valid()) return nullptr;
    if (!::isatty(device.Get())) {
        errno = ENOTTY;
        return nullptr;
    }
    // Exclusive as the port's only user: flock keeps out every other open of the device (this
    // process included, root included); TIOCEXCL keeps out programs that do not flock. flock
    // first, so a failed attempt never marks someone else's port exclusive.
    if (::flock(device.Get(), LOCK_EX | LOCK_NB) != 0) {
        errno = EBUSY;
        return nullptr;
    }
    ::ioctl(device.Get(), TIOCEXCL);

    termios settings{};
    if (::tcgetattr(device.Get(), &settings) != 0) {
        ErrnoKeeper keep;
        ReleaseDevice(device);
        return nullptr;
    }
    ::cfsetispeed(&settings, B9600);
    ::cfsetospeed(&settings, B9600);
    settings.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB);
    settings.c_cflag |= CS8;
    // The bytes on the wire are exactly the payload's: no NL -> CR NL or other output mapping.
    settings.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    if (::tcsetattr(device.Get(), TCSANOW, &settings) != 0) {
        ErrnoKeeper keep;
        ReleaseDevice(device);
        return nullptr;
    }

    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.Valid()) {
        ErrnoKeeper keep;
        ReleaseDevice(device);
        return nullptr;
    }
    return std::make_shared<SerialPort>(Token{}, device.Release(), wake.Release());
}

SerialPort::SerialPort(Token, int device, int wake) : state_(std::make_unique<State>()) {
    state_->device.Reset(device);
    state_->wake.Reset(wake);
}

SerialPort::~SerialPort() {
    Close();
}

bool SerialPort::Write(std::string_view payload, const StopSignal& stop) {
    int device;
    {
        std::lock_guard guard(state_->lock);
        if (state_->closed) return false;
        if (payload.empty()) return true;
        ++state_->writers;
        device = state_->device.Get();
    }
    const bool sent = WriteAll(device, state_->wake.Get(), stop, payload);
    {
        std::lock_guard guard(state_->lock);
        if (--state_->writers == 0) state_->idle.notify_all();
    }
    return sent;
}

void SerialPort::Close() {
    std::unique_lock guard(state_->lock);
    if (!state_->closed) {
        state_->closed = true;
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = ::write(state_->wake.Get(), &one, sizeof one);
    }
    // A write in progress has just been woken and never blocks in write() itself (the device
    // is non-blocking), so this wait is short; after it nobody uses the descriptor.
    state_->idle.wait(guard, [this] { return state_->writers == 0; });
    ReleaseDevice(state_->device);
}

bool SerialPort::IsOpen() const {
    std::lock_guard guard(state_->lock);
    return !state_->closed;
}

}  // namespace sondrel
