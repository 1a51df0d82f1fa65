// Process environment with names matched without regard to letter case.
//
// Site settings arrive under names such as ZYLSHIP and are asked for as ZYLShip or ZYLExe, so
// every look-up here tries the exact name first and then any name equal to it ignoring case.
// Setting a variable first removes every variable whose name matches ignoring case, so a later
// assignment in another case replaces the earlier one instead of standing beside it.
//
// All calls are safe to make from any thread; they are serialised by one lock of this layer.
// Code that changes the environment must go through here (never setenv/putenv directly).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sondrel::env {

// The value of `name`: the exact name if present, else the first name equal ignoring case.
std::optional<std::string> Get(std::string_view name);

// Sets `name` to `value`, replacing every variable whose name matches ignoring case. Refused
// (false, nothing changed) when the name is empty or holds "=" or a zero byte, or the value
// holds a zero byte: such text cannot form an environment entry here.
bool Set(std::string_view name, std::string_view value);

// Removes every variable whose name matches `name` ignoring case.
void Remove(std::string_view name);

// Every variable's name, as the environment spells it, in its own order.
std::vector<std::string> Names();

}  // namespace sondrel::env
