/*
 * Describes the machine in one line from the core count and the kernel's load averages; if fewer
 * than three can be read, the load is "unknown".
 */
#include "bench/support/machine_load.h"

#include <fstream>
#include <thread>

namespace sondrel::bench {

std::string MachineLoad() {
    std::ifstream file("/proc/loadavg");
    std::string one;
    std::string five;
    std::string fifteen;
    file >> one >> five >> fifteen;
    return "machine: " + std::to_string(std::thread::hardware_concurrency()) +
           " cores, load average " + (file ? one + " " + five + " " + fifteen : "unknown") +
           " (1, 5, 15 min)";
}

}  // namespace sondrel::bench
