#include "recorder/raw_file_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "engine/raw_file_name.h"

namespace sondrel::recorder {
namespace {

constexpr mode_t kFileMode = 0644;  // the umask takes away from it

std::string JoinPath(const std::string& directory, const std::string& name) {
    if (directory.empty() || directory.back() == '/') return directory + name;
    return directory + "/" + name;
}

Failure OpenFailure(int code, const std::string& path) {
    if (code == ELOOP) return Failure{code, path + ": a symbolic link (not written through)"};
    return SystemFailure(code, path);
}

}  // namespace

Outcome<UniqueFd> OpenRecordDirectory(const std::string& path) {
    UniqueFd directory(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!directory.Valid()) return SystemFailure(errno, path);
    return directory;
}

int SyncFileData(int descriptor) {
    int result;
    do {
        result = ::fdatasync(descriptor);
    } while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

RawFileWriter::RawFileWriter(UniqueFd directory, std::string directoryName, std::string category,
                             FileSync sync)
    : directory_(std::move(directory)),
      directoryName_(std::move(directoryName)),
      category_(std::move(category)),
      sync_(std::move(sync)) {}

std::string RawFileWriter::PathPattern() const {
    return JoinPath(directoryName_, category_ + "_YYYYMMDD.raw");
}

std::string RawFileWriter::PathOf(const CivilTime& day) const {
    return JoinPath(directoryName_, RawFileName(category_, DayStamp(day)));
}

std::optional<Failure> RawFileWriter::OpenDay(const CivilTime& day) {
    if (file_.Valid()) {
        if (auto failure = Sync()) return failure;
        file_.Reset();
    }
    const std::string name = RawFileName(category_, DayStamp(day));
    path_ = JoinPath(directoryName_, name);
    // Opened for reading too, to see the file's last byte. Non-blocking and without taking a
    // terminal only so that a FIFO or a device in the file's place cannot hold or change
    // anything: it is refused below like any other file that is not a regular one.
    UniqueFd file(::openat(
        directory_.Get(), name.c_str(),
        O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, kFileMode));
    if (!file.Valid()) return OpenFailure(errno, path_);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) return SystemFailure(errno, path_);
    if (!S_ISREG(status.st_mode)) return Failure{EINVAL, path_ + ": not a regular file"};
    if (::flock(file.Get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK) {
            return Failure{EBUSY, path_ + ": being recorded by another process"};
        }
        return SystemFailure(errno, path_);
    }
    // Measured only now that the file is ours: nobody else appends to it from here on.
    size_ = ::lseek(file.Get(), 0, SEEK_END);
    if (size_ < 0) return SystemFailure(errno, path_);
    char last = '\n';
    endsWithLineFeed_ = size_ == 0 || ::pread(file.Get(), &last, 1, size_ - 1) != 1 || last == '\n';
    file_ = std::move(file);
    day_ = day;
    return std::nullopt;
}

std::optional<Failure> RawFileWriter::Open(const CivilTime& day) {
    if (failed_) return failed_;
    if (file_.Valid() && SameDay(day, day_)) return std::nullopt;
    if (auto failure = OpenDay(day)) {
        failed_ = failure;
        return failure;
    }
    return std::nullopt;
}

std::optional<Failure> RawFileWriter::Append(const CivilTime& stamp, std::string_view line) {
    if (auto failure = Open(stamp)) return failure;
    record_.clear();
    if (!endsWithLineFeed_) record_.push_back('\n');
    AppendStamp(record_, stamp);
    record_.append(line);
    if (line.empty() || line.back() != '\n') record_.push_back('\n');
    if (auto failure = WriteRecord()) {
        failed_ = failure;
        return failure;
    }
    return std::nullopt;
}

std::optional<Failure> RawFileWriter::WriteRecord() {
    std::size_t done = 0;
    while (done < record_.size()) {
        const ssize_t n = ::write(file_.Get(), record_.data() + done, record_.size() - done);
        if (n > 0) {
            // A short write is finished by the next turn; it only happens when the file system
            // is about to refuse the rest, which that turn then reports.
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        Failure failure = SystemFailure(n < 0 ? errno : EIO, path_);
        if (done > 0 && ::ftruncate(file_.Get(), size_) != 0) {
            failure.reason += "; cutting off the part written failed: " + ErrnoText(errno);
        }
        return failure;
    }
    size_ += static_cast<off_t>(record_.size());
    endsWithLineFeed_ = true;
    unsynced_ = true;
    return std::nullopt;
}

std::optional<Failure> RawFileWriter::Sync() {
    if (!unsynced_ || !file_.Valid()) return std::nullopt;
    if (const int code = sync_(file_.Get()); code != 0) {
        failed_ = SystemFailure(code, path_);
        return failed_;
    }
    unsynced_ = false;
    return std::nullopt;
}

}  // namespace sondrel::recorder
