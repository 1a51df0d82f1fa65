// The saved line run by a real shell: whatever the file names hold, the shell starts the
// program with the launch argument as one argument and runs nothing else.
#include <gtest/gtest.h>

#include <filesystem>

#include "session/batch_file.h"
#include "session/launch_line.h"
#include "tests/support/argument_recorder.h"
#include "tests/support/temp_dir.h"

namespace sondrel::batch {
namespace {

namespace fs = std::filesystem;
using test::TempDir;

// Writes each selection as a batch file, runs it and compares what the recorder received with the
// unquoted argument. The names carry separators, substitutions, quotes, redirections and a line
// break, each of which the shell would act on if the quoting let it through.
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
    // The program's directory is part of the line too, so it needs the same quoting as the
    // argument.
    const char* directories[] = {"bin/", "my tools/", "it's $(touch injected)/"};
    for (const char* subdirectory : directories) {
        for (const auto& selection : selections) {
            // A fresh directory for each combination keeps an earlier recording or "injected" file
            // from deciding the result.
            TempDir dir;
            const test::ArgumentRecorder recorder(dir.Root() + subdirectory);
            const fs::path batch = dir.Path() / "Batch_COM3.bat";
            const std::string argument = FormatLaunchArgument(selection);
            SCOPED_TRACE(argument);
            ASSERT_FALSE(
                WriteBatchFile(batch.string(), FormatBatchLine(recorder.Directory(), selection)));

            EXPECT_EQ(test::ArgumentRecorder::RunShell(dir.Path(), batch), 0);
            EXPECT_EQ(recorder.ArgumentCount(), "1");
            EXPECT_EQ(recorder.Argument(), argument);
            // An injected touch uses a relative name, so both the batch file's directory and the
            // program's are searched.
            EXPECT_FALSE(fs::exists(dir.Path() / "injected"));
            EXPECT_FALSE(fs::exists(fs::path(recorder.Directory()) / "injected"));
        }
    }
}

}  // namespace
}  // namespace sondrel::batch
