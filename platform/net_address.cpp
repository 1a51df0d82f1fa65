/*
 * Reads address text into a host and a port, writes it back, and resolves it into socket
 * addresses. ParseNetAddress cuts the text into a host and a rest that begins with ':', checks the
 * host's characters, and leaves the number to ParsePort. ResolveNetAddress takes the parsed form
 * to getaddrinfo and copies the results out of the resolver's list, so the caller owns plain
 * values. Faults come back as a Failure: code 0 for bad text, an errno value for resolution.
 */
#include "platform/net_address.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "platform/text.h"

namespace sondrel {

namespace {

Failure Refused(std::string reason) {
    return Failure{0, std::move(reason)};
}

using text::Quoted;

bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

bool IsBracketedCharacter(char c) {
    return IsNameCharacter(c) || c == ':' || c == '%';
}

// `whole` serves only the message, so that a missing port is reported with the full address.
// Leading zeros are accepted: "0080" is 80.
Outcome<std::uint16_t> ParsePort(std::string_view digits, std::string_view whole) {
    if (digits.empty()) return Refused("missing port in " + Quoted(whole));
    unsigned long value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') {
            return Refused("port " + Quoted(digits) + " is not a decimal number");
        }
        // Saturate instead of overflowing: any long run of digits is simply out of range.
        if (value <= 65535) value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    // For "99999999" the value stops growing at 99999, the first step above 65535, and is refused
    // here. The loop still looks at the later characters, so "99999x" is reported as not a decimal
    // number.
    if (value < 1 || value > 65535) {
        return Refused("port " + std::string(digits) + " is outside 1-65535");
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace

std::optional<SchemeAndRest> SplitScheme(std::string_view text) {
    const auto separator = text.find(kSchemeSeparator);
    if (separator == std::string_view::npos) return std::nullopt;
    return SchemeAndRest{text.substr(0, separator),
                         text.substr(separator + kSchemeSeparator.size())};
}

bool SchemeIs(std::string_view scheme, std::string_view name) {
    return text::EqualsNoCase(scheme, name);
}

Outcome<NetAddress> ParseNetAddress(std::string_view text, HostPart hostPart) {
    if (text.empty()) return Refused("the address is empty");
    std::string_view host;
    std::string_view rest;  // what follows the host: ":PORT" when well formed
    if (text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string_view::npos) return Refused("missing ']' in " + Quoted(text));
        host = text.substr(1, close - 1);
        rest = text.substr(close + 1);
        for (const char c : host) {
            if (!IsBracketedCharacter(c)) {
                return Refused("host " + Quoted(host) + " in " + Quoted(text) +
                               " holds a character no address has");
            }
        }
        // The character check above lets '%' through anywhere in the brackets; this block ties it
        // to an IPv6 address. In "fe80::1%eth0" the part before '%' is copied to a std::string
        // because inet_pton needs a terminated string.
        if (const auto percent = host.find('%'); percent != std::string_view::npos) {
            // A zone names the interface of a link-local IPv6 address; after anything else it
            // would be written back as "host%zone:port", which no reader takes.
            const std::string address(host.substr(0, percent));
            in6_addr unused{};
            if (::inet_pton(AF_INET6, address.c_str(), &unused) != 1) {
                return Refused("a zone ('%' and an interface) follows only an IPv6 address, not " +
                               Quoted(address) + " in " + Quoted(text));
            }
            if (percent + 1 == host.size()) {
                return Refused("the zone after '%' is empty in " + Quoted(text));
            }
        }
        if (rest.empty()) return Refused("missing port in " + Quoted(text));
        if (rest.front() != ':') return Refused("expected ':' after ']' in " + Quoted(text));
    } else {
        // The last colon splits off the port. For "::1:10110" that leaves the host "::1", whose
        // remaining colon shows that the brackets are missing.
        const auto colon = text.rfind(':');
        if (colon == std::string_view::npos) return Refused("missing port in " + Quoted(text));
        host = text.substr(0, colon);
        rest = text.substr(colon);
        if (host.find(':') != std::string_view::npos) {
            return Refused("an IPv6 address needs brackets, as in '[::1]:10110', not " +
                           Quoted(text));
        }
        for (const char c : host) {
            if (!IsNameCharacter(c)) {
                return Refused("host " + Quoted(host) + " in " + Quoted(text) +
                               " holds a character no host name has");
            }
        }
    }
    if (host.empty() && hostPart == HostPart::kRequired) {
        return Refused("missing host in " + Quoted(text));
    }
    // Both branches leave `rest` starting with ':', so substr(1) is in range; for "host:" it is
    // empty and ParsePort reports the missing port.
    auto port = ParsePort(rest.substr(1), text);
    if (!port) return port.Fault();
    return NetAddress{std::string(host), port.Value()};
}

std::string FormatNetAddress(const NetAddress& address) {
    const std::string port = ":" + std::to_string(address.port);
    // Only a colon calls for brackets, so a name parsed from "[localhost]:80" is written back as
    // "localhost:80".
    if (address.host.find(':') != std::string::npos) return "[" + address.host + "]" + port;
    return address.host + port;
}

std::string SocketAddress::Text() const {
    char host[NI_MAXHOST];
    char service[NI_MAXSERV];
    // The numeric flags keep getnameinfo from looking up names, so this does not wait on a
    // resolver.
    if (::getnameinfo(Get(), length, host, sizeof host, service, sizeof service,
                      NI_NUMERICHOST | NI_NUMERICSERV) != 0) {
        return "(address of family " + std::to_string(Family()) + ")";
    }
    if (Family() == AF_INET6) return "[" + std::string(host) + "]:" + service;
    return std::string(host) + ":" + service;
}

Outcome<std::vector<SocketAddress>> ResolveNetAddress(const NetAddress& address, int socketType,
                                                      Purpose purpose) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = socketType;
    // AI_ADDRCONFIG is left out on purpose: it hides loopback literals on a host whose only
    // addresses are loopback ones.
    hints.ai_flags = AI_NUMERICSERV | (purpose == Purpose::kListen ? AI_PASSIVE : 0);
    const std::string service = std::to_string(address.port);
    const char* node = address.host.empty() ? nullptr : address.host.c_str();
    // With a null node and no AI_PASSIVE, getaddrinfo would answer with the loopback address, so
    // an empty host is refused for connecting. For listening, AI_PASSIVE makes the null node mean
    // every local address.
    if (!node && purpose == Purpose::kConnect) {
        return Failure{EDESTADDRREQ,
                       "no host to connect to in " + Quoted(FormatNetAddress(address))};
    }

