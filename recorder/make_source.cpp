/*
 * Chooses the concrete source by the address's kind: network kinds are built from its net part, a
 * serial one from its device and the baud.
 */
#include "recorder/make_source.h"

#include "recorder/serial_source.h"
#include "recorder/tcp_client_source.h"
#include "recorder/udp_source.h"

namespace sondrel::recorder {

std::unique_ptr<Source> MakeSource(const SourceAddress& address, int baud) {
    switch (address.kind) {
        case SourceAddress::Kind::kUdp:
            return std::make_unique<UdpSource>(address.net);
        case SourceAddress::Kind::kTcp:
            return std::make_unique<TcpClientSource>(address.net);
        case SourceAddress::Kind::kSerial:
            // Leaves the switch for the return below, so every path yields a source.
            break;
    }
    return std::make_unique<SerialSource>(address.device, baud);
}

}  // namespace sondrel::recorder
