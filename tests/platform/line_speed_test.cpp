// What a line carries, read from real descriptors: pseudo-terminals made by openpty and by socat
// are no serial lines, whatever rate they are set to; a pipe is no terminal at all.
#include "platform/line_speed.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include "platform/serial_line.h"
#include "platform/unique_fd.h"
#include "tests/support/socat_pair.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

TEST(LineSpeed, PseudoTerminalDeviceNumbers) {
    const struct {
        unsigned major;
        unsigned minor;
        bool pseudo;
    } cases[] = {
        {136, 0, true},  {143, 1048575, true}, {128, 3, true},  {135, 0, true},  {2, 7, true},
        {3, 7, true},    {5, 2, true},         {4, 64, false},  {188, 0, false},  // ttyS0, USB
        {166, 0, false}, {5, 1, false},        {127, 0, false}, {144, 0, false},  // ACM, console
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPseudoTerminalDevice(c.major, c.minor), c.pseudo) << c.major << ":" << c.minor;
    }
}

TEST(LineSpeed, CharactersPerSecondCountEveryBitOnTheWire) {
    const struct {
        speed_t speed;
        tcflag_t frame;
        std::optional<double> carries;
    } cases[] = {
        {B9600, CS8, 960.0},                          // 8N1: ten bits
        {B115200, CS8, 11520.0},                      //
        {B4800, CS8 | CSTOPB, 4800.0 / 11},           // 8N2
        {B9600, CS7 | PARENB, 960.0},                 // 7E1
        {B9600, CS7 | PARENB | CSTOPB, 9600.0 / 11},  // 7E2
        {B1200, CS5, 1200.0 / 7},                     //
        {B460800, CS8, 46080.0},                      // beyond the rates Sondrel sets
        {B0, CS8, std::nullopt},                      // hung up: no rate
    };
    for (const auto& c : cases) {
        termios settings{};
        settings.c_cflag = c.frame;
        ASSERT_EQ(::cfsetospeed(&settings, c.speed), 0);
        EXPECT_EQ(CharactersPerSecond(settings), c.carries) << c.speed << " " << c.frame;
    }
    EXPECT_EQ(SpeedBaud(B57600), 57600);
    EXPECT_EQ(SpeedBaud(static_cast<speed_t>(0177777)), std::nullopt);
}

TEST(LineSpeed, PseudoTerminalsHaveNoCapacity) {
    int master = -1;
    int slave = -1;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
    const UniqueFd masterFd(master);
    const UniqueFd slaveFd(slave);
    // Set up as Sondrel sets up a serial line: the rate is there, the wire is not.
    const auto line = SerialLine::Open(::ttyname(slave), 9600);
    ASSERT_TRUE(line) << line.Fault().reason;
    for (const int fd : {master, slave, line.Value().Descriptor()}) {
        EXPECT_EQ(::isatty(fd), 1);
        EXPECT_FALSE(IsSerialLine(fd)) << fd;
        EXPECT_EQ(SerialLineCapacity(fd), std::nullopt) << fd;
    }
}

TEST(LineSpeed, SocatsLinkIsNoSerialLine) {
    test::TempDir directory;
    test::SocatPair pair(directory.Path());
    pair.Start();
    const auto line = SerialLine::Open(pair.ProgramEnd().string(), 115200);
    ASSERT_TRUE(line) << line.Fault().reason;
    EXPECT_FALSE(IsSerialLine(line.Value().Descriptor()));
    EXPECT_EQ(SerialLineCapacity(line.Value().Descriptor()), std::nullopt);
}

TEST(LineSpeed, APipeIsNoLine) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const UniqueFd read(ends[0]);
    const UniqueFd write(ends[1]);
    EXPECT_FALSE(IsSerialLine(write.Get()));
    EXPECT_EQ(SerialLineCapacity(write.Get()), std::nullopt);
}

// A real serial port where the machine has one that can be opened (a UART needs no cable to
// answer its settings); skipped elsewhere, as an unprivileged build has no such device.
TEST(LineSpeed, ARealSerialPortCarriesItsRate) {
    const auto line = SerialLine::Open("/dev/ttyS0", 19200);
    if (!line) GTEST_SKIP() << "no serial port to open: " << line.Fault().reason;
    EXPECT_TRUE(IsSerialLine(line.Value().Descriptor()));
    EXPECT_EQ(SerialLineCapacity(line.Value().Descriptor()), 1920.0);
}

}  // namespace
}  // namespace sondrel
