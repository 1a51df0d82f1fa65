// The fuzz targets' check of a property. A failed check names the property and where it is
// written, then aborts: libFuzzer takes the abort as a finding and keeps the input.
//
// A macro rather than assert(): the targets build with NDEBUG (RelWithDebInfo), and the checks
// are the point of the target, not a debugging aid.
#pragma once

namespace sondrel::fuzz {

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

}  // namespace sondrel::fuzz

#define FUZZ_CHECK(condition)           \
    ((condition) ? static_cast<void>(0) \
                 : ::sondrel::fuzz::CheckFailed(#condition, __FILE__, __LINE__))
