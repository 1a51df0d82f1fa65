/*
 * Checks how address text becomes something a socket can use: a scheme is split off, host and port
 * are parsed, and the result is written back as text or resolved. The parser, the splitter and the
 * literals for the resolver are driven by tables, one case per row. Refusals are compared word for
 * word, so a reworded message has to be changed here too. The resolver is asked only for numeric
 * literals, localhost and the empty host. The tests share no state and can run in any order.
 */
#include "platform/net_address.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>

namespace sondrel {
namespace {

// Brackets are dropped from the stored host while a zone stays in it: "[fe80::1%eth0]:80" gives
// host "fe80::1%eth0" and port 80. Leading zeros do not make the port octal or wrong, so "0080" is
// 80.
TEST(ParseNetAddress, Forms) {
    const struct {
        const char* text;
        // Decides whether an empty host is accepted: ":10110" parses under kMayBeEmpty, while
        // ":80" under kRequired is refused in the next test.
        HostPart hostPart;
        NetAddress parsed;
    } cases[] = {
        {"127.0.0.1:10110", HostPart::kRequired, {"127.0.0.1", 10110}},
        {"gps.example.org:1", HostPart::kRequired, {"gps.example.org", 1}},
        {"my_host-2:65535", HostPart::kRequired, {"my_host-2", 65535}},
        {"[::1]:2000", HostPart::kRequired, {"::1", 2000}},
        {"[fe80::1%eth0]:80", HostPart::kRequired, {"fe80::1%eth0", 80}},
        {"[127.0.0.1]:80", HostPart::kRequired, {"127.0.0.1", 80}},
        {"host:0080", HostPart::kRequired, {"host", 80}},
        {":10110", HostPart::kMayBeEmpty, {"", 10110}},
        {"[]:10110", HostPart::kMayBeEmpty, {"", 10110}},
        {"0.0.0.0:10110", HostPart::kMayBeEmpty, {"0.0.0.0", 10110}},
        {"[::]:10110", HostPart::kMayBeEmpty, {"::", 10110}},
    };
    for (const auto& c : cases) {
        auto parsed = ParseNetAddress(c.text, c.hostPart);
        // An ASSERT, since the value read next has a meaning only after a successful parse. The
        // streamed fault is evaluated only when the assertion fails.
        ASSERT_TRUE(parsed) << c.text << ": " << parsed.Fault().reason;
        EXPECT_EQ(parsed.Value(), c.parsed) << c.text;
    }
}

// A port is judged first by its characters, then by its range: "+80" is no decimal number, but 23
// nines are digits throughout and so are reported as out of range, although they fit no built-in
// integer. "::1:80" is refused because without brackets nothing tells which colon begins the port.
TEST(ParseNetAddress, RefusalsNameTheFault) {
    const struct {
        const char* text;
        HostPart hostPart;
        const char* reason;
    } cases[] = {
        {"", HostPart::kRequired, "the address is empty"},
        {"nohost", HostPart::kRequired, "missing port in 'nohost'"},
        {"host:", HostPart::kRequired, "missing port in 'host:'"},
        {"host:70000", HostPart::kRequired, "port 70000 is outside 1-65535"},
        {"host:0", HostPart::kRequired, "port 0 is outside 1-65535"},
        {"host:99999999999999999999999", HostPart::kRequired,
         "port 99999999999999999999999 is outside 1-65535"},
        {"host:80a", HostPart::kRequired, "port '80a' is not a decimal number"},
        {"host:+80", HostPart::kRequired, "port '+80' is not a decimal number"},
        {"host:-1", HostPart::kRequired, "port '-1' is not a decimal number"},
        {"host:0x50", HostPart::kRequired, "port '0x50' is not a decimal number"},
        {"host: 80", HostPart::kRequired, "port ' 80' is not a decimal number"},
        {":80", HostPart::kRequired, "missing host in ':80'"},
        {"[]:80", HostPart::kRequired, "missing host in '[]:80'"},
        {"::1:80", HostPart::kRequired,
         "an IPv6 address needs brackets, as in '[::1]:10110', not '::1:80'"},
        {"[::1:80", HostPart::kRequired, "missing ']' in '[::1:80'"},
        {"[::1]", HostPart::kRequired, "missing port in '[::1]'"},
        {"[::1]80", HostPart::kRequired, "expected ':' after ']' in '[::1]80'"},
        {"[::1]:", HostPart::kRequired, "missing port in '[::1]:'"},
        {"a b:80", HostPart::kRequired,
         "host 'a b' in 'a b:80' holds a character no host name has"},
        {"user@host:80", HostPart::kRequired,
         "host 'user@host' in 'user@host:80' holds a character no host name has"},
        {"host/x:80", HostPart::kRequired,
         "host 'host/x' in 'host/x:80' holds a character no host name has"},
        {"[::1 ]:80", HostPart::kRequired,
         "host '::1 ' in '[::1 ]:80' holds a character no address has"},
        {":", HostPart::kMayBeEmpty, "missing port in ':'"},
        {":65536", HostPart::kMayBeEmpty, "port 65536 is outside 1-65535"},
        // A zone only after an IPv6 address, since the address is written back without brackets
        // otherwise.
        {"[host%eth0]:10110", HostPart::kRequired,
         "a zone ('%' and an interface) follows only an IPv6 address, not 'host' in "
         "'[host%eth0]:10110'"},
        {"[127.0.0.1%eth0]:1", HostPart::kRequired,
         "a zone ('%' and an interface) follows only an IPv6 address, not '127.0.0.1' in "
         "'[127.0.0.1%eth0]:1'"},
        {"[%eth0]:1", HostPart::kMayBeEmpty,
         "a zone ('%' and an interface) follows only an IPv6 address, not '' in '[%eth0]:1'"},
        {"[fe80::1%]:1", HostPart::kRequired, "the zone after '%' is empty in '[fe80::1%]:1'"},
    };
    for (const auto& c : cases) {
        auto parsed = ParseNetAddress(c.text, c.hostPart);
        ASSERT_FALSE(parsed) << c.text;
        EXPECT_EQ(parsed.Fault().reason, c.reason) << c.text;
        // The text itself is at fault, not a system call, so no errno goes with the reason.
        EXPECT_EQ(parsed.Fault().code, 0) << c.text;
    }
}

TEST(SplitScheme, AtTheFirstSeparatorWithTheSchemeAsWritten) {
    const struct {
        std::string_view text;
        bool split;
        std::string_view scheme;
        std::string_view rest;
    } cases[] = {
        {"udp://host:1", true, "udp", "host:1"}, {"TCP-Listen://:1", true, "TCP-Listen", ":1"},
        {"a://b://c", true, "a", "b://c"},       {"://x", true, "", "x"},
        {"/dev/ttyS0", false, "", ""},           {"udp:/host:1", false, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text));
        const auto split = SplitScheme(c.text);
        ASSERT_EQ(split.has_value(), c.split);
        // A row that expects no split has no parts to compare, and there is nothing to read
        // through an empty result.
        if (!split) continue;
        EXPECT_EQ(split->scheme, c.scheme);
        EXPECT_EQ(split->rest, c.rest);
    }
}

// SplitScheme leaves the letters as written, so ignoring case is left to this comparison. The
// lengths must agree as well: a mere prefix or a trailing blank is a different scheme.
TEST(SchemeIs, LettersIgnoreCaseAndNothingElseDoes) {
    EXPECT_TRUE(SchemeIs("UDP", "udp"));
    EXPECT_TRUE(SchemeIs("Tcp-Listen", "tcp-listen"));
    EXPECT_FALSE(SchemeIs("tcp", "tcp-listen"));
    EXPECT_FALSE(SchemeIs("udp ", "udp"));
}

// An IPv6 host holds colons itself, so it needs the brackets to keep its port apart. The empty
// host becomes ":80", which ParseNetAddress takes back only under kMayBeEmpty.
TEST(FormatNetAddress, BracketsOnlyAroundIpv6) {
    EXPECT_EQ(FormatNetAddress({"127.0.0.1", 10110}), "127.0.0.1:10110");
    EXPECT_EQ(FormatNetAddress({"::1", 80}), "[::1]:80");
    EXPECT_EQ(FormatNetAddress({"", 80}), ":80");
}

TEST(ResolveNetAddress, LiteralsNamesAndEveryAddress) {
    const struct {
        NetAddress address;
        Purpose purpose;
        const char* first;
    } cases[] = {
        {{"127.0.0.1", 10110}, Purpose::kConnect, "127.0.0.1:10110"},
        {{"::1", 2000}, Purpose::kConnect, "[::1]:2000"},
        {{"127.255.255.255", 9}, Purpose::kConnect, "127.255.255.255:9"},
    };
    for (const auto& c : cases) {
        auto resolved = ResolveNetAddress(c.address, SOCK_DGRAM, c.purpose);
        ASSERT_TRUE(resolved) << resolved.Fault().reason;
        // A numeric literal stands for one address. The assertion also guards front(), which is
        // undefined on an empty list.
        ASSERT_EQ(resolved.Value().size(), 1u);
        EXPECT_EQ(resolved.Value().front().Text(), c.first);
    }

    // Names are allowed; "localhost" comes from the hosts file, never from a name server.
    auto named = ResolveNetAddress({"localhost", 80}, SOCK_STREAM, Purpose::kConnect);
    ASSERT_TRUE(named) << named.Fault().reason;
    // Whether localhost has an IPv4 address, an IPv6 address or both depends on the machine, so
    // each result is checked and the count is left open.
    for (const auto& each : named.Value()) {
        EXPECT_TRUE(each.Text() == "127.0.0.1:80" || each.Text() == "[::1]:80") << each.Text();
    }

    // Every local address, for listening: only wildcard addresses.
    auto every = ResolveNetAddress({"", 10110}, SOCK_STREAM, Purpose::kListen);
    ASSERT_TRUE(every) << every.Fault().reason;
    // The families on offer differ between machines too, so either wildcard is accepted and
    // neither is demanded.
    for (const auto& each : every.Value()) {
        EXPECT_TRUE(each.Text() == "0.0.0.0:10110" || each.Text() == "[::]:10110") << each.Text();
    }

    // The same empty host with the other purpose: a listener can take all local addresses, but a
    // connection needs one peer, so this is refused rather than resolved.
    auto nowhere = ResolveNetAddress({"", 10110}, SOCK_STREAM, Purpose::kConnect);
    ASSERT_FALSE(nowhere);
    EXPECT_EQ(nowhere.Fault().reason, "no host to connect to in ':10110'");
}

}  // namespace
}  // namespace sondrel
