// How busy the machine is, for the figures' context: a millisecond goal measured while other
// work keeps every core busy says more about the machine than about the program.
#pragma once

#include <string>

namespace sondrel::bench {

// "machine: N cores, load average A B C (1, 5, 15 min)".
std::string MachineLoad();

}  // namespace sondrel::bench
