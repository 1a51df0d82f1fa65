// UDP at full speed: one worker playing records that all share one time stamp (0 ms gaps) to a
// receiver on 127.0.0.1, measured for a few seconds: records sent a second, and how many of them
// the receiver got. A figure for the record; no goal.
#pragma once

namespace sondrel::bench {

void UdpRate();

}  // namespace sondrel::bench
