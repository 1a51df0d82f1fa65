/*
 * Reports a failed check on stderr, flushed first because abort need not flush stdio, then aborts.
 */
#include "fuzz/support/fuzz_check.h"

#include <cstdio>
#include <cstdlib>

namespace sondrel::fuzz {

void CheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "FUZZ_CHECK failed: %s\n  at %s:%d\n", condition, file, line);
    std::fflush(stderr);
    std::abort();
}

}  // namespace sondrel::fuzz