    addrinfo* found = nullptr;
    const int status = ::getaddrinfo(node, service.c_str(), &hints, &found);
    // The list is freed on every return below; after a failed lookup `found` is still null and
    // unique_ptr skips the deleter.
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> owner(found, &::freeaddrinfo);
    if (status != 0) {
        // Only EAI_SYSTEM leaves its reason in errno, which is saved before the string work below
        // can change it. Other statuses are no errno values, so they become EADDRNOTAVAIL and keep
        // their text from gai_strerror.
        const int code = status == EAI_SYSTEM ? errno : EADDRNOTAVAIL;
        const std::string cause = status == EAI_SYSTEM ? ErrnoText(code) : ::gai_strerror(status);
        return Failure{code, "cannot resolve " + Quoted(address.host) + ": " + cause};
    }
    std::vector<SocketAddress> addresses;
    for (const addrinfo* each = found; each; each = each->ai_next) {
        // Keeps the memcpy below within `storage`.
        if (each->ai_addrlen > sizeof(sockaddr_storage)) continue;
        SocketAddress socketAddress;
        std::memcpy(&socketAddress.storage, each->ai_addr, each->ai_addrlen);
        socketAddress.length = each->ai_addrlen;
        addresses.push_back(socketAddress);
    }
    if (addresses.empty()) {
        return Failure{EADDRNOTAVAIL, "cannot resolve " + Quoted(address.host) + ": no address"};
    }
    return addresses;
}

bool IsMulticast(const SocketAddress& address) {
    if (address.Family() == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address.storage);
        return IN_MULTICAST(ntohl(v4->sin_addr.s_addr));
    }
    if (address.Family() == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address.storage);
        return IN6_IS_ADDR_MULTICAST(&v6->sin6_addr);
    }
    return false;
}

}  // namespace sondrel
