/*
 * Checks ParseSourceAddress with tables of texts: accepted addresses must give the right kind and
 * written form, refused ones the exact reason a user would read.
 */
#include "recorder/source_address.h"

#include <gtest/gtest.h>

namespace sondrel::recorder {
namespace {

TEST(ParseSourceAddress, FormsWithTheSchemeInAnyCase) {
    using Kind = SourceAddress::Kind;
    const struct {
        std::string_view text;
        Kind kind;
        std::string written;
    } cases[] = {
        {"/dev/ttyUSB0", Kind::kSerial, "/dev/ttyUSB0"},
        {"udp://:4001", Kind::kUdp, "udp://:4001"},
        {"UDP://127.0.0.1:4001", Kind::kUdp, "udp://127.0.0.1:4001"},
        {"tcp://instrument:4001", Kind::kTcp, "tcp://instrument:4001"},
        {"Tcp://[::1]:4001", Kind::kTcp, "tcp://[::1]:4001"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto parsed = ParseSourceAddress(c.text);
        ASSERT_TRUE(parsed) << parsed.Fault().reason;
        EXPECT_EQ(parsed.Value().kind, c.kind);
        EXPECT_EQ(parsed.Value().Text(), c.written);
    }
}

TEST(ParseSourceAddress, RefusalsNameTheFault) {
    const struct {
        std::string_view text;
        // Compared in full. "ttyUSB0" has neither a scheme nor a leading slash, so it is refused
        // without being called an unknown scheme.
        std::string reason;
    } cases[] = {
        {"", "the address is empty (a device path, udp://[HOST]:PORT or tcp://HOST:PORT)"},
        {"http://host:80",
         "unknown scheme 'http://' (a device path, udp://[HOST]:PORT or tcp://HOST:PORT)"},
        {"ttyUSB0", "not a device path, udp://[HOST]:PORT or tcp://HOST:PORT"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto parsed = ParseSourceAddress(c.text);
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.Fault().reason, c.reason);
    }
    EXPECT_FALSE(ParseSourceAddress("tcp://:4001"));  // a server to connect to needs its host
}

}  // namespace
}  // namespace sondrel::recorder
