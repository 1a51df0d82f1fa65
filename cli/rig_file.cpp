#include "cli/rig_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "platform/failure.h"
#include "platform/text.h"
#include "platform/unique_fd.h"

namespace sondrel::play {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = text::kBlanksAndTabs;

// Why a file of this type is no rig file, or nothing for a regular file.
std::string_view TypeFault(mode_t mode) {
    if (S_ISREG(mode)) return {};
    if (S_ISDIR(mode)) return "is a directory, not a rig file";
    if (S_ISFIFO(mode)) return "is a FIFO, not a regular file (a rig file is read whole)";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "is a device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

std::string SizeFault(const std::string& path, long long size) {
    return path + ": is " + std::to_string(size) + " bytes, more than a rig file may hold (" +
           std::to_string(kRigFileMaxBytes) + " bytes)";
}

}  // namespace

std::vector<std::string> RigLineWords(std::string_view line) {
    const std::string_view trimmed = text::Trim(line, kBlanks);
    if (trimmed.empty() || trimmed.front() == '#') return {};
    if (trimmed.front() != '-') return {std::string(trimmed)};
    // The option's name ends at the first blank or "=", whichever comes first; the rest of the
    // line is its value in either form.
    const std::size_t end = trimmed.find_first_of(" \t=");
    if (end == std::string_view::npos) return {std::string(trimmed)};
    const std::string_view name = trimmed.substr(0, end);
    std::string_view value = text::Trim(trimmed.substr(end), kBlanks);
    // "--speed = 2" as "--speed=2": an "=" after blanks belongs to the name too.
    if (value.starts_with('=')) value = text::Trim(value.substr(1), kBlanks);
    return {std::string(name) + "=" + std::string(value)};
}

RigRead ReadRigText(std::string_view text, const std::string& path) {
    RigRead read;
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    read.lines.reserve(static_cast<std::size_t>(std::ranges::count(text, '\n')) + 1);
    int number = 0;
    while (!text.empty()) {
        ++number;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.ends_with('\r')) line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) {
            read.error = path + ":" + std::to_string(number) + ": holds a zero byte (not text)";
            return read;
        }
        std::vector<std::string> words = RigLineWords(line);
        if (!words.empty()) read.lines.push_back({number, std::move(words)});
    }
    return read;
}

RigRead ReadRigFile(const std::string& path) {
    RigRead read;
    // Looked at before it is opened, so that no device is opened at all; opened without
    // waiting and looked at again, so that a FIFO put there meanwhile is refused, not awaited.
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        read.error = path + ": " + ErrnoText(errno);
        return read;
    }
    if (const std::string_view fault = TypeFault(status.st_mode); !fault.empty()) {
        read.error = path + ": " + std::string(fault);
        return read;
    }
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.Valid()) {
        read.error = path + ": " + ErrnoText(errno);
        return read;
    }
    if (::fstat(file.Get(), &status) != 0) {
        read.error = path + ": " + ErrnoText(errno);
        return read;
    }
    if (const std::string_view fault = TypeFault(status.st_mode); !fault.empty()) {
        read.error = path + ": " + std::string(fault);
        return read;
    }
    if (status.st_size > static_cast<off_t>(kRigFileMaxBytes)) {
        read.error = SizeFault(path, status.st_size);
        return read;
    }
    // Read to its end, one byte beyond the limit at most, in case it grew since fstat.
    std::string text(kRigFileMaxBytes + 1, '\0');
    std::size_t used = 0;
    while (used < text.size()) {
        const ssize_t got = ::read(file.Get(), text.data() + used, text.size() - used);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            read.error = path + ": " + ErrnoText(errno);
            return read;
        }
        if (got == 0) break;
        used += static_cast<std::size_t>(got);
    }
    if (used > kRigFileMaxBytes) {
        read.error = SizeFault(path, static_cast<long long>(used));
        return read;
    }
    text.resize(used);
    return ReadRigText(text, path);
}

}  // namespace sondrel::play
