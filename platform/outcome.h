// A value, or the Failure that kept it from being made. Plain layers return this instead of
// throwing, so a caller decides what a fault means (a message, a retry, a refused Start).
#pragma once

#include <utility>
#include <variant>

#include "platform/failure.h"

namespace sondrel {

template <typename T>
class Outcome {
  public:
    Outcome(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Outcome(Failure failure) : state_(std::in_place_index<1>, std::move(failure)) {}

    bool Ok() const { return state_.index() == 0; }
    explicit operator bool() const { return Ok(); }

    // Only when Ok().
    T& Value() & { return std::get<0>(state_); }
    const T& Value() const& { return std::get<0>(state_); }
    T&& Value() && { return std::get<0>(std::move(state_)); }

    // Only when !Ok().
    const Failure& Fault() const { return std::get<1>(state_); }

  private:
    std::variant<T, Failure> state_;
};

}  // namespace sondrel
