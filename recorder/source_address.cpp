/*
 * Turns the text of an address into a SourceAddress and back. Text that SplitScheme can split is
 * matched against the known schemes, and anything else has to be an absolute device path.
 */
#include "recorder/source_address.h"

#include <tuple>

namespace sondrel::recorder {
namespace {

constexpr std::string_view kUdpScheme = "udp";
constexpr std::string_view kTcpScheme = "tcp";
constexpr std::string_view kForms = "a device path, udp://[HOST]:PORT or tcp://HOST:PORT";

// Code 0 because no system call failed: the text itself is at fault.
Failure Refused(std::string reason) {
    return Failure{0, std::move(reason)};
}

}  // namespace

std::string SourceAddress::Text() const {
    switch (kind) {
        case Kind::kUdp:
            return std::string(kUdpScheme) + std::string(kSchemeSeparator) + FormatNetAddress(net);
        case Kind::kTcp:
            return std::string(kTcpScheme) + std::string(kSchemeSeparator) + FormatNetAddress(net);
        case Kind::kSerial:
            break;
    }
    return device;
}

Outcome<SourceAddress> ParseSourceAddress(std::string_view text) {
    if (text.empty()) return Refused("the address is empty (" + std::string(kForms) + ")");
    if (const auto split = SplitScheme(text)) {
        for (const auto& [scheme, kind, host] :
             {std::tuple{kUdpScheme, SourceAddress::Kind::kUdp, HostPart::kMayBeEmpty},
              std::tuple{kTcpScheme, SourceAddress::Kind::kTcp, HostPart::kRequired}}) {
            if (!SchemeIs(split->scheme, scheme)) continue;
            auto net = ParseNetAddress(split->rest, host);
            if (!net) return net.Fault();
            SourceAddress address;
            address.kind = kind;
            address.net = std::move(net).Value();
            return address;
        }
        return Refused("unknown scheme '" + std::string(split->scheme) +
                       std::string(kSchemeSeparator) + "' (" + std::string(kForms) + ")");
    }
    // "ttyUSB0" is refused here, while "/dev/ttyUSB0" passes and keeps the default kind, kSerial.
    if (text.front() != '/') {
        return Refused("not " + std::string(kForms));
    }
    SourceAddress address;
    address.device = std::string(text);
    return address;
}

}  // namespace sondrel::recorder
