// The site settings: read once at start-up, after ZYL40.CFG has been loaded into the
// environment, into one value that the session and the dialog are given. Nothing below the
// application reads the environment afterwards.
//
// The data root is one setting under either spelling (ZYLSHIP, ZYLShip). Loading ZYL40.CFG
// replaces every spelling of a name it sets, so a data root the file wrote is the only one left;
// when the environment alone carries both spellings with different values, the upper-case one
// counts.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel {

// The highest port the dialog lists (COM1 .. COM60). Higher ports can be typed or given to
// sondrel-play's --to; their settings are read when the environment holds them.
inline constexpr int kHighestPort = 60;

struct SiteSettings {
    std::optional<std::string> dataRoot;             // ZYLSHIP, ending with "/" by convention
    std::optional<std::string> executableDirectory;  // ZYLExe
    std::map<int, std::string> portDevices;          // n -> SONDREL_COMn, where set and not empty
    bool unattended = false;                         // SONDREL_UNATTENDED=1
    std::string lockFile;                            // the machine-wide write lock's file
};

// Looks a name up in the environment (exact name first, then ignoring case).
using SettingLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Reads every setting through `lookup`. `userId` names the fallback lock file. `names` are the
// environment's names: SONDREL_COMn for n beyond the list is read when one of them spells it
// (ignoring case); those of the list are always looked up.
SiteSettings ReadSiteSettings(const SettingLookup& lookup, unsigned userId,
                              const std::vector<std::string>& names = {});

// The port number of a name such as "COM3" ("com3" too); nothing when the name is not COM<n>
// with n from 1 on, written without leading zeros.
std::optional<int> PortNumber(std::string_view portName);

// What port `portName` leads to: its SONDREL_COMn setting, else /dev/ttyS<n-1>; empty when the
// name is no port.
std::string PortDevice(const SiteSettings& settings, std::string_view portName);

}  // namespace sondrel
