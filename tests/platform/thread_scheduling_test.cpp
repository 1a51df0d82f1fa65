#include "platform/thread_scheduling.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <thread>

#include "tests/support/unprivileged.h"

namespace sondrel {
namespace {

// The calling thread as the kernel schedules it: "FIFO/<priority>" or "OTHER/<nice>", and
// whether a child forked now would start at real-time priority.
struct Seen {
    std::string policy;
    bool childRealTime = false;
};

Seen Look() {
    Seen seen;
    const int policy = ::sched_getscheduler(0) & ~SCHED_RESET_ON_FORK;
    sched_param param{};
    ::sched_getparam(0, &param);
    if (policy == SCHED_FIFO) {
        seen.policy = "FIFO/" + std::to_string(param.sched_priority);
    } else if (policy == SCHED_OTHER) {
        seen.policy =
            "OTHER/" + std::to_string(::getpriority(PRIO_PROCESS, static_cast<id_t>(::gettid())));
    } else {
        seen.policy = "policy " + std::to_string(policy);
    }
    const pid_t child = ::fork();
    if (child == 0) ::_exit(::sched_getscheduler(0) == SCHED_OTHER ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    seen.childRealTime = !WIFEXITED(status) || WEXITSTATUS(status) != 0;
    return seen;
}

// On a thread of its own, so the test's thread keeps its scheduling.
template <typename Work>
void OnOwnThread(Work work) {
    std::thread(work).join();
}

// Ordinary is the nice value of the thread that made the scheduling (ctest may run niced).
TEST(ThreadScheduling, RolesAsTheKernelSeesThem) {
    PosixThreadScheduling scheduling;
    const std::string made = Look().policy;
    bool granted = false;
    Seen moment, bulk, backUp, ordinary;
    OnOwnThread([&] {
        granted = scheduling.Assume(ThreadRole::kMoment);
        if (!granted) return;
        moment = Look();
        EXPECT_TRUE(scheduling.Assume(ThreadRole::kBulk));
        bulk = Look();
        EXPECT_TRUE(scheduling.Assume(ThreadRole::kMoment));
        backUp = Look();
        EXPECT_TRUE(scheduling.Assume(ThreadRole::kOrdinary));
        ordinary = Look();
    });
    if (!granted)
        GTEST_SKIP() << "this user may not take real-time priority (no CAP_SYS_NICE, "
                        "rtprio limit 0); the refusal is tested below";
    const std::string lowest = "FIFO/" + std::to_string(::sched_get_priority_min(SCHED_FIFO));
    EXPECT_EQ(moment.policy, lowest);
    EXPECT_FALSE(moment.childRealTime);  // a forked child starts ordinary
    EXPECT_EQ(bulk.policy, "OTHER/19");
    EXPECT_EQ(backUp.policy, lowest);
    EXPECT_EQ(ordinary.policy, made);
}

// Without the permission (as "nobody", with no real-time allowance) the thread stays ordinary.
TEST(ThreadScheduling, RefusedWithoutPermission) {
    const auto answer = test::RunUnprivileged([] {
        rlimit saved{};
        ::getrlimit(RLIMIT_RTPRIO, &saved);
        rlimit none = saved;
        none.rlim_cur = 0;
        ::setrlimit(RLIMIT_RTPRIO, &none);
        std::string text;
        OnOwnThread([&] {
            PosixThreadScheduling scheduling;
            const std::string made = Look().policy;
            text = scheduling.Assume(ThreadRole::kMoment) ? "granted" : "refused";
            text += Look().policy == made ? " unchanged" : " changed to " + Look().policy;
            text += scheduling.Assume(ThreadRole::kBulk) ? " bulk " : " no-bulk ";
            text += Look().policy;
            scheduling.Assume(ThreadRole::kOrdinary);  // a lower nice again needs a permission
            text += " " + Look().policy.substr(0, 6);
        });
        ::setrlimit(RLIMIT_RTPRIO, &saved);
        return text;
    });
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(*answer, "refused unchanged bulk OTHER/19 OTHER/");
}

}  // namespace
}  // namespace sondrel
