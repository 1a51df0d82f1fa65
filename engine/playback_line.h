// A line of a playback run: one output, what it reports its losses to, and the locks a write
// to it takes.
//
// A run owns its lines; each worker hands every record of its feed to the writers of the lines
// its feed goes to (two or more when the feed is copied), one after the other, and each writer
// writes it under that line's locks only (engine/line_writer.h). A line's locks are taken in the
// order listed and let go in reverse, and nothing else is held meanwhile; a line held up by flow
// control holds up neither its feeds nor any other line.
#pragma once

#include <memory>
#include <vector>

#include "engine/line_writer.h"
#include "engine/outputs/output.h"
#include "platform/write_lock.h"

namespace sondrel {

struct PlaybackLine {
    std::unique_ptr<LineEvents> events;  // outlives `output`, which reports to it; may be null
    std::unique_ptr<Output> output;      // null: a worker on this line ends at its first record
    // Taken around every write, in this order; none: the run's context's write lock.
    std::vector<WriteLock*> locks;
};

// What a worker writes to: a line's output and its writer, borrowed from the run.
struct LineTarget {
    Output* output = nullptr;
    LineWriter* writer = nullptr;  // takes the line's locks for each write
};

}  // namespace sondrel
