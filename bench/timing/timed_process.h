// Runs a program as a child process and times it from just before the spawn: to the first
// standard-error line that holds a marker text (the child's "ready"), and to its exit. Standard
// output goes to /dev/null, or into a pipe that `cat > /dev/null` drains (a reader at the far end
// of a pipe, as a shell pipeline gives one); then the exit is the later of the program's and cat's.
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
    int exitStatus = -1;      // exit code, or -1 when it ended by a signal (or cat failed)
    std::string errorOutput;  // everything the child wrote to standard error
};

enum class StandardOutput {
    kDevNull,
    kPipeToCat,  // a pipe read by /usr/bin/cat, whose own output is /dev/null
};

// `marker` empty: ready is the exit. peakRssKb is the program's own, never cat's.
ProcessTiming TimeProcess(const std::vector<std::string>& argv, const std::string& marker,
                          StandardOutput output = StandardOutput::kDevNull);

}  // namespace sondrel::bench
