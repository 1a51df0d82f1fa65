// What --from names: a serial device by its path, "udp://[HOST]:PORT" (the port to receive
// datagrams on; no host: every local address) or "tcp://HOST:PORT" (a server to connect to).
#pragma once

#include <string>
#include <string_view>

#include "platform/net_address.h"
#include "platform/outcome.h"

namespace sondrel::recorder {

struct SourceAddress {
    enum class Kind { kSerial, kUdp, kTcp };
    Kind kind = Kind::kSerial;
    std::string device;  // kSerial
    NetAddress net;      // kUdp, kTcp

    // The address written back, as messages name the source.
    std::string Text() const;
};

// Failure reasons name the text and the fault ("unknown scheme 'http://' in ...").
Outcome<SourceAddress> ParseSourceAddress(std::string_view text);

}  // namespace sondrel::recorder
