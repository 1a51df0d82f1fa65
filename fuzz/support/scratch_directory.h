// A private directory for the files a target hands to a loader that reads only from files.
//
// Made under the temporary directory (TMPDIR; scripts/fuzz points it into its own scratch
// space, so even a run that ends in a crash leaves nothing behind in the tree or /tmp) and
// removed with its contents when the process ends normally.
#pragma once

#include <string>
#include <string_view>

namespace sondrel::fuzz {

class ScratchDirectory {
  public:
    // Aborts when no directory can be made: a target without one tests nothing.
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;

    // The directory's path, without a trailing "/".
    const std::string& Path() const { return path_; }

    // Writes `bytes` as the file `name` in the directory, replacing it; returns its path.
    std::string Write(std::string_view name, std::string_view bytes) const;

  private:
    std::string path_;
};

}  // namespace sondrel::fuzz
