/*
 * Opens a tty by path, proves that it is a terminal, takes it exclusively and sets its rate and
 * framing. CheckTerminalInode does the proof on an O_PATH descriptor, both for CheckTerminalPath
 * and for SerialLine::Open, and TerminalDeviceNumber decides by the kernel's driver list or,
 * without one, by fixed majors. Open then works in a strict order: inode check, real open, lock,
 * exclusive mark, settings, read-back. Once a SerialLine holds the descriptor, its Release undoes
 * the exclusive mark on each way out.
 */
#include "platform/serial_line.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <iterator>
#include <sstream>
#include <vector>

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

// The message spells out the rates of kBauds, so a change to the table needs the same change here.
Failure Unsupported(int baud) {
    return Failure{EINVAL, "baud rate " + std::to_string(baud) +
                               " is not supported (1200, 1800, 2400, 4800, 9600, 19200, 38400, "
                               "57600, 115200 or 230400)"};
}

// The kernel's list of terminal drivers; none where it cannot be read.
std::optional<std::string> ReadTerminalDrivers() {
    // Each nullopt from here sends TerminalDeviceNumber to the well-known majors. A read that
    // fails midway drops the text already gathered, since a partial list would make real terminals
    // look unlisted.
    UniqueFd file(::open("/proc/tty/drivers", O_RDONLY | O_CLOEXEC));
    if (!file.Valid()) return std::nullopt;
    std::string text;
    char chunk[4096];
    for (;;) {
        const ssize_t got = ::read(file.Get(), chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        text.append(chunk, static_cast<std::size_t>(got));
        if (text.size() > 1024 * 1024) return std::nullopt;  // no such list is this long
    }
    return text;
}

// The whole text must be a number: "64-95", "64x" and an empty field all give nullopt.
std::optional<unsigned> Number(std::string_view text) {
    unsigned value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Terminal majors every Linux has: 4 (ttyS, virtual consoles), 5 (tty, console, ptmx), 136-143
// (pseudo-terminals), 166 (ttyACM), 188 (ttyUSB), 204 (ttyAMA and other low-density serial).
bool WellKnownTerminalMajor(unsigned major) {
    return major == 4 || major == 5 || (major >= 136 && major <= 143) || major == 166 ||
           major == 188 || major == 204;
}

Failure NotATerminal(const std::string& path) {
    return Failure{ENOTTY, path + " is not a terminal"};
}

// Why the inode of `file` (an O_PATH descriptor of `path`) is no terminal; nothing when it is.
std::optional<Failure> CheckTerminalInode(int file, const std::string& path, dev_t* rdev) {
    struct stat st {};
    if (::fstat(file, &st) != 0) return SystemFailure(errno, "cannot open " + path);
    if (S_ISDIR(st.st_mode))
        return Failure{ENOTTY, path + " is not a character device: a directory"};
    if (S_ISREG(st.st_mode)) return Failure{ENOTTY, path + " is not a character device: a file"};
    if (S_ISFIFO(st.st_mode)) return Failure{ENOTTY, path + " is not a character device: a FIFO"};
    if (S_ISSOCK(st.st_mode)) return Failure{ENOTTY, path + " is not a character device: a socket"};
    if (S_ISBLK(st.st_mode)) {
        return Failure{ENOTTY, path + " is not a character device: a block device"};
    }
    if (!S_ISCHR(st.st_mode)) return Failure{ENOTTY, path + " is not a character device"};
    // The driver list is read afresh for each check, so a driver loaded since the last one counts.
    if (!TerminalDeviceNumber(st.st_rdev, ReadTerminalDrivers())) return NotATerminal(path);
    if (rdev != nullptr) *rdev = st.st_rdev;
    return std::nullopt;
}

}  // namespace

// With a list given, the list alone decides: a well-known major that it does not name is refused.
// For the line "serial /dev/ttyS 4 64-95 serial", major 4 with minor 70 matches and minor 3 does
// not.
bool TerminalDeviceNumber(dev_t rdev, const std::optional<std::string>& drivers) {
    const unsigned major = ::major(rdev);
    const unsigned minor = ::minor(rdev);
    if (!drivers) return WellKnownTerminalMajor(major);
    std::istringstream lines(*drivers);
    std::string line;
    while (std::getline(lines, line)) {
        // name, node, major, minor or first-last, type: read from the end, since only the last
        // three fields are sure to hold no blank.
        std::vector<std::string> fields;
        std::istringstream words(line);
        for (std::string word; words >> word;) fields.push_back(word);
        // Shorter lines are skipped, which also keeps the indexes counted from the end in range.
        if (fields.size() < 4) continue;
        const auto lineMajor = Number(fields[fields.size() - 3]);
        const std::string_view range = fields[fields.size() - 2];
        const auto dash = range.find('-');
        // Without a dash substr(0, npos) is the whole field, and `last` equals `first`, a range of
        // one minor.
        const auto first = Number(range.substr(0, dash));
        const auto last = dash == std::string_view::npos ? first : Number(range.substr(dash + 1));
        if (!lineMajor || !first || !last) continue;
        if (*lineMajor == major && minor >= *first && minor <= *last) return true;
    }
    return false;
}

std::optional<Failure> CheckTerminalPath(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!file.Valid()) return SystemFailure(errno, "cannot open " + path);
    return CheckTerminalInode(file.Get(), path, nullptr);
}

