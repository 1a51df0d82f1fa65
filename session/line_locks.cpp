/*
 * Gives each output line a lock file name and keeps one lock object per name. LineLocks::For gets
 * the name from LineLockKey, so spellings that reduce to the same name share a lock.
 */
#include "session/line_locks.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include "platform/text.h"

namespace sondrel {
namespace {

constexpr int kStandardOutputDescriptor = 1;

std::string Sanitized(const std::string& text) {
    std::string key;
    for (const char c : text) {
        const bool plain =
            (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
        key += plain ? c : '-';
    }
    return key;
}

std::string DeviceKey(const struct stat& entry) {
    return "dev-" + std::to_string(major(entry.st_rdev)) + "-" +
           std::to_string(minor(entry.st_rdev));
}

}  // namespace

std::string LineLockKey(const std::string& where) {
    struct stat entry {};
    if (where.empty()) {
        // A pipe or file is this process's own, and a lock file for each would pile up: those
        // share one name.
        if (::fstat(kStandardOutputDescriptor, &entry) == 0 && S_ISCHR(entry.st_mode)) {
            return DeviceKey(entry);
        }
        return "stdout";
    }
    if (where.starts_with('/') && ::stat(where.c_str(), &entry) == 0 && S_ISCHR(entry.st_mode)) {
        return DeviceKey(entry);
    }
    return Sanitized(text::Lower(where));
}

WriteLock& LineLocks::For(const std::string& where) {
    const std::string key = LineLockKey(where);
    // A first request inserts a null pointer, filled just below. The lock lives on the heap, so
    // references handed out earlier stay valid as the map grows.
    auto& lock = locks_[key];
    if (!lock) lock = std::make_unique<WriteLock>(base_ + ".line-" + key);
    return *lock;
}

}  // namespace sondrel
