// The stand-in for the dialog start-up, run as the timed child process: a Qt application that
// builds the catalogue of <dataRoot>SondrelData/, bulk-adds it to a category and a time stamp
// list, shows the dialog, and writes the ready marker line to standard error.
#pragma once

#include <string>

namespace sondrel::bench {

inline constexpr const char* kReadyMarker = "catalogue-bench-ready";

int RunFillChild(int argc, char** argv, const std::string& dataRoot);

}  // namespace sondrel::bench
