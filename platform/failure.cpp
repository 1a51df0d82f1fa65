#include "platform/failure.h"

#include <cstring>

namespace sondrel {

std::string ErrnoText(int code) {
    // strerrordesc_np returns a constant text, so it is safe from any thread, and gives no
    // made-up text for an unknown code.
    if (const char* description = ::strerrordesc_np(code)) return description;
    return "error " + std::to_string(code);
}

Failure SystemFailure(int code, const std::string& what) {
    return Failure{code, what + ": " + ErrnoText(code)};
}

}  // namespace sondrel
