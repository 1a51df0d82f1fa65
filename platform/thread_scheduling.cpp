#include "platform/thread_scheduling.h"

#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>

namespace sondrel {
namespace {

constexpr int kLargestNice = 19;

// sched_setscheduler and setpriority with a thread id act on that thread alone (Linux).
bool Normal(int nice) {
    const sched_param none{};
    if (::sched_setscheduler(0, SCHED_OTHER, &none) != 0) return false;
    return ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), nice) == 0;
}

int ThisThreadNice() {
    errno = 0;  // -1 is a nice value as well as the error return
    const int nice = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()));
    return errno == 0 ? nice : 0;
}

}  // namespace

PosixThreadScheduling::PosixThreadScheduling() : ordinaryNice_(ThisThreadNice()) {}

bool PosixThreadScheduling::Assume(ThreadRole role) {
    switch (role) {
        case ThreadRole::kMoment: {
            sched_param lowest{};
            lowest.sched_priority = ::sched_get_priority_min(SCHED_FIFO);
            return ::sched_setscheduler(0, SCHED_FIFO | SCHED_RESET_ON_FORK, &lowest) == 0;
        }
        case ThreadRole::kBulk:
            return Normal(kLargestNice);
        case ThreadRole::kOrdinary:
            return Normal(ordinaryNice_);
    }
    return false;
}

}  // namespace sondrel
