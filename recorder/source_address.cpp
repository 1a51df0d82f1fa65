#include "recorder/source_address.h"

#include <tuple>

namespace sondrel::recorder {
namespace {

constexpr std::string_view kUdpScheme = "udp://";
constexpr std::string_view kTcpScheme = "tcp://";
constexpr std::string_view kForms = "a device path, udp://[HOST]:PORT or tcp://HOST:PORT";

Failure Refused(std::string reason) {
    return Failure{0, std::move(reason)};
}

}  // namespace

std::string SourceAddress::Text() const {
    switch (kind) {
        case Kind::kUdp:
            return std::string(kUdpScheme) + FormatNetAddress(net);
        case Kind::kTcp:
            return std::string(kTcpScheme) + FormatNetAddress(net);
        case Kind::kSerial:
            break;
    }
    return device;
}

Outcome<SourceAddress> ParseSourceAddress(std::string_view text) {
    if (text.empty()) return Refused("the address is empty (" + std::string(kForms) + ")");
    for (const auto& [scheme, kind, host] :
         {std::tuple{kUdpScheme, SourceAddress::Kind::kUdp, HostPart::kMayBeEmpty},
          std::tuple{kTcpScheme, SourceAddress::Kind::kTcp, HostPart::kRequired}}) {
        if (!text.starts_with(scheme)) continue;
        auto net = ParseNetAddress(text.substr(scheme.size()), host);
        if (!net) return net.Fault();
        SourceAddress address;
        address.kind = kind;
        address.net = std::move(net).Value();
        return address;
    }
    if (const auto end = text.find("://"); end != std::string_view::npos) {
        return Refused("unknown scheme '" + std::string(text.substr(0, end + 3)) + "' (" +
                       std::string(kForms) + ")");
    }
    if (text.front() != '/') {
        return Refused("not " + std::string(kForms));
    }
    SourceAddress address;
    address.device = std::string(text);
    return address;
}

}  // namespace sondrel::recorder
