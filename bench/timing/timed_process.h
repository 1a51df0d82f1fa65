// Runs a program as a child process and times it from just before the spawn: to the first
// standard-error line that holds a marker text (the child's "ready"), and to its exit. Standard
// output goes to /dev/null.
#pragma once

#include <string>
#include <vector>

namespace sondrel::bench {

struct ProcessTiming {
    bool started = false;
    bool sawMarker = false;
    double readySeconds = 0;  // to the marker line; the exit time when no marker came
    double exitSeconds = 0;
    long peakRssKb = 0;       // the child's peak resident set size
    int exitStatus = -1;      // exit code, or -1 when it ended by a signal
    std::string errorOutput;  // everything the child wrote to standard error
};

// `marker` empty: ready is the exit.
ProcessTiming TimeProcess(const std::vector<std::string>& argv, const std::string& marker);

}  // namespace sondrel::bench
