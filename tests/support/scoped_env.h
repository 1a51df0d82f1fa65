// Sets (or removes) an environment variable for one test and puts the old value back after.
#pragma once

#include <optional>
#include <string>

#include "routines/environment_variables.h"

namespace sondrel::test {

class ScopedEnv {
  public:
    ScopedEnv(std::string name, std::optional<std::string> value)
        : name_(std::move(name)), old_(env::Get(name_)) {
        Apply(value);
    }
    ~ScopedEnv() { Apply(old_); }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    void Apply(const std::optional<std::string>& value) {
        if (value) {
            env::Set(name_, *value);
        } else {
            env::Remove(name_);
        }
    }
    std::string name_;
    std::optional<std::string> old_;
};

}  // namespace sondrel::test
