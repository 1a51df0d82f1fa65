#include "routines/configuration_file.h"

#include "routines/environment_variables.h"
#include "routines/message_box_service.h"
#include "routines/text_mode_file.h"

namespace sondrel {
namespace {

void ShowStopBox(std::string caption, std::string text) {
    ShowMessageBox(
        {std::move(caption), std::move(text), MessageButtons::Ok, MessageIcon::Stop, false});
}

// Reads the next piece of a line: up to the line end (consumed, not kept) or the piece's size.
// False when nothing was left to read.
bool ReadPiece(detail::TextModeFile& file, std::string& piece) {
    piece.clear();
    while (piece.size() < kConfigurationFilePiece) {
        const int c = file.Get();
        if (c == EOF) return !piece.empty();
        if (c == '\n') return true;
        piece.push_back(static_cast<char>(c));
    }
    return true;
}

// Applies NAME=VALUE (set) or NAME= (remove); false when the setting cannot be applied.
bool ApplySetting(std::string_view setting) {
    const auto eq = setting.find('=');
    if (eq == std::string_view::npos || eq == 0) return false;
    const std::string_view name = setting.substr(0, eq);
    const std::string_view value = setting.substr(eq + 1);
    if (!value.empty()) return env::Set(name, value);
    if (name.find('\0') != std::string_view::npos) return false;
    env::Remove(name);
    return true;
}

}  // namespace

bool LoadConfigurationFile(const std::string& path) {
    detail::TextModeFile file;
    if (!file.Open(path)) {
        ShowStopBox("File Open Error", "Error opening the Configuration File\n" + path);
        return false;
    }
    std::string line;
    while (ReadPiece(file, line)) {
        if (line.find('=') == std::string::npos) continue;
        const std::string_view setting = std::string_view(line).substr(0, line.find(';'));
        if (setting.empty()) continue;
        if (!ApplySetting(setting)) {
            ShowStopBox("File Read Error", "Error reading the Configuration File " + path +
                                               "\nin line \"" + std::string(setting) + "\"");
            return false;
        }
    }
    return true;
}

}  // namespace sondrel
