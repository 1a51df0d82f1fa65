// The saved line run by a real shell: whatever the file names hold, the shell starts the
// program with the launch argument as one argument and runs nothing else.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>

#include "batch_file.h"
#include "batch_launch_line.h"
#include "temp_dir.h"

namespace sondrel::batch {
namespace {

namespace fs = std::filesystem;
using test::ReadFile;
using test::TempDir;

// Runs `sh <batch file>` with `directory` as working directory; returns the exit status.
int RunShell(const fs::path& directory, const fs::path& batchFile) {
    const std::string command = "cd " + ShellWord(directory.string()) + " && sh " +
                                ShellWord(batchFile.string()) + " </dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A stand-in for the program that records how many arguments it got and the first one.
fs::path WriteRecorder(const TempDir& dir, const std::string& executableDirectory) {
    const fs::path program =
        dir.Path() / (executableDirectory.substr(dir.Root().size()) + "Sondrel");
    dir.Write(program.lexically_relative(dir.Path()).string(),
              "#!/bin/sh\nprintf '%s' \"$#\" > \"$(dirname \"$0\")/count\"\n"
              "printf '%s' \"$1\" > \"$(dirname \"$0\")/argument\"\n");
    fs::permissions(program, fs::perms::owner_all);
    return program;
}

TEST(BatchLineShellTest, PassesTheLaunchArgumentWholeAndRunsNothingElse) {
    const LaunchSelection selections[] = {
        {"COM3", 5, {"GYRO", "DEPTH"}, "T0115"},
        {"COM3", 0, {"GPS;touch injected;x"}, "1"},
        {"COM3", 0, {"$(touch injected)"}, "1"},
        {"COM3", 0, {"`touch injected`"}, "1"},
        {"COM3", 0, {"GPS A", "B'C"}, "T 1"},
        {"COM3", 0, {"a|touch injected", "b&&touch injected", "c>injected"}, "*"},
        {"COM3", 0, {"GPS"}, "1\ntouch injected"},
    };
    const char* directories[] = {"bin/", "my tools/", "it's $(touch injected)/"};
    for (const char* subdirectory : directories) {
        for (const auto& selection : selections) {
            TempDir dir;
            const std::string executableDirectory = dir.Root() + subdirectory;
            const fs::path program = WriteRecorder(dir, executableDirectory);
            const fs::path batch = dir.Path() / "Batch_COM3.bat";
            const std::string argument = FormatLaunchArgument(selection);
            SCOPED_TRACE(argument);
            ASSERT_FALSE(
                WriteBatchFile(batch.string(), FormatBatchLine(executableDirectory, selection)));

            EXPECT_EQ(RunShell(dir.Path(), batch), 0);
            EXPECT_EQ(ReadFile(program.parent_path() / "count"), "1");
            EXPECT_EQ(ReadFile(program.parent_path() / "argument"), argument);
            EXPECT_FALSE(fs::exists(dir.Path() / "injected"));
            EXPECT_FALSE(fs::exists(program.parent_path() / "injected"));
        }
    }
}

}  // namespace
}  // namespace sondrel::batch
