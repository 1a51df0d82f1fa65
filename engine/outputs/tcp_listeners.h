// The listening sockets for a tcp-listen:// output.
#pragma once

#include <vector>

#include "platform/net_address.h"
#include "platform/outcome.h"
#include "platform/unique_fd.h"

namespace sondrel {

// One non-blocking listening socket per address `address` resolves to (for every local address:
// 0.0.0.0 and [::], each IPv6 socket IPv6-only so the two never overlap). SO_REUSEADDR lets a
// new run listen at once on a port an earlier run left in TIME_WAIT; it does not let two
// listeners share a port, so a port in use fails the whole open (EADDRINUSE) as a busy serial
// port does. An address family the host lacks is skipped while another address works.
Outcome<std::vector<UniqueFd>> ListenTcp(const NetAddress& address);

}  // namespace sondrel
