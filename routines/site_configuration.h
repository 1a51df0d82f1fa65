// The site configuration loader: puts the NAME=VALUE lines of ZYL40.CFG into the process
// environment once at start-up, from where the rest of the program reads its site settings
// (ZYLSHIP, ZYLExe, SONDREL_COMn, ...).
//
// The file is looked for in /etc/sondrel/ (where a Debian package's administrator keeps it),
// then beside the running executable, then at the root of the file system; only the first one
// found is read. Names are stored in upper case. Values keep their case:
// file names here are case-sensitive, and an upper-cased data root would silently point at a
// directory that does not exist.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace sondrel {

inline constexpr char kSiteConfigurationFileName[] = "ZYL40.CFG";

// The longest line the loader takes, line end not counted. A longer line ends the reading.
inline constexpr std::size_t kSiteConfigurationMaxLine = 1023;

struct SiteAssignment {
    std::string name;   // upper case
    std::string value;  // as written

    friend bool operator==(const SiteAssignment&, const SiteAssignment&) = default;
};

// The assignment one line of the file makes (line end already removed), or nothing for a line
// that makes none. Spaces and tabs at both ends of the whole line go first; then ";" cuts off a
// comment wherever it stands, so blanks before a ";" stay. The name is the text before the first
// "=", the value everything after it; a line with an empty name or an empty value makes none.
std::optional<SiteAssignment> ParseSiteConfigurationLine(std::string_view line);

// The places looked in, in the order: systemDirectory, executableDirectory, rootDirectory.
struct SiteConfigurationPlaces {
    std::optional<std::string> executableDirectory;  // none: not known, so not looked in
    std::string rootDirectory = "/";
    std::optional<std::string> systemDirectory = std::nullopt;  // none: not looked in
};

inline constexpr char kSystemConfigurationDirectory[] = "/etc/sondrel/";

// /etc/sondrel/, the running executable's directory, then "/".
SiteConfigurationPlaces DefaultSiteConfigurationPlaces();

// What a missing file is worth: the dialog's classic warning box, or nothing, for a program
// that has its settings already (a service whose unit sets ZYLSHIP).
enum class MissingSiteConfiguration { kWarn, kQuiet };

// Loads ZYL40.CFG from the default places. Returns 1 when a file was found and read to its end
// (or to a line that is too long, silently), 0 when no file was found (warning box unless
// kQuiet) or the
// environment refused an assignment (error box; the lines before it stay applied).
int LoadSiteConfiguration();
int LoadSiteConfiguration(const SiteConfigurationPlaces& places,
                          MissingSiteConfiguration missing = MissingSiteConfiguration::kWarn);

}  // namespace sondrel
