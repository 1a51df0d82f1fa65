// The playback worker: replays one category's chain of RAW files to the port, without end.
//
// The chain starts at a file index key and goes on through the following keys while their names
// begin with the start file's category (byte for byte, letter case significant), then starts
// again at the start key. Each file is opened afresh every time it comes round. Before each
// record the worker waits as RecordPacer says, counted from the previous record's due moment;
// it shows the payload in the current-data list, writes it to the port under the write lock,
// and keeps the list at 14 entries.
//
// The worker ends (returning its exit code 1) when a file cannot be opened or is empty, after
// the operator has dismissed the message; when a write fails, silently; and when the run's stop
// signal is raised, which cuts every wait short and is checked before every write.
#pragma once

#include <cstdint>

#include "engine/playback_context.h"
#include "engine/serial_port.h"
#include "platform/stop_signal.h"

namespace sondrel {

// The entries the current-data list keeps after each write.
inline constexpr int kCurrentDataEntries = 14;

// Runs the worker on the chain that begins at `startKey`. `port` may be null (every write then
// fails). Returns the thread's exit code, 1.
int PlaybackThreadProc(std::int32_t startKey, const PlaybackContext& context, SerialPort* port,
                       const StopSignal& stop);

}  // namespace sondrel
