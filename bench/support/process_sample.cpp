/*
 * Reads a process's resident memory and counts its descriptors through /proc; a failure in either
 * half discards the whole sample.
 */
#include "bench/support/process_sample.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace sondrel::bench {

std::optional<ProcessSample> SampleProcess(pid_t pid) {
    const std::filesystem::path proc = "/proc/" + std::to_string(pid);
    ProcessSample sample;
    std::ifstream status(proc / "status");
    bool found = false;
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmRSS:")) {
            // From "VmRSS:   5120 kB" stol skips the blanks and stops at the unit, giving 5120.
            sample.residentKiB = std::stol(line.substr(6));
            found = true;
            break;
        }
    }
    // A process that has ended but is not yet reaped has no VmRSS line.
    if (!found) return std::nullopt;

    // With an error code, a process that ends during the count gives no sample instead of an
    // exception.
    std::error_code fault;
    for (std::filesystem::directory_iterator entry(proc / "fd", fault), end; !fault && entry != end;
         entry.increment(fault)) {
        ++sample.descriptors;
    }
    if (fault) return std::nullopt;
    return sample;
}

}  // namespace sondrel::bench
