// A port's value, read as the output it leads to.
//
//   /dev/ttyUSB0                 a serial device (any value without "://" that starts with '/')
//   udp://HOST:PORT              one datagram per record; HOST may be broadcast or multicast
//   tcp://HOST:PORT              Sondrel connects and sends the stream
//   tcp-listen://[HOST]:PORT     Sondrel listens; HOST left out (":PORT", "[]:PORT") = every
//                                local address
//
// Schemes are matched ignoring case. HOST:PORT follows platform/net_address.h (IPv6 literals in
// brackets, port 1-65535). Parsing does no I/O.
#pragma once

#include <string>
#include <string_view>

#include "platform/net_address.h"
#include "platform/outcome.h"

namespace sondrel {

struct OutputAddress {
    enum class Kind { kDevice, kUdp, kTcpClient, kTcpListen };

    Kind kind = Kind::kDevice;
    std::string device;  // kDevice only
    NetAddress net;      // the network kinds only

    // The value written back in its usual form ("udp://[::1]:10110", "/dev/ttyS0").
    std::string Text() const;
};

// Reasons name the value and the fault: "unknown scheme 'http' in 'http://x:1' (udp, tcp or
// tcp-listen)", "missing port in 'nohost'", "port 70000 is outside 1-65535".
Outcome<OutputAddress> ParseOutputAddress(std::string_view value);

}  // namespace sondrel
