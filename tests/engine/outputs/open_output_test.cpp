/*
 * Turns port values into outputs through OpenOutput and checks which ones open, what they say of
 * themselves and what reason a refusal gives. The cases use a pseudo-terminal and an unused IPv4
 * loopback port, with a LineEventLog to take the line events. The result of an open owns its
 * output, so how long that variable lives decides how long the device or port stays taken.
 */
#include "engine/outputs/open_output.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/outputs/line_event_log.h"
#include "tests/support/loopback.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/threads_cannot_start.h"

namespace sondrel {
namespace {

const test::Loopback& kIpv4 = test::kLoopbacks[0];

TEST(OpenOutput, OpensEachKind) {
    test::LineEventLog events;
    test::PseudoTerminal pty;
    // One port serves the three network rows in turn, as each output is closed before the next
    // opens. The tcp row finds no server there and must open all the same.
    const std::string port = std::to_string(test::UnusedPort(kIpv4));
    const struct {
        std::string value;
        std::string where;
        std::optional<double> capacity;
    } cases[] = {
        {pty.SlavePath(), pty.SlavePath(), std::nullopt},  // a pseudo-terminal has no wire
        {"udp://127.0.0.1:" + port, "udp://127.0.0.1:" + port, std::nullopt},
        {"tcp-listen://127.0.0.1:" + port, "tcp-listen://127.0.0.1:" + port, std::nullopt},
        {"TCP://127.0.0.1:" + port, "tcp://127.0.0.1:" + port, std::nullopt},
    };
    for (const auto& c : cases) {
        auto opened = OpenOutput(c.value, events);
        ASSERT_TRUE(opened) << c.value << ": " << opened.Fault().reason;
        EXPECT_EQ(opened.Value()->Where(), c.where);
        EXPECT_EQ(opened.Value()->CapacityBytesPerSecond(), c.capacity) << c.value;
        opened.Value()->Close();
    }
}

// Every value that must fail Start, with the reason that goes with the port message.
TEST(OpenOutput, RefusedValuesNameTheFault) {
    test::LineEventLog events;
    test::PseudoTerminal pty;
    // Held to the end of the test, like the listener below: the last two rows ask for this device
    // and port again and must find them taken.
    auto device = OpenOutput(pty.SlavePath(), events);
    ASSERT_TRUE(device) << device.Fault().reason;
    const std::string port = std::to_string(test::UnusedPort(kIpv4));
    auto listening = OpenOutput("tcp-listen://127.0.0.1:" + port, events);
    ASSERT_TRUE(listening) << listening.Fault().reason;

    const struct {
        // A std::string because one row has a zero byte inside: its length of 11 counts /dev/tty
        // (8), the zero (1) and S0 (2), where a plain literal would end after 8.
        std::string value;
        std::string reason;
    } cases[] = {
        {"", "the port's value is empty"},
        {std::string("/dev/tty\0S0", 11), "the port's value holds a zero byte"},
        {"COM1",
         "'COM1' is neither a device path (starting with '/') nor an address such as "
         "udp://HOST:PORT, tcp://HOST:PORT or tcp-listen://[HOST]:PORT"},
        {"udp://nohost", "missing port in 'nohost'"},
        {"udp://127.0.0.1:70000", "port 70000 is outside 1-65535"},
        {"tcp://127.0.0.1:0", "port 0 is outside 1-65535"},
        {"tcp://127.0.0.1:http", "port 'http' is not a decimal number"},
        {"tcp://:10110", "missing host in ':10110'"},
        {"udp://::1:10110", "an IPv6 address needs brackets, as in '[::1]:10110', not '::1:10110'"},
        {"tcp://[::1:10110", "missing ']' in '[::1:10110'"},
        {"http://127.0.0.1:80",
         "unknown scheme 'http' in 'http://127.0.0.1:80' (udp, tcp or tcp-listen)"},
        {"://127.0.0.1:80", "unknown scheme '' in '://127.0.0.1:80' (udp, tcp or tcp-listen)"},
        {"udp://host name:1",
         "host 'host name' in 'host name:1' holds a character no host name has"},
        {"tcp://user@127.0.0.1:1",
         "host 'user@127.0.0.1' in 'user@127.0.0.1:1' holds a character no host name has"},
        {"/nonexistent/ttyX", "cannot open /nonexistent/ttyX: No such file or directory"},
        {"/dev/null", "/dev/null is not a terminal"},
        {pty.SlavePath(), pty.SlavePath() + " is already in use"},
        {"tcp-listen://127.0.0.1:" + port,
         "cannot listen on 127.0.0.1:" + port + ": Address already in use"},
    };
    for (const auto& c : cases) {
        auto opened = OpenOutput(c.value, events);
        ASSERT_FALSE(opened) << c.value;
        EXPECT_EQ(opened.Fault().reason, c.reason) << c.value;
    }
    // A refusal is told through the result alone, never as a lost line.
    EXPECT_EQ(events.Count(), 0u);
}

// A kind whose background thread cannot start fails its open with a reason, and holds nothing
// afterwards: the device and the port open again once threads can start.
TEST(OpenOutput, AThreadThatCannotStartFailsTheOpenAndHoldsNothing) {
    test::LineEventLog events;
    test::PseudoTerminal pty;
    const std::string port = std::to_string(test::UnusedPort(kIpv4));
    const std::string values[] = {pty.SlavePath(), "tcp-listen://127.0.0.1:" + port,
                                  "tcp://127.0.0.1:" + port};
    {
        // Lives for the inner block only, so the second loop runs when threads can start again.
        test::ThreadsCannotStart noThreads;
        for (const auto& value : values) {
            auto opened = OpenOutput(value, events);
            ASSERT_FALSE(opened) << value;
            EXPECT_TRUE(opened.Fault().reason.starts_with("cannot start the "))
                << opened.Fault().reason;
        }
    }
    // A lock or a bound port left over from the failed opens would show here as a refusal.
    for (const auto& value : values) {
        auto opened = OpenOutput(value, events);
        EXPECT_TRUE(opened) << value << ": " << opened.Fault().reason;
    }
}

}  // namespace
}  // namespace sondrel
