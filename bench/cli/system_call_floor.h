// What the system calls alone cost that sondrel-play makes where cut makes few: one write per
// record to /dev/null, and one flock(2) lock-and-unlock pair; and from the latter, what the
// locks cost per batch of records joined into one write at full speed.
#pragma once

#include <string>

namespace sondrel::bench {

// `lockFile`: a file of the benchmark's own to lock. Prints its lines.
void PrintSystemCallFloor(const std::string& lockFile, int records);

}  // namespace sondrel::bench
