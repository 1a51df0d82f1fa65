#include "session/typed_port.h"

#include <cerrno>

#include "engine/outputs/output_address.h"
#include "platform/net_address.h"
#include "platform/serial_line.h"
#include "platform/text.h"
#include "session/site_settings.h"

namespace sondrel {

namespace {

using text::Quoted;

constexpr std::string_view kForms =
    "type COMn (COM1, COM2, ...), a device path such as /dev/ttyUSB0, or an address such as "
    "udp://HOST:PORT, tcp://HOST:PORT or tcp-listen://[HOST]:PORT";

}  // namespace

Outcome<std::string> ReadTypedPort(std::string_view typed) {
    const std::string_view text = text::Trim(typed);
    if (text.empty()) {
        return Failure{
            0, "the port box is empty: pick a port from the list, or " + std::string(kForms)};
    }
    if (PortNumber(text)) return std::string(text);
    // Only what reads as a path or an address goes to the address parser, so its reasons
    // (a missing port, an unknown scheme) are about what the operator meant to write.
    if (text.front() == '/' || SplitScheme(text)) {
        const auto address = ParseOutputAddress(text);
        if (address && address.Value().kind == OutputAddress::Kind::kDevice) {
            // The check the line's open makes first, made now, so a path that is there but is
            // no terminal (/dev/watchdog) is refused before anything opens it. One that is not
            // there yet is Start's to find out.
            if (auto refused = CheckTerminalPath(std::string(text));
                refused && refused->code != ENOENT) {
                return Failure{0, Quoted(text) + " is not a port: " + refused->reason};
            }
        }
        if (address) return std::string(text);
        return Failure{0, Quoted(text) + " is not a port: " + address.Fault().reason};
    }
    return Failure{0, Quoted(text) + " is not a port: " + std::string(kForms)};
}

std::optional<std::string> SavablePort(std::string_view typed) {
    const auto number = PortNumber(text::Trim(typed));
    if (!number || *number > kHighestPort) return std::nullopt;
    return "COM" + std::to_string(*number);
}

std::string SavedPortRefusalText(std::string_view typed) {
    const std::string_view text = text::Trim(typed);
    if (text.empty())
        return "You must select a serial port from the list.\r\nClick OK to continue.";
    return Quoted(text) +
           " cannot be saved: a batch file keeps a port of the list (COM1 to COM60).\r\nPick one, "
           "and lead it to the line with its SONDREL_COMn setting in ZYL40.CFG.";
}

}  // namespace sondrel
