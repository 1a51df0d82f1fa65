#include "fuzz/support/scratch_directory.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "fuzz/support/fuzz_check.h"
#include "platform/unique_fd.h"

namespace sondrel::fuzz {

ScratchDirectory::ScratchDirectory() {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    FUZZ_CHECK(!error);
    std::string pattern = (base / "sondrel-fuzz-XXXXXX").string();
    FUZZ_CHECK(::mkdtemp(pattern.data()) != nullptr);
    path_ = pattern;
}

ScratchDirectory::~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::Write(std::string_view name, std::string_view bytes) const {
    const std::string path = path_ + "/" + std::string(name);
    // Overwritten in place and cut to length afterwards rather than opened with O_TRUNC: ext4
    // flushes a file emptied by truncation to the disk when it is closed, which would make
    // every input wait for the disk.
    UniqueFd file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    FUZZ_CHECK(file.Valid());
    const auto size = static_cast<off_t>(bytes.size());
    while (!bytes.empty()) {
        const ssize_t n = ::write(file.Get(), bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        FUZZ_CHECK(n > 0);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    FUZZ_CHECK(::ftruncate(file.Get(), size) == 0);
    return path;
}

}  // namespace sondrel::fuzz
