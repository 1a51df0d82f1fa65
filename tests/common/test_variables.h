// Test variables of the configuration suites all begin with "ZYLT_" (any case), so a fixture can
// clear every one of them, whatever name or spelling a test produced.
#pragma once

#include <string>
#include <vector>

#include "environment.h"
#include "text.h"

extern char** environ;

namespace sondrel::test {

inline std::vector<std::string> TestVariableNames() {
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        const auto eq = text.find('=');
        if (eq != std::string::npos && text::StartsWithNoCase(text, "ZYLT_")) {
            names.push_back(text.substr(0, eq));
        }
    }
    return names;
}

inline void RemoveTestVariables() {
    for (const auto& name : TestVariableNames()) env::Remove(name);
}

}  // namespace sondrel::test
