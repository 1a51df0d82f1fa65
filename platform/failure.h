// Why something could not be done: an errno code (0 when the fault is in the input, not the
// system) and a sentence that names the thing and the fault, ready for a log line.
#pragma once

#include <string>

namespace sondrel {

struct Failure {
    int code = 0;
    std::string reason;
};

// "<what>: <description of code>", for example "cannot open /dev/ttyUSB0: No such file or
// directory". Thread-safe (unlike strerror).
Failure SystemFailure(int code, const std::string& what);

// The description of an errno code alone, "error <n>" for a code without one.
std::string ErrnoText(int code);

}  // namespace sondrel
