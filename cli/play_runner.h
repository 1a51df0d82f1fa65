// sondrel-play from its options to its exit status: the site configuration, the plan, the
// session, and the main loop that shows progress and waits for the feeds to end or for SIGINT or
// SIGTERM. Standard output may carry the records; progress and messages go to standard error.
#pragma once

#include "cli/play_options.h"

namespace sondrel::play {

// Plays as `options` say and returns the exit status: 0 when playback ended as asked, 1 when a
// file or the output failed. Must be called before any other thread of the process exists.
// `standardOutputClosed`: the process was started with descriptor 1 closed (it now holds
// /dev/null), so playing onto standard output is refused as an output that cannot be opened.
int RunPlayer(const PlayOptions& options, bool standardOutputClosed = false);

}  // namespace sondrel::play
