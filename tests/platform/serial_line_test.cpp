/*
 * Opens pseudo-terminals as serial lines and checks the settings, the exclusive hold and the
 * refusals that result. The master end serves as the observer: it reports the settings made
 * through the slave and receives the bytes written there. Each test that needs a terminal makes
 * its own, so no settings or holds pass from one test to another. The check of device numbers
 * needs no device, as the driver list is handed to it as text.
 */
#include "platform/serial_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include "tests/support/pseudo_terminal.h"

namespace sondrel {
namespace {

using test::PseudoTerminal;

// A rate must match exactly: 9601 is not rounded to 9600, and 300 and 460800 are refused although
// termios has constants for them. Zero must not become B0, which tells a terminal to hang up.
TEST(BaudSpeed, TableOfRates) {
    const struct {
        int baud;
        std::optional<speed_t> speed;
    } cases[] = {
        {1200, B1200},       {1800, B1800},        {2400, B2400},          {4800, B4800},
        {9600, B9600},       {19200, B19200},      {38400, B38400},        {57600, B57600},
        {115200, B115200},   {230400, B230400},    {0, std::nullopt},      {-9600, std::nullopt},
        {300, std::nullopt}, {9601, std::nullopt}, {460800, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(BaudSpeed(c.baud), c.speed) << c.baud;
}

// The exclusive flag belongs to the terminal, not to one descriptor, so any descriptor open on it
// can be asked. If the ioctl fails, the test records a failure and the answer is false.
bool Exclusive(int fd) {
    int on = 0;
    EXPECT_EQ(::ioctl(fd, TIOCGEXCL, &on), 0);
    return on != 0;
}

// Settings a previous user left: another rate, 7E2, flow control, output mapping.
void Disarrange(const std::string& path) {
    // O_NOCTTY keeps the slave from becoming the test program's controlling terminal. The settings
    // made below outlast this descriptor because the caller's pseudo-terminal keeps the master
    // open.
    UniqueFd slave(::open(path.c_str(), O_RDWR | O_NOCTTY));
    ASSERT_TRUE(slave.Valid());
    termios before{};
    ASSERT_EQ(::tcgetattr(slave.Get(), &before), 0);
    ::cfsetispeed(&before, B38400);
    ::cfsetospeed(&before, B38400);
    // The size bits are cleared before CS7 is set: CS8 has both of them on, so merely adding CS7
    // would leave eight bits.
    before.c_cflag =
        (before.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB | CSTOPB | CRTSCTS;
    before.c_iflag |= IXON | IXOFF;
    before.c_oflag |= OPOST | ONLCR;
    ASSERT_EQ(::tcsetattr(slave.Get(), TCSANOW, &before), 0);
}

// Open starts from the disarranged settings, so whatever it fails to set shows up. Rate, frame and
// output mapping must change, while both kinds of flow control must survive.
TEST(SerialLine, SetsRateEightNoneOneRawOutputAndKeepsFlowControl) {
    for (const int baud : {9600, 115200}) {
        SCOPED_TRACE(baud);
        // A fresh terminal for each rate, so the second round cannot pass on what the first one
        // set.
        PseudoTerminal pty;
        Disarrange(pty.SlavePath());
        auto opened = SerialLine::Open(pty.SlavePath(), baud);
        ASSERT_TRUE(opened) << opened.Fault().reason;
        termios after{};  // the master reports the slave's settings
        ASSERT_EQ(::tcgetattr(pty.Master(), &after), 0);
        EXPECT_EQ(::cfgetispeed(&after), *BaudSpeed(baud));
        EXPECT_EQ(::cfgetospeed(&after), *BaudSpeed(baud));
        EXPECT_EQ(after.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(after.c_cflag & (PARENB | CSTOPB), 0u);
        EXPECT_EQ(after.c_oflag & OPOST, 0u);
        EXPECT_NE(after.c_cflag & CRTSCTS, 0u);
        EXPECT_EQ(after.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
        // Non-blocking, and bytes arrive unchanged (no NL -> CR NL).
        EXPECT_NE(::fcntl(opened.Value().Descriptor(), F_GETFL) & O_NONBLOCK, 0);
        // With the output mapping still on, six bytes would arrive instead of four, and the first
        // four would be a, CR, NL, b.
        ASSERT_EQ(::write(opened.Value().Descriptor(), "a\nb\n", 4), 4);
        EXPECT_EQ(pty.ReadExactly(4), "a\nb\n");
    }
}

// The steps build on each other: the line is held, refused to a second opener, moved, released,
// and then opened again.
TEST(SerialLine, HeldExclusivelyUntilReleased) {
    PseudoTerminal pty;
    auto first = SerialLine::Open(pty.SlavePath());
    ASSERT_TRUE(first) << first.Fault().reason;
    EXPECT_TRUE(Exclusive(first.Value().Descriptor()));

    // flock refuses a second open even here, in the same process and as root.
    auto second = SerialLine::Open(pty.SlavePath());
    ASSERT_FALSE(second);
    EXPECT_EQ(second.Fault().code, EBUSY);
    EXPECT_EQ(second.Fault().reason, pty.SlavePath() + " is already in use");
    // The refused attempt left the holder's line as it was.
    EXPECT_TRUE(Exclusive(first.Value().Descriptor()));

    // The hold goes along with the move. The source must read as closed, or two objects would
    // stand for one descriptor.
    SerialLine moved = std::move(first.Value());
    EXPECT_FALSE(first.Value().IsOpen());
    EXPECT_TRUE(moved.IsOpen());
    moved.Release();
    moved.Release();  // idempotent
    EXPECT_FALSE(moved.IsOpen());

    // A plain open sees the line as another program would. Root may open even an exclusive
    // terminal, so success alone would prove little and the flag itself is asked for.
    UniqueFd plain(::open(pty.SlavePath().c_str(), O_RDWR | O_NOCTTY));
    ASSERT_TRUE(plain.Valid());
    EXPECT_FALSE(Exclusive(plain.Get()));  // TIOCNXCL on release
    plain.Reset();
    EXPECT_TRUE(SerialLine::Open(pty.SlavePath()));
}

TEST(SerialLine, RefusalsNameTheFault) {
    PseudoTerminal pty;
    const struct {
        std::string path;
        // The rows with a bad path carry a valid rate, so only the path can be the cause. The last
        // row turns this round: a usable line with rate 9601.
        int baud;
        int code;
        std::string reason;
    } cases[] = {
        {"/nonexistent/ttyX", 9600, ENOENT,
         "cannot open /nonexistent/ttyX: No such file or directory"},
        {"/dev/null", 9600, ENOTTY, "/dev/null is not a terminal"},
        {"/dev/zero", 9600, ENOTTY, "/dev/zero is not a terminal"},
        {"/tmp", 9600, ENOTTY, "/tmp is not a character device: a directory"},
        {"/proc/self/status", 9600, ENOTTY, "/proc/self/status is not a character device: a file"},
        {pty.SlavePath(), 9601, EINVAL,
         "baud rate 9601 is not supported (1200, 1800, 2400, 4800, 9600, 19200, 38400, 57600, "
         "115200 or 230400)"},
    };
    for (const auto& c : cases) {
        auto opened = SerialLine::Open(c.path, c.baud);
        ASSERT_FALSE(opened) << c.path;
        EXPECT_EQ(opened.Fault().code, c.code) << c.path;
        EXPECT_EQ(opened.Fault().reason, c.reason);
    }
    // None of them left the line taken.
    EXPECT_TRUE(SerialLine::Open(pty.SlavePath()));
}

// The driver list decides by major number and minor range; without it, the well-known majors.
TEST(TerminalDeviceNumber, ReadsTheKernelsListOfTerminalDrivers) {
    // Laid out like /proc/tty/drivers: name, device node, major, minor or range of minors, type. A
    // name with blanks shifts the columns counted from the left, and a line that does not fit the
    // layout must not spoil the others.
    const std::string drivers =
        "/dev/tty             /dev/tty        5       0 system:/dev/tty\n"
        "serial               /dev/ttyS       4      64-95 serial\n"
        "pty_slave            /dev/pts      136 0-1048575 pty:slave\n"
        "odd name here        /dev/ttyX     250 3 serial\n"
        "garbage line\n";
    const struct {
        unsigned major, minor;
        // The two answers can differ either way: 4:96 lies outside the listed minors 64-95 but has
        // a well-known major, while 250:3 is known only from the list.
        bool listed, wellKnown;
    } cases[] = {
        {5, 0, true, true},    {5, 1, false, true},    {4, 64, true, true},
        {4, 95, true, true},   {4, 96, false, true},   {136, 7, true, true},
        {250, 3, true, false}, {250, 4, false, false}, {10, 130, false, false},  // watchdog
        {1, 3, false, false},                                                    // null
    };
    for (const auto& c : cases) {
        const dev_t rdev = ::makedev(c.major, c.minor);
        EXPECT_EQ(TerminalDeviceNumber(rdev, drivers), c.listed) << c.major << ":" << c.minor;
        EXPECT_EQ(TerminalDeviceNumber(rdev, std::nullopt), c.wellKnown)
            << c.major << ":" << c.minor;
    }
}

// A FIFO, a path an O_RDWR open would have taken, is refused by what it is.
TEST(SerialLine, AFifoIsRefusedByWhatItIs) {
    // The name is fixed, so a FIFO left by an earlier run is removed first; mkfifo fails on a path
    // that exists.
    const std::string fifo = ::testing::TempDir() + "/serial-line-fifo";
    ::unlink(fifo.c_str());
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const auto opened = SerialLine::Open(fifo);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.Fault().reason, fifo + " is not a character device: a FIFO");
    // The check by path alone must word its refusal exactly as Open does.
    EXPECT_EQ(CheckTerminalPath(fifo)->reason, opened.Fault().reason);
    ::unlink(fifo.c_str());
}

}  // namespace
}  // namespace sondrel
