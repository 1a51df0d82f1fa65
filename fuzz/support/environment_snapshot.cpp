#include "fuzz/support/environment_snapshot.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "fuzz/support/fuzz_check.h"

extern char** environ;

namespace sondrel::fuzz {
namespace {

std::string NameOf(std::string_view entry) {
    return std::string(entry.substr(0, entry.find('=')));
}

}  // namespace

std::vector<std::string> EnvironmentEntries() {
    std::vector<std::string> entries;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry) {
        entries.emplace_back(*entry);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
}

void EnvironmentSnapshot::Restore() const {
    const std::vector<std::string> now = EnvironmentEntries();
    if (now == entries_) return;
    // Straight to the C library: the program's environment layer folds case on every change,
    // which would merge case variants that the original environment may hold side by side.
    for (const std::string& entry : now) {
        if (!std::binary_search(entries_.begin(), entries_.end(), entry)) {
            ::unsetenv(NameOf(entry).c_str());
        }
    }
    for (const std::string& entry : entries_) {
        const std::string name = NameOf(entry);
        ::setenv(name.c_str(), entry.c_str() + std::min(entry.size(), name.size() + 1), 1);
    }
    FUZZ_CHECK(EnvironmentEntries() == entries_);
}

}  // namespace sondrel::fuzz
