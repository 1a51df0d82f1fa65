// Environment look-ups that warn the operator when a site setting is missing, and the
// system's text for an error code.
#pragma once

#include <optional>
#include <string>

namespace sondrel {

// The value of `name` (looked up ignoring case) with every "\" turned into "/", so a path
// written for another system works here. The converted value is stored back, so later look-ups
// in this process see it too. A variable that is not defined gives a "DWK - System Manager
// Error" warning and an empty result; one defined as empty gives an empty result silently.
std::string GetEnvironmentPath(const std::string& name);

// Sets `value` to the variable named by `name` in upper case, exactly as found. A variable that
// is not defined or is empty gives a "System Manager Error" warning naming the upper-cased name,
// and `value` becomes empty.
void GetEnvironmentValue(std::string name, std::string& value);

// The system's description of the errno code `errnoCode` ("No such file or directory"), or
// nothing for a code the system has no description for.
std::optional<std::string> GetSystemErrorText(int errnoCode);

}  // namespace sondrel
