// The TCP server under load: 50 clients on 127.0.0.1, one of which never reads, and five
// workers each playing 400 records 25 ms apart.
//
// Goals: every other client receives every record of every feed, whole and in order; the
// client that never reads is dropped; and at one client the records arrive within 2 ms (99th
// percentile) of their schedule, fitted from each feed's first record. Five workers started at
// once send their first records at the same moment, one after another, so a first record can be
// late by the others' sends and move a whole feed's schedule; the error around a schedule fitted
// at each feed's median is printed beside it to tell that apart from the pacing itself.
#pragma once

namespace sondrel::bench {

// Prints the figures; true when every goal was met.
bool TcpFanout();

}  // namespace sondrel::bench
