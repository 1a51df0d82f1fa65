// What a running process holds, read from /proc: resident memory and open descriptors.
#pragma once

#include <sys/types.h>

#include <optional>

namespace sondrel::bench {

struct ProcessSample {
    long residentKiB = 0;  // VmRSS
    int descriptors = 0;   // entries of /proc/PID/fd
};

// Nothing when the process is gone (or /proc cannot be read).
std::optional<ProcessSample> SampleProcess(pid_t pid);

}  // namespace sondrel::bench
