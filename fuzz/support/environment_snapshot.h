// The process environment as data, and putting it back.
//
// The configuration loaders write into the process environment, so a target that feeds them
// must start every input from the same environment, or one input's settings would change what
// the next one does and a finding could not be replayed alone.
#pragma once

#include <string>
#include <vector>

namespace sondrel::fuzz {

// Every NAME=VALUE entry of the environment, sorted.
std::vector<std::string> EnvironmentEntries();

class EnvironmentSnapshot {
  public:
    EnvironmentSnapshot() : entries_(EnvironmentEntries()) {}

    const std::vector<std::string>& Entries() const { return entries_; }

    // Puts back exactly the entries taken, case variants of one name included.
    void Restore() const;

  private:
    std::vector<std::string> entries_;
};

}  // namespace sondrel::fuzz
