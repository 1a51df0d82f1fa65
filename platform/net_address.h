// Network addresses as a port's value writes them, and their resolution into socket addresses.
//
// Forms: "HOST:PORT", "[IPV6]:PORT"; where listening, the host may be left out (":PORT" or
// "[]:PORT") to mean every local address. An IPv6 literal must be in brackets (its own colons
// would otherwise be taken for the port's). The port is decimal digits only, 1-65535. A host is
// letters, digits, '.', '-' and '_' (and, in brackets, ':' and a '%' zone, the zone only after
// an IPv6 address: "[fe80::1%eth0]:10110"); anything else is refused before a resolver sees it.
//
// Parsing does no I/O. Resolution calls getaddrinfo, so a host name may take as long as the
// system's resolver takes: resolve on a thread that may wait.
#pragma once

#include <sys/socket.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/outcome.h"

namespace sondrel {

struct NetAddress {
    std::string host;  // without brackets; empty: every local address (listening only)
    std::uint16_t port = 0;

    bool operator==(const NetAddress&) const = default;
};

enum class HostPart { kRequired, kMayBeEmpty };

// "scheme://rest" split at its first "://"; nothing when the text has none. Every program that
// takes an address names the scheme the same way: letters compared ignoring case, so UDP://
// is udp://.
struct SchemeAndRest {
    std::string_view scheme;  // as written, without "://"
    std::string_view rest;
};
inline constexpr std::string_view kSchemeSeparator = "://";
std::optional<SchemeAndRest> SplitScheme(std::string_view text);
bool SchemeIs(std::string_view scheme, std::string_view name);

// Failure reasons name the text and the fault, for example "missing port in 'nohost'",
// "port 70000 is outside 1-65535". Failure::code is 0 (the fault is in the text).
Outcome<NetAddress> ParseNetAddress(std::string_view text, HostPart hostPart);

// The address written back: "host:port", "[v6]:port", ":port" for every local address.
std::string FormatNetAddress(const NetAddress& address);

struct SocketAddress {
    sockaddr_storage storage{};
    socklen_t length = 0;

    int Family() const { return storage.ss_family; }
    const sockaddr* Get() const { return reinterpret_cast<const sockaddr*>(&storage); }
    // Numeric form, "127.0.0.1:10110" or "[::1]:10110".
    std::string Text() const;
};

enum class Purpose { kConnect, kListen };

// Every socket address `address` stands for, for sockets of `socketType` (SOCK_STREAM,
// SOCK_DGRAM), in the resolver's order of preference. Fails with the resolver's reason, naming
// the host, when there is none.
// True for an IPv4 or IPv6 multicast group.
bool IsMulticast(const SocketAddress& address);

Outcome<std::vector<SocketAddress>> ResolveNetAddress(const NetAddress& address, int socketType,
                                                      Purpose purpose);

}  // namespace sondrel
