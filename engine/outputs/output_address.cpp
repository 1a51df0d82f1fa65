/*
 * Converts between a port's text and an OutputAddress. One table of schemes serves both
 * directions, so a network kind is written back with the name it is parsed by; a device path has
 * no scheme and is handled outside the table.
 */
#include "engine/outputs/output_address.h"

#include "platform/text.h"

namespace sondrel {

namespace {

struct Scheme {
    std::string_view name;
    OutputAddress::Kind kind;
    HostPart hostPart;
};

constexpr Scheme kSchemes[] = {
    {"udp", OutputAddress::Kind::kUdp, HostPart::kRequired},
    {"tcp", OutputAddress::Kind::kTcpClient, HostPart::kRequired},
    {"tcp-listen", OutputAddress::Kind::kTcpListen, HostPart::kMayBeEmpty},
};

using text::Quoted;

}  // namespace

std::string OutputAddress::Text() const {
    for (const auto& scheme : kSchemes) {
        if (scheme.kind == kind) {
            return std::string(scheme.name) + std::string(kSchemeSeparator) + FormatNetAddress(net);
        }
    }
    // kDevice has no row in the table, so the loop finds nothing and the path is the text.
    return device;
}

Outcome<OutputAddress> ParseOutputAddress(std::string_view value) {
    if (value.empty()) return Failure{0, "the port's value is empty"};
    // A system call reads a path only up to its first zero byte, so such a value could open
    // something other than what was written.
    if (value.find('\0') != std::string_view::npos) {
        return Failure{0, "the port's value holds a zero byte"};
    }
    const auto split = SplitScheme(value);
    if (!split) {
        // The empty check above makes front() valid here. "/dev/ttyS0" goes on as a device,
        // "ttyS0" fails.
        if (value.front() != '/') {
            return Failure{0, Quoted(value) +
                                  " is neither a device path (starting with '/') nor an address "
                                  "such as udp://HOST:PORT, tcp://HOST:PORT or "
                                  "tcp-listen://[HOST]:PORT"};
        }
        OutputAddress device;
        device.device = std::string(value);
        return device;
    }
    const std::string_view name = split->scheme;
    for (const auto& scheme : kSchemes) {
        if (!SchemeIs(name, scheme.name)) continue;
        auto net = ParseNetAddress(split->rest, scheme.hostPart);
        if (!net) return net.Fault();
        OutputAddress address;
        address.kind = scheme.kind;
        address.net = std::move(net).Value();
        return address;
    }
    return Failure{
        0, "unknown scheme " + Quoted(name) + " in " + Quoted(value) + " (udp, tcp or tcp-listen)"};
}

}  // namespace sondrel
