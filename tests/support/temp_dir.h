// A fresh directory under $TMPDIR (or /tmp), removed with everything in it on destruction.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace sondrel::test {

class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    // The directory as a string ending with "/", as a data root is written.
    std::string Root() const { return path_.string() + "/"; }
    // Writes `bytes` exactly to `relative` (parents created) and returns the full path.
    std::filesystem::path Write(std::string_view relative, std::string_view bytes) const;

  private:
    std::filesystem::path path_;
};

// Reads a whole file as bytes.
std::string ReadFile(const std::filesystem::path& path);

}  // namespace sondrel::test
