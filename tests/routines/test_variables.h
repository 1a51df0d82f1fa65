// Test variables of the configuration suites all begin with "ZYLT_" (any case), so a fixture can
// clear every one of them, whatever name or spelling a test produced.
#pragma once

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "platform/text.h"
#include "routines/environment_variables.h"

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

// The test variables now in the environment: exact name -> value.
using Variables = std::map<std::string, std::string>;
inline Variables TestVariables() {
    Variables variables;
    for (const auto& name : TestVariableNames()) variables[name] = std::getenv(name.c_str());
    return variables;
}

inline void RemoveTestVariables() {
    for (const auto& name : TestVariableNames()) env::Remove(name);
}

}  // namespace sondrel::test
