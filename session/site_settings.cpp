/*
 * Collects the settings through one look-up function and resolves port names to devices.
 * ReadSiteSettings fills the port map that PortDevice later consults, and both rely on PortNumber
 * to decide what counts as a port name.
 */
#include "session/site_settings.h"

#include <charconv>

#include "platform/text.h"

namespace sondrel {

namespace {
constexpr std::string_view kPortSettingPrefix = "SONDREL_";
}  // namespace

SiteSettings ReadSiteSettings(const SettingLookup& lookup, unsigned userId,
                              const std::vector<std::string>& names) {
    SiteSettings settings;
    settings.dataRoot = lookup("ZYLSHIP");
    settings.executableDirectory = lookup("ZYLExe");
    const auto readPort = [&](int port) {
        auto device = lookup("SONDREL_COM" + std::to_string(port));
        // An empty setting counts as unset, so PortDevice falls back to the /dev/ttyS name.
        if (device && !device->empty()) settings.portDevices.emplace(port, std::move(*device));
    };
    for (int port = 1; port <= kHighestPort; ++port) readPort(port);
    // A port beyond the list is typed or given on a command line; its setting is read when the
    // environment has one, through the same look-up, so its case rules hold.
    for (const std::string& name : names) {
        if (!text::StartsWithNoCase(name, kPortSettingPrefix)) continue;
        // "SONDREL_COM61" leaves "COM61" and gives 61; "SONDREL_LOCK" leaves "LOCK", which is no
        // port.
        const auto port = PortNumber(std::string_view(name).substr(kPortSettingPrefix.size()));
        if (port && *port > kHighestPort && !settings.portDevices.contains(*port)) readPort(*port);
    }
    settings.unattended = lookup("SONDREL_UNATTENDED") == "1";

    if (auto path = lookup("SONDREL_LOCK"); path && !path->empty()) {
        settings.lockFile = std::move(*path);
    } else if (auto dir = lookup("XDG_RUNTIME_DIR"); dir && !dir->empty()) {
        // The slash is added only where the directory lacks one; the test for an empty value above
        // keeps back() valid.
        settings.lockFile = *dir + (dir->back() == '/' ? "" : "/") + "Sondrel.lock";
    } else {
        settings.lockFile = "/tmp/Sondrel-" + std::to_string(userId) + ".lock";
    }
    return settings;
}

std::optional<int> PortNumber(std::string_view portName) {
    // At least four characters means one follows "COM", so digits.front() below has something to
    // read.
    if (portName.size() < 4 || !text::StartsWithNoCase(portName, "COM")) return std::nullopt;
    const std::string_view digits = portName.substr(3);
    // Nine digits reach at most 999999999, which fits a 32-bit int.
    if (digits.size() > 9 || digits.front() == '0') return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
    // from_chars stops at the first character it cannot use, so "COM3x" is caught by the end test;
    // it also accepts a minus sign, so "COM-3" is caught by the sign test.
    if (error != std::errc() || end != digits.data() + digits.size() || number <= 0) {
        return std::nullopt;
    }
    return number;
}

std::string PortDevice(const SiteSettings& settings, std::string_view portName) {
    const auto number = PortNumber(portName);
    if (!number) return {};
    if (const auto mapped = settings.portDevices.find(*number);
        mapped != settings.portDevices.end()) {
        return mapped->second;
    }
    return "/dev/ttyS" + std::to_string(*number - 1);
}

}  // namespace sondrel
