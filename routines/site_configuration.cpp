#include "routines/site_configuration.h"

#include "platform/executable_path.h"
#include "platform/text.h"
#include "routines/environment_variables.h"
#include "routines/message_box_service.h"
#include "routines/message_boxes.h"
#include "routines/text_mode_file.h"

namespace sondrel {
namespace {

// `directory` and the file name with exactly one "/" between them.
std::string PathInDirectory(const std::string& directory) {
    std::string path = directory;
    if (path.empty() || path.back() != '/') path += '/';
    return path + kSiteConfigurationFileName;
}

void ShowRefusedLine(const std::string& path, const std::string& rawLine) {
    ShowMessageBox({"DWK - File Read Error",
                    "There was an error trying to read the ZYL Configuration File " + path +
                        "\nUnable to understand line \"" + rawLine + "\"\nContact ORVA TR61",
                    MessageButtons::Ok, MessageIcon::Stop, false});
}

enum class LineRead { Line, LastLine, TooLong, End };

// Reads the next line without its line end into `line`. Stops taking characters as soon as the
// line is known to be too long, so a file without line ends never fills memory.
LineRead ReadLine(detail::TextModeFile& file, std::string& line) {
    line.clear();
    for (;;) {
        const int c = file.Get();
        if (c == '\n') return LineRead::Line;
        if (c == EOF) return line.empty() ? LineRead::End : LineRead::LastLine;
        if (line.size() == kSiteConfigurationMaxLine) return LineRead::TooLong;
        line.push_back(static_cast<char>(c));
    }
}

int ReadSiteConfiguration(detail::TextModeFile& file, const std::string& path) {
    std::string line;
    for (;;) {
        const LineRead read = ReadLine(file, line);
        if (read == LineRead::End || read == LineRead::TooLong) return 1;
        if (const auto assignment = ParseSiteConfigurationLine(line)) {
            // Refused only for text that cannot form an environment entry here: a zero byte in
            // the name or the value.
            if (!env::Set(assignment->name, assignment->value)) {
                ShowRefusedLine(path, line);
                return 0;
            }
        }
        if (read == LineRead::LastLine) return 1;
    }
}

}  // namespace

std::optional<SiteAssignment> ParseSiteConfigurationLine(std::string_view line) {
    line = text::Trim(line, text::kBlanksAndTabs);
    if (line.empty()) return std::nullopt;
    line = line.substr(0, line.find(';'));
    const auto eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0 || eq + 1 == line.size()) return std::nullopt;
    return SiteAssignment{text::Upper(line.substr(0, eq)), std::string(line.substr(eq + 1))};
}

SiteConfigurationPlaces DefaultSiteConfigurationPlaces() {
    return SiteConfigurationPlaces{ExecutableDirectory(), "/", kSystemConfigurationDirectory};
}

int LoadSiteConfiguration() {
    return LoadSiteConfiguration(DefaultSiteConfigurationPlaces());
}

int LoadSiteConfiguration(const SiteConfigurationPlaces& places, MissingSiteConfiguration missing) {
    detail::TextModeFile file;
    for (const std::optional<std::string>& directory :
         {places.systemDirectory, places.executableDirectory,
          std::optional<std::string>(places.rootDirectory)}) {
        if (!directory) continue;
        const std::string path = PathInDirectory(*directory);
        if (file.Open(path)) return ReadSiteConfiguration(file, path);
    }
    if (missing == MissingSiteConfiguration::kWarn) {
        WarningBox("ZYL Error", "Unable to load ZYL Configuration.  ZYL40.CFG not found!");
    }
    return 0;
}

}  // namespace sondrel
