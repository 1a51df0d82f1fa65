// Linked into every Qt test: the widgets run on the offscreen platform unless the caller chose
// another one, so the suites run (and list their tests) on machines without a display.
#include <cstdlib>

namespace {
const bool kOffscreenChosen = ::setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
}  // namespace
