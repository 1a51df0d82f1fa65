// A line of a playback run: one output, what it reports its losses to, and the locks a write
// to it takes.
//
// A run owns its lines; each worker writes every record of its feed to the lines its feed goes
// to (two or more when the feed is copied), one after the other, each write under that line's
// locks only. A line's locks are taken in the order listed and let go in reverse, and nothing
// else is held meanwhile, so a line held up by flow control keeps no other line's writes
// waiting (only the feeds it carries wait for it).
#pragma once

#include <memory>
#include <vector>

#include "engine/outputs/output.h"
#include "platform/write_lock.h"

namespace sondrel {

struct PlaybackLine {
    std::unique_ptr<LineEvents> events;  // outlives `output`, which reports to it; may be null
    std::unique_ptr<Output> output;      // null: a worker on this line ends at its first record
    // Taken around every write, in this order; none: the run's context's write lock.
    std::vector<WriteLock*> locks;
};

// What a worker writes to: a line's output and its locks, borrowed from the run.
struct LineTarget {
    Output* output = nullptr;
    std::vector<WriteLock*> locks;
};

}  // namespace sondrel
