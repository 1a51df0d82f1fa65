// One attempt at a TCP connection, cut short by a closing output.
#pragma once

#include <chrono>
#include <vector>

#include "platform/net_address.h"
#include "platform/outcome.h"
#include "platform/stop_signal.h"
#include "platform/unique_fd.h"

namespace sondrel {

// Tries `addresses` in order and returns the first connection made: non-blocking, close-on-exec,
// TCP_NODELAY (a record goes out when it is due, not when a segment fills) and SO_KEEPALIVE (a
// peer that vanished is found even while idle). Each try gives up after `timeout`; all of them
// end soon after `closing` is raised. The failure names the last address tried and its cause.
Outcome<UniqueFd> ConnectTcp(const std::vector<SocketAddress>& addresses, const StopSignal& closing,
                             std::chrono::milliseconds timeout);

}  // namespace sondrel
