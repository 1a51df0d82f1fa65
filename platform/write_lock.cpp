#include "write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <chrono>

#include "environment.h"

namespace sondrel {
namespace {

// How often a stoppable wait asks again for a lock file another process holds. Only copies of
// the program contending with each other ever wait here, usually for one short write: ask again
// soon, then back off, so a holder held up by flow control does not keep this thread spinning.
constexpr auto kFirstRetry = std::chrono::milliseconds(1);
constexpr auto kLongestRetry = std::chrono::milliseconds(20);

UniqueFd OpenLockFile(const std::string& path) {
    UniqueFd file(::open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC | O_NOFOLLOW, 0600));
    struct stat entry {};
    // A file someone else planted (in /tmp) could be held forever to block us: use only our own.
    if (file.Valid() && (::fstat(file.Get(), &entry) != 0 || !S_ISREG(entry.st_mode) ||
                         entry.st_uid != ::geteuid())) {
        file.Reset();
    }
    return file;
}

}  // namespace

std::string WriteLock::DefaultPath() {
    if (auto path = env::Get("SONDREL_LOCK"); path && !path->empty()) return *path;
    if (auto dir = env::Get("XDG_RUNTIME_DIR"); dir && !dir->empty()) {
        return *dir + (dir->back() == '/' ? "" : "/") + "Sondrel.lock";
    }
    return "/tmp/Sondrel-" + std::to_string(::getuid()) + ".lock";
}

WriteLock::WriteLock() : WriteLock(DefaultPath()) {}

WriteLock::WriteLock(const std::string& lockFilePath) : file_(OpenLockFile(lockFilePath)) {}

void WriteLock::lock() {
    threads_.lock();
    if (!file_.Valid()) return;
    while (::flock(file_.Get(), LOCK_EX) != 0 && errno == EINTR) {
    }
}

bool WriteLock::LockUnlessStopped(const StopSignal& stop) {
    // Within this process the holder is one of our own writers, which finishes its write or is
    // cut short by its run's stop, so the thread lock is never held for long.
    threads_.lock();
    if (stop.Raised()) {
        threads_.unlock();
        return false;
    }
    if (!file_.Valid()) return true;
    for (auto retry = kFirstRetry;; retry = std::min(retry * 2, kLongestRetry)) {
        if (::flock(file_.Get(), LOCK_EX | LOCK_NB) == 0) return true;
        if (errno == EINTR) continue;
        if (errno != EWOULDBLOCK) return true;  // no file lock to be had: order our threads only
        if (stop.WaitFor(retry)) {
            threads_.unlock();
            return false;
        }
    }
}

void WriteLock::unlock() {
    if (file_.Valid()) ::flock(file_.Get(), LOCK_UN);
    threads_.unlock();
}

}  // namespace sondrel
