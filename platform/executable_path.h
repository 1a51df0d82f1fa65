// Where the running executable lies.
//
// The site configuration is looked for beside the executable, so the program finds the
// directory its own binary was started from, whatever the working directory is.
#pragma once

#include <optional>
#include <string>

namespace sondrel {

// The directory of the running executable (from /proc/self/exe), without a trailing "/"
// except for the root itself; empty when the kernel cannot tell.
std::optional<std::string> ExecutableDirectory();

}  // namespace sondrel
