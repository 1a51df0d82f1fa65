#include "session/batch_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "tests/support/temp_dir.h"
#include "tests/support/unprivileged.h"

namespace sondrel::batch {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

std::vector<std::string> Entries(const fs::path& directory) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(directory)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

class ScopedUmask {
  public:
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }

  private:
    mode_t old_;
};

TEST(WriteBatchFileTest, WritesTheLineExactlyAndReplacesAnEarlierFile) {
    TempDir dir;
    const std::string path = (dir.Path() / "Batch_COM3.bat").string();
    ASSERT_FALSE(WriteBatchFile(path, "/opt/Sondrel COM3@,5,A_1.raw,"));
    EXPECT_EQ(ReadFile(path), "/opt/Sondrel COM3@,5,A_1.raw,");
    ASSERT_FALSE(WriteBatchFile(path, "/opt/Sondrel COM3@,0,B_2.raw,"));
    EXPECT_EQ(ReadFile(path), "/opt/Sondrel COM3@,0,B_2.raw,");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Batch_COM3.bat"});
}

// A new file: the execute bits the umask allows. A replaced one: its own mode whatever the
// umask, and its owner and group where the process may give them (as root, the file is first
// handed to "nobody", whom it must stay with).
TEST(WriteBatchFileTest, NewFileFollowsTheUmaskAReplacedOneKeepsModeAndOwner) {
    const struct {
        mode_t umask;
        std::optional<mode_t> before;  // the mode of the file replaced, none: a new file
        mode_t mode;
    } cases[] = {
        {022, std::nullopt, 0755},  {077, std::nullopt, 0700}, {027, std::nullopt, 0750},
        {0111, std::nullopt, 0666}, {022, 0444, 0444},         {022, 0600, 0600},
        {077, 0750, 0750},          {0, 0444, 0444},
    };
    const bool root = ::geteuid() == 0;
    const uid_t owner = root ? test::kNobody : ::geteuid();
    const gid_t group = root ? test::kNobody : ::getegid();
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << std::oct << "umask " << c.umask << ", before "
                                        << (c.before ? *c.before : 0));
        TempDir dir;
        const std::string path = (dir.Path() / "Batch_COM1.bat").string();
        if (c.before) {
            dir.Write("Batch_COM1.bat", "old");
            ASSERT_EQ(::chown(path.c_str(), owner, group), 0);
            ASSERT_EQ(::chmod(path.c_str(), *c.before), 0);
        }
        {
            ScopedUmask mask(c.umask);
            ASSERT_FALSE(WriteBatchFile(path, "x"));
        }
        struct stat info {};
        ASSERT_EQ(::stat(path.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, c.mode);
        EXPECT_EQ(ReadFile(path), "x");
        if (c.before) {
            EXPECT_EQ(info.st_uid, owner);
            EXPECT_EQ(info.st_gid, group);
        }
    }
}

TEST(WriteBatchFileTest, ReportsAMissingDirectoryWithoutCreatingIt) {
    TempDir dir;
    const std::string path = (dir.Path() / "SondrelData" / "Batch_COM3.bat").string();
    const auto error = WriteBatchFile(path, "x");
    ASSERT_TRUE(error);
    EXPECT_EQ(error->error, ENOENT);
    EXPECT_EQ(error->text, path + " contains an incorrect path.");
    EXPECT_TRUE(Entries(dir.Path()).empty());
}

// Runs WriteBatchFile as a user the directory does not let write: taking away the write bits
// shuts out its owner, and "nobody" when the tests run as root (whom permissions do not bind),
// while both may still pass through it.
std::optional<BatchFileError> WriteWithoutPermission(const fs::path& directory,
                                                     const std::string& path) {
    fs::permissions(directory, fs::perms::owner_read | fs::perms::owner_exec |
                                   fs::perms::group_exec | fs::perms::others_exec);
    const auto report = test::RunUnprivileged([&] {
        const auto error = WriteBatchFile(path, "new");
        return error ? error->text : std::string();
    });
    fs::permissions(directory, fs::perms::owner_all);
    if (!report) return BatchFileError{0, "could not run without root's rights"};
    if (report->empty()) return std::nullopt;
    return BatchFileError{EACCES, *report};
}

// The new file is renamed over the path: a symbolic link standing there is replaced by the batch
// file, and whatever it pointed to is left as it was.
TEST(WriteBatchFileTest, ReplacesASymbolicLinkAndLeavesItsTarget) {
    TempDir dir;
    dir.Write("elsewhere.sh", "kept");
    const fs::path path = dir.Path() / "Batch_COM3.bat";
    fs::create_symlink(dir.Path() / "elsewhere.sh", path);
    ASSERT_FALSE(WriteBatchFile(path.string(), "/opt/Sondrel COM3@,5,A_1.raw,"));
    EXPECT_FALSE(fs::is_symlink(path));
    EXPECT_EQ(ReadFile(path.string()), "/opt/Sondrel COM3@,5,A_1.raw,");
    EXPECT_EQ(ReadFile((dir.Path() / "elsewhere.sh").string()), "kept");
}

TEST(WriteBatchFileTest, ReportsADeniedDirectoryAndLeavesTheOldFile) {
    TempDir dir;
    const std::string path = (dir.Path() / "Batch_COM3.bat").string();
    ASSERT_FALSE(WriteBatchFile(path, "old"));
    const auto error = WriteWithoutPermission(dir.Path(), path);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->text, "Access to " + path + " was denied.");
    EXPECT_EQ(ReadFile(path), "old");
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Batch_COM3.bat"});
}

TEST(WriteBatchFileTest, ReportsATargetThatIsADirectoryAndCleansUp) {
    TempDir dir;
    const fs::path target = dir.Path() / "Batch_COM3.bat";
    fs::create_directories(target / "inner");
    const auto error = WriteBatchFile(target.string(), "x");
    ASSERT_TRUE(error);
    EXPECT_NE(error->text.find(target.string()), std::string::npos);
    EXPECT_EQ(Entries(dir.Path()), std::vector<std::string>{"Batch_COM3.bat"});
}

TEST(BatchFileErrorTextTest, NamesThePathAndTheCause) {
    const struct {
        int error;
        std::string text;
    } cases[] = {
        {ENOENT, "/d/B.bat contains an incorrect path."},
        {ENOTDIR, "/d/B.bat contains an incorrect path."},
        {EACCES, "Access to /d/B.bat was denied."},
        {EPERM, "Access to /d/B.bat was denied."},
        {EROFS, "Access to /d/B.bat was denied."},
        {ETXTBSY, "Encountered a sharing violation while accessing /d/B.bat."},
        {EBUSY, "Encountered a sharing violation while accessing /d/B.bat."},
        {ENOSPC, "Disk full while accessing /d/B.bat."},
        {EIO,
         "An error occurred while accessing /d/B.bat: " + std::string(std::strerror(EIO)) + "."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BatchFileErrorText("/d/B.bat", c.error), c.text) << c.error;
    }
}

}  // namespace
}  // namespace sondrel::batch
