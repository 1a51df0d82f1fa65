#include "engine/serial_port.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace sondrel {

struct SerialPort::State {
    SerialLine line;
    // Readable once the port is closed: wakes a write waiting for the device to take more.
    UniqueFd wake;
    std::mutex lock;
    std::condition_variable idle;
    bool closed = false;
    int writers = 0;  // writes using `line` right now; it is released only at 0
};

namespace {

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
    auto opened = SerialLine::Open(path);
    if (!opened) {
        errno = opened.Fault().code;
        return nullptr;
    }
    UniqueFd wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!wake.Valid()) {
        const int cause = errno;
        opened.Value().Release();  // would change errno on its way out
        errno = cause;
        return nullptr;
    }
    return std::make_shared<SerialPort>(Token{}, std::move(opened).Value(), std::move(wake));
}

SerialPort::SerialPort(Token, SerialLine line, UniqueFd wake) : state_(std::make_unique<State>()) {
    state_->line = std::move(line);
    state_->wake = std::move(wake);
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
        device = state_->line.Descriptor();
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
    state_->line.Release();
}

bool SerialPort::IsOpen() const {
    std::lock_guard guard(state_->lock);
    return !state_->closed;
}

}  // namespace sondrel
