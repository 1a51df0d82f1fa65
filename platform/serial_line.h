// A serial line held exclusively: how Sondrel opens and sets up a tty device, in one place.
//
// Open takes the device O_RDWR|O_NOCTTY|O_NONBLOCK|O_CLOEXEC and refuses anything that is not a
// terminal. It then makes the line exclusive: flock(LOCK_EX|LOCK_NB) keeps out every other
// open that also flocks (this process and root included), TIOCEXCL keeps out programs that do
// not. flock comes first, so a refused attempt never marks someone else's line exclusive.
// The line is set to the given baud in and out, 8 data bits, no parity, one stop bit, and raw
// output (OPOST off: the bytes on the wire are exactly the bytes written). Flow control and
// every other setting stay as the driver had them.
//
// The descriptor stays non-blocking; writing is the caller's job. Release (or destruction)
// lifts TIOCEXCL and closes the descriptor, which drops the flock.
#pragma once

#include <termios.h>

#include <optional>
#include <string>

#include "platform/outcome.h"
#include "platform/unique_fd.h"

namespace sondrel {

inline constexpr int kDefaultBaud = 9600;

// The termios speed for `baud` bits per second, from the table 1200..230400; nullopt for any
// other rate.
std::optional<speed_t> BaudSpeed(int baud);

class SerialLine {
  public:
    SerialLine() = default;  // holds no device
    SerialLine(SerialLine&&) noexcept = default;
    SerialLine& operator=(SerialLine&& other) noexcept;
    ~SerialLine();

    // Opens and sets up `path`. Failures name the path: "cannot open ...", "... is not a
    // terminal" (ENOTTY), "... is already in use" (EBUSY), "baud rate N is not supported"
    // (EINVAL), "cannot set up ..." (the termios error).
    static Outcome<SerialLine> Open(const std::string& path, int baud = kDefaultBaud);

    bool IsOpen() const { return device_.Valid(); }
    int Descriptor() const { return device_.Get(); }

    // Lifts exclusivity and closes; idempotent.
    void Release();

  private:
    explicit SerialLine(UniqueFd device) : device_(std::move(device)) {}
    UniqueFd device_;
};

}  // namespace sondrel
