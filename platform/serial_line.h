// A serial line held exclusively: how Sondrel opens and sets up a tty device, in one place.
//
// Open first makes sure the path is a terminal without opening it for reading or writing (a
// device's driver acts on open: opening /dev/watchdog arms the watchdog, so isatty after the open
// is too late). It takes the path O_PATH, which reaches the inode but calls no driver, and
// fstat's the descriptor: only a character device whose number belongs to a terminal driver
// passes. The kernel's own list of terminal drivers (/proc/tty/drivers: major number and minor
// range of each) decides; where it cannot be read, the well-known terminal majors do
// (TerminalDeviceNumber). Only then is that same inode opened, through /proc/self/fd of the O_PATH
// descriptor so a path swapped meanwhile opens nothing else, O_RDWR|O_NOCTTY|O_NONBLOCK|O_CLOEXEC,
// and checked once more with isatty. It then makes the line exclusive: flock(LOCK_EX|LOCK_NB) keeps
// out every other open that also flocks (this process and root included), TIOCEXCL keeps out
// programs that do not. flock comes first, so a refused attempt never marks someone else's line
// exclusive. The line is set to the given baud in and out, 8 data bits, no parity, one stop bit,
// and raw output (OPOST off: the bytes on the wire are exactly the bytes written). Flow control and
// every other setting stay as the driver had them.
//
// The descriptor stays non-blocking; writing is the caller's job. Release (or destruction)
// lifts TIOCEXCL and closes the descriptor, which drops the flock.
#pragma once

#include <sys/types.h>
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

// Whether the device number `rdev` (a character device's st_rdev) belongs to a terminal driver
// listed in `drivers`, text in the form of /proc/tty/drivers (name, node, major, minor or range,
// type); with no list, whether its major is a well-known terminal's (4, 5, 136-143, 166, 188, 204).
bool TerminalDeviceNumber(dev_t rdev, const std::optional<std::string>& drivers);

// Whether `path` is a terminal, found without opening it for reading or writing: nothing when it
// is, else why not ("cannot open PATH: ...", "PATH is not a terminal", "PATH is not a character
// device: a directory"). The check SerialLine::Open makes first; the dialog's typed port too.
std::optional<Failure> CheckTerminalPath(const std::string& path);

class SerialLine {
  public:
    SerialLine() = default;  // holds no device
    SerialLine(SerialLine&&) noexcept = default;
    SerialLine& operator=(SerialLine&& other) noexcept;
    ~SerialLine();

    // Opens and sets up `path`. Failures name the path: "cannot open ...", "... is not a
    // terminal" (ENOTTY), "... is not a character device: ..." (ENOTTY), "... is already in use"
    // (EBUSY), "baud rate N is not supported" (EINVAL), "cannot set up ..." (the termios error).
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
