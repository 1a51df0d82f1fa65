// Signals whose default action would end the program over a fault that a write reports anyway.
//
// With SIGPIPE ignored, a write to a pipe or socket whose reader has gone fails with EPIPE, which
// the writer reports (a player whose standard output is piped to `head`, a recorder whose source
// closed); with SIGXFSZ ignored, a write past the file size limit fails with EFBIG, so a recording
// ends with a clear message and a whole last record. Called first thing in main(): the
// disposition is the process's, shared by every thread.
#pragma once

namespace sondrel {

void IgnoreBrokenPipe();
void IgnoreFileSizeLimit();

}  // namespace sondrel
