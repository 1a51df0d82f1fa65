// What the environment should hold after a loader ran: the entries before it, changed by the
// environment layer's rules (routines/environment_variables.h). A setting replaces every entry
// whose name equals its name ignoring case; a removal takes them all away.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sondrel::fuzz {

class EnvironmentModel {
  public:
    explicit EnvironmentModel(std::vector<std::string> entries) : entries_(std::move(entries)) {}

    void Set(std::string_view name, std::string_view value);
    void Remove(std::string_view name);

    // The NAME=VALUE entries, sorted as EnvironmentEntries() sorts them.
    std::vector<std::string> SortedEntries() const;

  private:
    std::vector<std::string> entries_;
};

}  // namespace sondrel::fuzz
