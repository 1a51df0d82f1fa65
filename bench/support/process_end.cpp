/*
 * Wraps the raw pidfd_open call; its -1 on failure becomes the invalid descriptor.
 */
#include "bench/support/process_end.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace sondrel::bench {

UniqueFd ProcessEndDescriptor(int pid) {
    return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
}

}  // namespace sondrel::bench
