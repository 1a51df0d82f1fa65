// The write locks of the lines: one per line a run writes to, shared with every copy of Sondrel.
//
// A line's lock is a WriteLock (an in-process gate plus flock) on a file of its own beside the
// machine-wide lock file, named after what the line is: a character device by its device number
// (so /dev/ttyS0 and a link to it are one line), any other path by the path, a network address
// by its text (letter case aside), standard output by its terminal (a pipe or file: one name for
// all, as a lock file for each would pile up). Two copies of Sondrel
// writing to one line therefore take the same lock; writes to different lines never wait for
// each other.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/write_lock.h"

namespace sondrel {

// The part of a line's lock file name that says which line it is ("dev-4-64",
// "udp-127.0.0.1-10110"): letters, digits, ".", "-" and "_" only.
std::string LineLockKey(const std::string& where);

class LineLocks {
  public:
    // `machineLockFile`: the machine-wide lock's file; each line's lies beside it.
    explicit LineLocks(std::string machineLockFile) : base_(std::move(machineLockFile)) {}

    // The lock of the line `where` leads to (a device path, a network address, or "" for
    // standard output), made the first time it is asked for and kept as long as this lives.
    WriteLock& For(const std::string& where);

  private:
    std::string base_;
    std::map<std::string, std::unique_ptr<WriteLock>> locks_;
};

}  // namespace sondrel
