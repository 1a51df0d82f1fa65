#include "session/batch_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/unique_fd.h"

namespace sondrel::batch {
namespace {

// A name beside `path` that no other save (of this or another process) picks at the same
// time; O_EXCL makes sure of it, the counter only keeps retries rare.
std::string TemporaryName(const std::string& path, unsigned attempt) {
    static std::atomic<unsigned> counter{0};
    const std::filesystem::path target(path);
    std::string name = "." + target.filename().string() + "." + std::to_string(::getpid()) + "." +
                       std::to_string(counter.fetch_add(1)) + "." + std::to_string(attempt) +
                       ".tmp";
    return (target.parent_path() / name).string();
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

// A file being replaced lends the new one its mode, so a read-only or private batch file stays
// so, and its owner and group where this process may give them (root may; anyone else only a
// group of their own), so replacing someone's file does not take it from them. The owner goes
// first: changing it clears the set-user-ID and set-group-ID bits that the mode then puts back.
// Before the line is written, so the line never stands in a file more open than the old one. A
// link or anything else at the path is no file to take after. 0, or the errno of the step that
// failed.
int KeepModeAndOwner(const std::string& path, int file) {
    struct stat old {};
    if (::lstat(path.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return 0;
    if (::fchown(file, old.st_uid, old.st_gid) != 0 && errno != EPERM) return errno;
    if (::fchmod(file, old.st_mode & 07777) != 0) return errno;
    return 0;
}

BatchFileError Failure(const std::string& path, int error) {
    return BatchFileError{error, BatchFileErrorText(path, error)};
}

}  // namespace

std::optional<BatchFileError> WriteBatchFile(const std::string& path, std::string_view line) {
    std::string temporary;
    UniqueFd file;
    for (unsigned attempt = 0; !file.Valid(); ++attempt) {
        temporary = TemporaryName(path, attempt);
        // Mode 0777 less the umask: a batch file is a script, runnable where the user's files
        // are runnable.
        const int fd =
            ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0777);
        const int openError = errno;
        file = UniqueFd(fd);
        if (!file.Valid() && (openError != EEXIST || attempt >= 100)) {
            return Failure(path, openError);
        }
    }

    int error = KeepModeAndOwner(path, file.Get());
    if (error == 0 && (!WriteAll(file.Get(), line) || ::fsync(file.Get()) != 0)) error = errno;
    if (::close(file.Release()) != 0 && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), path.c_str()) != 0) error = errno;
    if (error != 0) {
        ::unlink(temporary.c_str());
        return Failure(path, error);
    }
    return std::nullopt;
}

std::string BatchFileErrorText(const std::string& path, int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return path + " contains an incorrect path.";
        case EACCES:
        case EPERM:
        case EROFS:
            return "Access to " + path + " was denied.";
        case ETXTBSY:
        case EBUSY:
            return "Encountered a sharing violation while accessing " + path + ".";
        case ENOSPC:
        case EDQUOT:
            return "Disk full while accessing " + path + ".";
        default:
            break;
    }
    return "An error occurred while accessing " + path + ": " + std::strerror(error) + ".";
}

}  // namespace sondrel::batch
