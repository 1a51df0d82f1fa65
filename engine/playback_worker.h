// The playback worker: replays one category's chain of RAW files to the port, without end.
//
// The chain starts at a file index key and goes on through the following keys while their names
// begin with the start file's chain prefix (byte for byte, letter case significant), then starts
// again at the start key. Each file is opened afresh every time it comes round. Before each
// record the worker waits as RecordPacer says, counted from the previous record's due moment;
// then it writes the payload to the port under the write lock, and only after the write tells
// the events (never waiting for whoever shows them).
//
// The worker ends when a file cannot be opened or is empty (after reporting it), when a write
// fails, silently, and when the run's stop signal is raised, which cuts every wait short and is
// checked before every write.
#pragma once

#include <cstdint>

#include "engine/playback_context.h"
#include "engine/serial_port.h"
#include "platform/stop_signal.h"

namespace sondrel {

// Runs the worker on the chain that begins at `startKey`. `port` may be null (every write then
// fails).
void RunPlaybackWorker(std::int32_t startKey, const PlaybackContext& context, SerialPort* port,
                       const StopSignal& stop);

}  // namespace sondrel
