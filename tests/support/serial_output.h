// A serial output on a device for engine tests, whose line events nobody looks at.
#pragma once

#include <memory>
#include <string>

#include "engine/outputs/open_output.h"

namespace sondrel::test {

class IgnoredLineEvents : public LineEvents {
  public:
    void Lost(const std::string&) override {}
    void Back() override {}
};

// The output on `device`, or null when it cannot be opened.
inline std::unique_ptr<Output> OpenSerialOutput(const std::string& device) {
    static IgnoredLineEvents ignored;
    auto output = OpenOutput(device, ignored);
    if (!output) return nullptr;
    return std::move(output).Value();
}

}  // namespace sondrel::test
