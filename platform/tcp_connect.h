// A TCP connection made with a deadline and a way to give up early.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "platform/net_address.h"
#include "platform/outcome.h"
#include "platform/unique_fd.h"

namespace sondrel {

// Tries `addresses` in order and returns the first connection made: non-blocking, close-on-exec,
// TCP_NODELAY (a record goes out when it is due, not when a segment fills) and SO_KEEPALIVE (a
// peer that vanished, a cable pulled, is found even while idle). Each try gives up after
// `timeout` (ETIMEDOUT); all of them end at once, with ECANCELED, when `cancel` (a descriptor,
// such as a stop signal's) is readable. A failure reads "cannot connect to <peer>: <cause>",
// where <peer> is `peer`, or the address tried when `peer` is empty.
Outcome<UniqueFd> ConnectTcp(const std::vector<SocketAddress>& addresses, int cancel,
                             std::chrono::milliseconds timeout, const std::string& peer = {});

}  // namespace sondrel
