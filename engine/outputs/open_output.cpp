/*
 * Turns an address, or the text of one, into an open output by handing it to the Open of the class
 * for its kind. The text form parses first and then calls the address form, so the class is chosen
 * in one place, and a parsing fault is returned before anything is opened.
 */
#include "engine/outputs/open_output.h"

#include "engine/outputs/serial_output.h"
#include "engine/outputs/tcp_client_output.h"
#include "engine/outputs/tcp_server_output.h"
#include "engine/outputs/udp_output.h"

namespace sondrel {

Outcome<std::unique_ptr<Output>> OpenOutput(const OutputAddress& address, LineEvents& events) {
    switch (address.kind) {
        case OutputAddress::Kind::kDevice:
            return SerialOutput::Open(address.device, events);
        case OutputAddress::Kind::kUdp:
            return UdpOutput::Open(address.net, events);
        case OutputAddress::Kind::kTcpClient:
            return TcpClientOutput::Open(address.net, events);
        case OutputAddress::Kind::kTcpListen:
            return TcpServerOutput::Open(address.net, events);
    }
    // All four kinds return above, so only a value outside the enumeration gets here.
    return Failure{0, "unknown kind of output"};
}

Outcome<std::unique_ptr<Output>> OpenOutput(std::string_view value, LineEvents& events) {
    auto address = ParseOutputAddress(value);
    if (!address) return address.Fault();
    return OpenOutput(address.Value(), events);
}

}  // namespace sondrel