std::optional<speed_t> BaudSpeed(int baud) {
    for (const auto& entry : kBauds) {
        if (entry.baud == baud) return entry.speed;
    }
    return std::nullopt;
}

// The line already held goes through Release first, so its exclusive mark is lifted before its
// descriptor is replaced. Without the self check, assigning a line to itself would close it.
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
    // TIOCEXCL marks the terminal, not the descriptor, so it has to be lifted while the descriptor
    // is still open. This test makes a second call, or one on an empty line, do nothing.
    if (!device_.Valid()) return;
    ::ioctl(device_.Get(), TIOCNXCL);
    device_.Reset();
}

Outcome<SerialLine> SerialLine::Open(const std::string& path, int baud) {
    // The rate is checked first, so an unsupported one fails before the device is touched.
    const auto speed = BaudSpeed(baud);
    if (!speed) return Unsupported(baud);

    // The inode is looked at before any driver sees an open, and then that inode is opened.
    UniqueFd file(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!file.Valid()) return SystemFailure(errno, "cannot open " + path);
    dev_t rdev{};
    if (auto refused = CheckTerminalInode(file.Get(), path, &rdev)) return *refused;
    // O_NOCTTY keeps the line from becoming the process's controlling terminal, and O_NONBLOCK
    // keeps the open from waiting for a modem's carrier.
    constexpr int kFlags = O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC;
    UniqueFd device(::open(("/proc/self/fd/" + std::to_string(file.Get())).c_str(), kFlags));
    // ENOENT is what the open gives where /proc is not mounted. The path is then opened by name,
    // and the st_rdev comparison below refuses it if it now names another device.
    if (!device.Valid() && errno == ENOENT) device = UniqueFd(::open(path.c_str(), kFlags));
    if (!device.Valid()) return SystemFailure(errno, "cannot open " + path);
    struct stat opened {};
    if (::fstat(device.Get(), &opened) != 0 || !S_ISCHR(opened.st_mode) || opened.st_rdev != rdev ||
        !::isatty(device.Get())) {
        return NotATerminal(path);
    }
    file.Reset();
    // The lock belongs to this open of the device, so a second Open in the same process also gets
    // EWOULDBLOCK.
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

    // Starting from the current settings leaves the fields not changed below as they were.
    termios settings{};
    if (::tcgetattr(line.Descriptor(), &settings) != 0) {
        return SystemFailure(errno, "cannot set up " + path);
    }
    ::cfsetispeed(&settings, *speed);
    ::cfsetospeed(&settings, *speed);
    // CSIZE is a mask over the data-bit field, so it is cleared before CS8 goes in. Clearing
    // PARENB and CSTOPB gives no parity and one stop bit.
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
    // A driver that kept 9600 when asked for 230400 is caught here, and returning destroys `line`,
    // which releases the device.
    if (::cfgetospeed(&applied) != *speed || (applied.c_cflag & CSIZE) != CS8) {
        return Failure{EINVAL, path + " does not take " + std::to_string(baud) + " baud 8N1"};
    }
    // SerialLine cannot be copied, so the line moves into the Outcome.
    return line;
}

}  // namespace sondrel
