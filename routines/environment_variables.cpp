/*
 * Reads and changes the process environment through environ and the C library calls, under one
 * reader-writer lock: Get and Names share it, Set and Remove hold it alone. NamesMatching does the
 * search that ignores case for Get, Set and Remove and takes no lock itself, so its caller must
 * already hold one. Results leave as copies, since a pointer into the environment may go stale
 * once the lock is released.
 */
#include "routines/environment_variables.h"

#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/text.h"

extern char** environ;

namespace sondrel::env {
namespace {

std::shared_mutex& EnvironmentLock() {
    static std::shared_mutex lock;
    return lock;
}

// Every entry's name (the text before its first "=") that equals `name` ignoring case.
std::vector<std::string> NamesMatching(std::string_view name) {
    // Copies, not views: Set and Remove call unsetenv while going through this list, which changes
    // the array scanned here.
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        std::string_view text(*entry);
        const auto eq = text.find('=');
        if (eq == std::string_view::npos) continue;
        if (text::EqualsNoCase(text.substr(0, eq), name)) names.emplace_back(text.substr(0, eq));
    }
    return names;
}

bool ValidName(std::string_view name) {
    return !name.empty() && name.find('=') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> Get(std::string_view name) {
    if (!ValidName(name)) return std::nullopt;
    std::shared_lock guard(EnvironmentLock());
    const std::string exact(name);
    if (const char* value = std::getenv(exact.c_str())) return std::string(value);
    // Reached only when the exact spelling is absent: with ZYLSHIP set, a request for ZYLShip
    // finds it here.
    for (const auto& other : NamesMatching(name)) {
        if (const char* value = std::getenv(other.c_str())) return std::string(value);
    }
    return std::nullopt;
}

bool Set(std::string_view name, std::string_view value) {
    if (!ValidName(name) || value.find('\0') != std::string_view::npos) return false;
    std::unique_lock guard(EnvironmentLock());
    for (const auto& other : NamesMatching(name)) ::unsetenv(other.c_str());
    return ::setenv(std::string(name).c_str(), std::string(value).c_str(), 1) == 0;
}

std::vector<std::string> Names() {
    std::shared_lock guard(EnvironmentLock());
    std::vector<std::string> names;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        const std::string_view text(*entry);
        // An entry that begins with "=" has no name and is left out.
        if (const auto eq = text.find('='); eq != std::string_view::npos && eq > 0) {
            names.emplace_back(text.substr(0, eq));
        }
    }
    return names;
}

void Remove(std::string_view name) {
    if (!ValidName(name)) return;
    std::unique_lock guard(EnvironmentLock());
    for (const auto& other : NamesMatching(name)) ::unsetenv(other.c_str());
}

}  // namespace sondrel::env
