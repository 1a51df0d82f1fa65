/*
 * Prepares RAW files named by path: IndexPaths gives each one a key of its own, and RawFileFault
 * opens a path to see whether it can be played.
 */
#include "cli/play_files.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/failure.h"
#include "platform/unique_fd.h"

namespace sondrel::play {

PathFeeds IndexPaths(const std::vector<std::string>& paths) {
    PathFeeds feeds;
    std::int32_t key = 0;
    for (const std::string& path : paths) {
        feeds.files.emplace(key, path);
        feeds.keys.push_back(key);
        // Three paths get the keys 0, 2 and 4; 1 and 3 stay unused.
        key += 2;
    }
    return feeds;
}

std::optional<std::string> RawFileFault(const std::string& path) {
    // Opened without waiting, so a FIFO under the name is refused instead of awaited.
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!file.Valid()) return ErrnoText(errno);
    struct stat entry {};
    // Asks the open descriptor, so the answers are about the file opened even if the name changes
    // meanwhile.
    if (::fstat(file.Get(), &entry) != 0) return ErrnoText(errno);
    if (!S_ISREG(entry.st_mode)) return "not a regular file";
    if (entry.st_size == 0) return "empty file, nothing to play";
    return std::nullopt;
}

}  // namespace sondrel::play
