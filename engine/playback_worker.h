// The playback worker: replays one category's chain of RAW files to the port, without end.
//
// The chain starts at a file index key and goes on through the following keys while their names
// begin with the start file's chain prefix (byte for byte, letter case significant), then starts
// again at the start key. Each file is opened afresh every time it comes round. Before each
// record the worker waits as RecordPacer says, counted from the previous record's due moment;
// then it sends the payload to each of its lines under that line's locks, and only after the send
// tells the events (never waiting for whoever shows them). A record due while the output's line is
// down is dropped and the schedule goes on, so no burst follows the line's return.
//
// The speed and pause of `context.playbackClock` apply to every wait; a start time makes the first
// pass begin at the first record at or after it (engine/start_point.h), and a seek of the clock
// takes the feed to its first record at or after the moment sought. At the start and after each
// seek the feed waits for the others to have their first records in hand.
//
// The worker ends when a file cannot be opened or is empty (after reporting it), when there is
// no output, after one pass when it plays once, and when the run's stop signal is raised, which
// cuts every wait short and is checked before every send.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/feed_status.h"
#include "engine/line_load.h"
#include "engine/outputs/output.h"
#include "engine/playback_context.h"
#include "engine/playback_line.h"
#include "platform/stop_signal.h"

namespace sondrel {

// Runs the worker on the chain that begins at `startKey`, telling `status` what it does and
// `load` what it sends. Each record goes to every line of `lines`, in order; with no line that
// has an output the worker ends at its first record. `seat` is the feed's place in the gatherings
// of `context.playbackClock` (engine/playback_clock.h); the feed leaves them when it ends.
void RunPlaybackWorker(std::int32_t startKey, const PlaybackContext& context,
                       const std::vector<LineTarget>& lines, const StopSignal& stop,
                       FeedStatusBoard::Slot& status, LineLoad& load, PlaybackClock::Seat seat);

}  // namespace sondrel
