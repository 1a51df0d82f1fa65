// A descriptor that becomes readable when a process ends, for poll() beside other descriptors.
#pragma once

#include "platform/unique_fd.h"

namespace sondrel::bench {

// For process `pid` (a pidfd); invalid if unsupported.
UniqueFd ProcessEndDescriptor(int pid);

}  // namespace sondrel::bench
