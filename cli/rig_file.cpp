#include "cli/rig_file.h"

#include <cerrno>
#include <fstream>

#include "platform/failure.h"
#include "platform/text.h"

namespace sondrel::play {

std::vector<std::string> RigLineWords(const std::string& line) {
    const std::string_view trimmed = text::Trim(line);
    if (trimmed.empty() || trimmed.front() == '#') return {};
    if (trimmed.front() != '-') return {std::string(trimmed)};
    const std::size_t blank = trimmed.find_first_of(" \t");
    if (blank == std::string_view::npos) return {std::string(trimmed)};
    std::vector<std::string> words{std::string(trimmed.substr(0, blank))};
    words.emplace_back(text::Trim(trimmed.substr(blank)));
    return words;
}

RigRead ReadRigFile(const std::string& path) {
    RigRead read;
    errno = 0;
    std::ifstream file(path);
    if (!file) {
        read.error = path + ": " + (errno != 0 ? ErrnoText(errno) : "cannot be read");
        return read;
    }
    std::string line;
    for (int number = 1; std::getline(file, line); ++number) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> words = RigLineWords(line);
        if (!words.empty()) read.lines.push_back({number, std::move(words)});
    }
    if (file.bad()) read.error = path + ": cannot be read";
    return read;
}

}  // namespace sondrel::play
