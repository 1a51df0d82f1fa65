/*
 * Open sets up a new line in a local variable and moves it into line_ only once raw input is in
 * force, so a failed attempt leaves line_ untouched. Read and Waiting then use that line's
 * descriptor. The bytes Read returns are a view into buffer_, which the next Read overwrites.
 */
#include "recorder/serial_source.h"

#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace sondrel::recorder {
namespace {

constexpr std::size_t kReadSize = 64 * 1024;

// Raw input: what the instrument sent, byte for byte, and nothing sent back to it.
bool MakeInputRaw(int device) {
    termios settings{};
    if (::tcgetattr(device, &settings) != 0) return false;
    settings.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR |
                                               ICRNL | IUCLC | IMAXBEL);
    settings.c_lflag &=
        ~static_cast<tcflag_t>(ICANON | ECHO | ECHOE | ECHOK | ECHONL | ISIG | IEXTEN);
    settings.c_cflag |= CREAD;
    // With VMIN at 0 a read that finds nothing could return 0, which Read takes for a hang-up.
    settings.c_cc[VMIN] = 1;
    settings.c_cc[VTIME] = 0;
    return ::tcsetattr(device, TCSANOW, &settings) == 0;
}

}  // namespace

SerialSource::SerialSource(std::string path, int baud)
    : path_(std::move(path)), baud_(baud), buffer_(kReadSize, '\0') {}

std::optional<Failure> SerialSource::Open(int /*stopDescriptor*/) {
    auto line = SerialLine::Open(path_, baud_);
    if (!line) return line.Fault();
    if (!MakeInputRaw(line.Value().Descriptor())) {
        return SystemFailure(errno, "cannot set up " + path_);
    }
    line_ = std::move(line).Value();
    return std::nullopt;
}

ReadResult SerialSource::Read() {
    for (;;) {
        const ssize_t n = ::read(line_.Descriptor(), buffer_.data(), buffer_.size());
        if (n > 0) {
            return ReadResult{ReadResult::Status::kBytes,
                              std::string_view(buffer_.data(), static_cast<std::size_t>(n)),
                              {}};
        }
        if (n == 0) return ReadResult{ReadResult::Status::kLost, {}, "hang-up"};
        if (errno == EINTR) continue;
        // A default ReadResult is kIdle, so an empty line is not mistaken for a lost one.
        if (errno == EAGAIN) return ReadResult{};
        return ReadResult{ReadResult::Status::kLost, {}, ErrnoText(errno)};
    }
}

std::size_t SerialSource::Waiting() const {
    int count = 0;
    // A failed query counts as nothing waiting; a negative count would become a huge size in the
    // cast below.
    if (::ioctl(line_.Descriptor(), FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<std::size_t>(count);
}

}  // namespace sondrel::recorder
