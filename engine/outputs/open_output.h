// Opens the output a port's value leads to (see output_address.h for the forms).
//
// What decides Start is opened here: a device that cannot be opened, a listening address in
// use, a host name that does not resolve, or a malformed value fails with a reason that names
// it. A TCP server that is not up yet does not: that output opens, reports its line lost once
// and keeps trying in the background.
#pragma once

#include <memory>
#include <string_view>

#include "engine/outputs/output.h"
#include "engine/outputs/output_address.h"
#include "platform/outcome.h"

namespace sondrel {

Outcome<std::unique_ptr<Output>> OpenOutput(const OutputAddress& address, LineEvents& events);
Outcome<std::unique_ptr<Output>> OpenOutput(std::string_view value, LineEvents& events);

}  // namespace sondrel
