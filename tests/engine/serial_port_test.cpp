#include "engine/serial_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <termios.h>

#include <future>
#include <thread>

#include "tests/support/pseudo_terminal.h"
#include "tests/support/wait_until.h"

namespace sondrel {
namespace {

using namespace std::chrono_literals;
using test::PseudoTerminal;

class SerialPortTest : public ::testing::Test {
  protected:
    PseudoTerminal pty_;
    StopSignal stop_;
};

TEST_F(SerialPortTest, BytesArriveExactly) {
    auto port = SerialPort::Open(pty_.SlavePath());
    ASSERT_NE(port, nullptr);
    std::string payload = "$GPGGA,1\r\nline two\n";
    for (int c = 0; c < 256; ++c) payload.push_back(static_cast<char>(c));
    EXPECT_TRUE(port->Write(payload, stop_));
    EXPECT_TRUE(port->Write("", stop_));  // sends nothing
    EXPECT_TRUE(port->Write("end", stop_));
    // All of it is waiting at once: the first read must still stop at the payload's end.
    EXPECT_EQ(pty_.ReadExactly(payload.size()), payload);
    EXPECT_EQ(pty_.ReadExactly(3), "end");
}

TEST_F(SerialPortTest, OpenSets9600EightNoneOneRawOutputAndKeepsFlowControl) {
    {
        UniqueFd slave(::open(pty_.SlavePath().c_str(), O_RDWR | O_NOCTTY));
        ASSERT_TRUE(slave.Valid());
        termios before{};
        ASSERT_EQ(::tcgetattr(slave.Get(), &before), 0);
        ::cfsetispeed(&before, B38400);
        ::cfsetospeed(&before, B38400);
        before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | CSTOPB | CRTSCTS;
        before.c_iflag |= IXON | IXOFF;
        before.c_oflag |= OPOST | ONLCR;
        ASSERT_EQ(::tcsetattr(slave.Get(), TCSANOW, &before), 0);
    }
    auto port = SerialPort::Open(pty_.SlavePath());
    ASSERT_NE(port, nullptr);
    termios after{};  // the master reports the slave's settings
    ASSERT_EQ(::tcgetattr(pty_.Master(), &after), 0);
    EXPECT_EQ(::cfgetispeed(&after), static_cast<speed_t>(B9600));
    EXPECT_EQ(::cfgetospeed(&after), static_cast<speed_t>(B9600));
    EXPECT_EQ(after.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(after.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(after.c_oflag & OPOST, 0u);
    EXPECT_NE(after.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(after.c_iflag & (IXON | IXOFF), static_cast<tcflag_t>(IXON | IXOFF));
    EXPECT_NE(after.c_oflag & ONLCR, 0u);  // left as found; OPOST off makes it inert

    ASSERT_TRUE(port->Write("a\nb\n", stop_));
    EXPECT_EQ(pty_.ReadExactly(4), "a\nb\n");
}

TEST_F(SerialPortTest, OpenFailures) {
    auto first = SerialPort::Open(pty_.SlavePath());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SerialPort::Open(pty_.SlavePath()), nullptr);  // exclusive, also within this process
    first->Close();
    auto again = SerialPort::Open(pty_.SlavePath());  // released by Close
    EXPECT_NE(again, nullptr);

    EXPECT_EQ(SerialPort::Open("/nonexistent/ttyX"), nullptr);
    EXPECT_EQ(SerialPort::Open("/dev/null"), nullptr);
    EXPECT_EQ(errno, ENOTTY);
    EXPECT_EQ(SerialPort::Open(""), nullptr);
}

TEST_F(SerialPortTest, WriteAfterCloseFails) {
    auto port = SerialPort::Open(pty_.SlavePath());
    ASSERT_NE(port, nullptr);
    EXPECT_TRUE(port->IsOpen());
    port->Close();
    port->Close();  // idempotent
    EXPECT_FALSE(port->IsOpen());
    EXPECT_FALSE(port->Write("x", stop_));
    EXPECT_FALSE(port->Write("", stop_));
    EXPECT_EQ(pty_.ReadAvailable(), "");
}

TEST_F(SerialPortTest, WriteRefusedOnceStopped) {
    auto port = SerialPort::Open(pty_.SlavePath());
    ASSERT_NE(port, nullptr);
    stop_.Raise();
    EXPECT_FALSE(port->Write("x", stop_));
}

// The master never reads, so the line fills up as it would under flow control; both Stop and
// Close must cut the held-up write short.
TEST_F(SerialPortTest, WriteHeldUpByAFullLineEndsAtStopAndAtClose) {
    const std::string flood(4 << 20, 'F');
    for (const bool byClose : {false, true}) {
        SCOPED_TRACE(byClose ? "close" : "stop");
        StopSignal stop;
        auto port = SerialPort::Open(pty_.SlavePath());
        ASSERT_NE(port, nullptr);
        std::atomic<bool> inside{false};
        auto write = std::async(std::launch::async, [&] {
            inside = true;
            return port->Write(flood, stop);
        });
        ASSERT_TRUE(test::WaitUntil([&] { return inside.load(); }));
        // The line cannot take 4 MiB without a reader: once bytes arrive, the write is under way.
        pollfd arrived{pty_.Master(), POLLIN, 0};
        ASSERT_EQ(::poll(&arrived, 1, 10000), 1);
        if (byClose) {
            port->Close();
        } else {
            stop.Raise();
        }
        ASSERT_EQ(write.wait_for(10s), std::future_status::ready);
        EXPECT_FALSE(write.get());
        port->Close();
        pty_.ReadAvailable();
    }
}

}  // namespace
}  // namespace sondrel
