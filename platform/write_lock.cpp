#include "platform/write_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <utility>

namespace sondrel {
namespace {

// How often a stoppable wait asks again for a lock file another process holds. Only copies of
// the program contending with each other ever wait here, usually for one short write: ask again
// soon, then back off, so a holder held up by flow control does not keep this thread spinning.
constexpr auto kFirstRetry = std::chrono::milliseconds(1);
constexpr auto kLongestRetry = std::chrono::milliseconds(20);
// How long a thread waiting for another thread of this process goes between looks at its stop.
constexpr auto kStopCheck = std::chrono::milliseconds(10);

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

WriteLock::WriteLock(const std::string& lockFilePath) : file_(OpenLockFile(lockFilePath)) {}

bool WriteLock::EnterGate(const StopSignal& stop, bool keepsMoment) {
    if (stop.Raised()) return false;
    std::unique_lock guard(gateLock_);
    if (!held_ && momentWaiting_.empty() && overdueWaiting_.empty()) {
        held_ = true;
        return true;
    }
    const std::uint64_t ticket = nextTicket_++;
    std::deque<std::uint64_t>& queue = keepsMoment ? momentWaiting_ : overdueWaiting_;
    queue.push_back(ticket);
    // LeaveGate wakes the waiters at once; the slices only bound how long a raised stop goes
    // unnoticed, since the stop signal cannot wake this condition itself.
    while (handedTo_ != ticket && !stop.Raised()) gateOpened_.wait_for(guard, kStopCheck);
    if (handedTo_ == ticket) {  // handed over: held, even if a stop came meanwhile
        handedTo_ = 0;
        return true;
    }
    queue.erase(std::find(queue.begin(), queue.end(), ticket));
    return false;
}

void WriteLock::LeaveGate() {
    {
        std::lock_guard guard(gateLock_);
        std::deque<std::uint64_t>& queue =
            momentWaiting_.empty() ? overdueWaiting_ : momentWaiting_;
        if (queue.empty()) {
            held_ = false;
            return;
        }
        // The gate stays held and passes to the longest waiter.
        handedTo_ = queue.front();
        queue.pop_front();
    }
    gateOpened_.notify_all();
}

std::size_t WriteLock::Waiters() const {
    std::lock_guard guard(gateLock_);
    return momentWaiting_.size() + overdueWaiting_.size();
}

std::optional<WriteLock::Hold> WriteLock::TakeUnlessStopped(const StopSignal& stop,
                                                            bool keepsMoment) {
    if (!EnterGate(stop, keepsMoment)) return std::nullopt;
    if (!file_.Valid()) return Hold(*this);
    for (auto retry = kFirstRetry;; retry = std::min(retry * 2, kLongestRetry)) {
        if (::flock(file_.Get(), LOCK_EX | LOCK_NB) == 0) return Hold(*this);
        if (errno == EINTR) continue;
        // No file lock to be had: order our threads only.
        if (errno != EWOULDBLOCK) return Hold(*this);
        if (stop.WaitFor(retry)) {
            LeaveGate();
            return std::nullopt;
        }
    }
}

void WriteLock::Release() {
    if (file_.Valid()) ::flock(file_.Get(), LOCK_UN);
    LeaveGate();
}

WriteLock::Hold::Hold(Hold&& other) noexcept : lock_(std::exchange(other.lock_, nullptr)) {}

WriteLock::Hold::~Hold() {
    if (lock_ != nullptr) lock_->Release();
}

}  // namespace sondrel
