/*
 * Parses a table of accepted port values and checks the kind, the device path or network address,
 * and the text each one is turned back into.
 */
#include "engine/outputs/output_address.h"

#include <gtest/gtest.h>

namespace sondrel {
namespace {

using Kind = OutputAddress::Kind;

// A row fills either the device or the net part and expects the other to stay empty, so a value
// that leaks into both fails.
TEST(ParseOutputAddress, Forms) {
    const struct {
        const char* value;
        Kind kind;
        const char* device;
        NetAddress net;
        const char* text;
    } cases[] = {
        {"/dev/ttyUSB0", Kind::kDevice, "/dev/ttyUSB0", {}, "/dev/ttyUSB0"},
        {"/tmp/links/a b", Kind::kDevice, "/tmp/links/a b", {}, "/tmp/links/a b"},
        {"udp://127.0.0.1:10110", Kind::kUdp, "", {"127.0.0.1", 10110}, "udp://127.0.0.1:10110"},
        {"udp://[ff02::1]:10110", Kind::kUdp, "", {"ff02::1", 10110}, "udp://[ff02::1]:10110"},
        {"UDP://host:1", Kind::kUdp, "", {"host", 1}, "udp://host:1"},
        {"tcp://gps.local:2947", Kind::kTcpClient, "", {"gps.local", 2947}, "tcp://gps.local:2947"},
        {"tcp://[::1]:10110", Kind::kTcpClient, "", {"::1", 10110}, "tcp://[::1]:10110"},
        {"tcp-listen://:10110", Kind::kTcpListen, "", {"", 10110}, "tcp-listen://:10110"},
        {"tcp-listen://[]:10110", Kind::kTcpListen, "", {"", 10110}, "tcp-listen://:10110"},
        {"Tcp-Listen://[::1]:5", Kind::kTcpListen, "", {"::1", 5}, "tcp-listen://[::1]:5"},
        {"tcp-listen://127.0.0.1:65535",
         Kind::kTcpListen,
         "",
         {"127.0.0.1", 65535},
         "tcp-listen://127.0.0.1:65535"},
    };
    for (const auto& c : cases) {
        auto parsed = ParseOutputAddress(c.value);
        ASSERT_TRUE(parsed) << c.value << ": " << parsed.Fault().reason;
        EXPECT_EQ(parsed.Value().kind, c.kind) << c.value;
        EXPECT_EQ(parsed.Value().device, c.device) << c.value;
        EXPECT_EQ(parsed.Value().net, c.net) << c.value;
        EXPECT_EQ(parsed.Value().Text(), c.text) << c.value;
    }
}

}  // namespace
}  // namespace sondrel
