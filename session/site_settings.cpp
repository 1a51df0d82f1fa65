#include "session/site_settings.h"

#include <charconv>

#include "platform/text.h"

namespace sondrel {

SiteSettings ReadSiteSettings(const SettingLookup& lookup, unsigned userId) {
    SiteSettings settings;
    settings.dataRoot = lookup("ZYLSHIP");
    settings.executableDirectory = lookup("ZYLExe");
    for (int port = 1; port <= kHighestPort; ++port) {
        auto device = lookup("SONDREL_COM" + std::to_string(port));
        if (device && !device->empty()) settings.portDevices.emplace(port, std::move(*device));
    }
    settings.unattended = lookup("SONDREL_UNATTENDED") == "1";

    if (auto path = lookup("SONDREL_LOCK"); path && !path->empty()) {
        settings.lockFile = std::move(*path);
    } else if (auto dir = lookup("XDG_RUNTIME_DIR"); dir && !dir->empty()) {
        settings.lockFile = *dir + (dir->back() == '/' ? "" : "/") + "Sondrel.lock";
    } else {
        settings.lockFile = "/tmp/Sondrel-" + std::to_string(userId) + ".lock";
    }
    return settings;
}

std::optional<int> PortNumber(std::string_view portName) {
    if (portName.size() < 4 || !text::StartsWithNoCase(portName, "COM")) return std::nullopt;
    const std::string_view digits = portName.substr(3);
    if (digits.size() > 9 || digits.front() == '0') return std::nullopt;
    int number = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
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
