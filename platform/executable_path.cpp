/*
 * Reads the kernel's link to the running binary and drops the file name; a failed read gives
 * nullopt, not an exception.
 */
#include "platform/executable_path.h"

#include <filesystem>
#include <system_error>

namespace sondrel {

std::optional<std::string> ExecutableDirectory() {
    std::error_code error;
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error || !executable.has_parent_path()) return std::nullopt;
    return executable.parent_path().string();
}

}  // namespace sondrel
