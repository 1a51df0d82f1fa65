/*
 * Checks how a selection becomes the command line of a batch file. ShellWord quotes single words,
 * and FormatBatchLine joins the executable, the switches and the launch argument, each quoted on
 * its own. The remaining tests cover what goes with that line: the batch file's path, the poll
 * interval to save and the directory put before the executable's name.
 */
#include "session/launch_line.h"

#include <gtest/gtest.h>

namespace sondrel::batch {
namespace {

// One character outside the plain set puts the whole word in single quotes, where a shell expands
// nothing. A single quote inside has to close the quoting, stand escaped and open it again: it's
// becomes 'it'\''s'. An empty word needs '' or it would vanish from the line.
TEST(ShellWordTest, LeavesPlainWordsBareAndQuotesTheRest) {
    const struct {
        const char* word;
        const char* written;
    } cases[] = {
        {"COM3@,5,GYRO_T0115.raw,DEPTH_T0115.raw,", "COM3@,5,GYRO_T0115.raw,DEPTH_T0115.raw,"},
        {"/opt/zyl/bin/Sondrel", "/opt/zyl/bin/Sondrel"},
        {"a+b-c:d", "a+b-c:d"},
        {"", "''"},
        {"GPS;reboot_1.raw,", "'GPS;reboot_1.raw,'"},
        {"$(x)_1.raw,", "'$(x)_1.raw,'"},
        {"`id`_1.raw,", "'`id`_1.raw,'"},
        {"GPS A_1.raw,", "'GPS A_1.raw,'"},
        {"it's_1.raw,", "'it'\\''s_1.raw,'"},
        {"PATH=/x/Sondrel", "'PATH=/x/Sondrel'"},
        {"~/bin/Sondrel", "'~/bin/Sondrel'"},
        {"a*b", "'a*b'"},
        {"tab\there", "'tab\there'"},
        {"\xe9t\xe9", "'\xe9t\xe9'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShellWord(c.word), c.written) << c.word;
    }
}

TEST(FormatBatchLineTest, WritesTheClassicLineForOrdinarySelections) {
    const struct {
        const char* directory;
        // Port, poll interval, categories and the one time stamp that is joined to each category;
        // without categories the argument ends after the poll interval.
        LaunchSelection selection;
        const char* line;
    } cases[] = {
        {"/opt/zyl/bin/",
         {"COM3", 5, {"GYRO", "DEPTH"}, "T0115"},
         "/opt/zyl/bin/Sondrel COM3@,5,GYRO_T0115.raw,DEPTH_T0115.raw,"},
        {"/opt/zyl/bin/",
         {"COM60", 0, {"GPS"}, "20240101"},
         "/opt/zyl/bin/Sondrel COM60@,0,GPS_20240101.raw,"},
        // The directory is used as it is; a missing separator is the setting's own.
        {"/opt/bin", {"COM1", 0, {"A"}, "1"}, "/opt/binSondrel COM1@,0,A_1.raw,"},
        {"", {"COM1", 0, {"A"}, "1"}, "Sondrel COM1@,0,A_1.raw,"},
        {"/opt/zyl/bin/", {"COM2", 7, {}, "T1"}, "/opt/zyl/bin/Sondrel COM2@,7,"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBatchLine(c.directory, c.selection), c.line);
    }
}

// Quoting is decided word by word: in the second line only the argument needs it, and /bin/Sondrel
// stays bare. The directory and the executable's name form one word, so the quotes enclose both.
TEST(FormatBatchLineTest, QuotesEachWordThatAShellWouldChange) {
    EXPECT_EQ(FormatBatchLine("/home/op/my tools/", {"COM3", 0, {"GPS;reboot"}, "1"}),
              "'/home/op/my tools/Sondrel' 'COM3@,0,GPS;reboot_1.raw,'");
    EXPECT_EQ(FormatBatchLine("/bin/", {"COM3", 2, {"GYRO", "$(x)"}, "T 1"}),
              "/bin/Sondrel 'COM3@,2,GYRO_T 1.raw,$(x)_T 1.raw,'");
}

// The switches are quoted because "=" is not a plain character; ":" is. Since they begin with "-",
// FindLaunchArgument passes over them and still finds the argument behind them.
TEST(FormatBatchLineTest, WritesTheSwitchesBeforeTheLaunchArgument) {
    EXPECT_EQ(
        FormatBatchLine("/bin/", {"COM3", 0, {"GPS"}, "1"}, {"--speed=2.5", "--start-at=10:00:00"}),
        "/bin/Sondrel '--speed=2.5' '--start-at=10:00:00' COM3@,0,GPS_1.raw,");
    EXPECT_EQ(FormatBatchLine("/bin/", {"COM3", 0, {"GPS"}, "1"}, {"--speed=max"}),
              "/bin/Sondrel '--speed=max' COM3@,0,GPS_1.raw,");
}

// The parts are joined without adding a separator, so the directory has to bring its own "/".
TEST(BatchFilePathTest, PutsTheFileInTheDataDirectoryNamedAfterThePort) {
    EXPECT_EQ(BatchFilePath("/srv/ship/", "COM3"), "/srv/ship/SondrelData/Batch_COM3.bat");
    EXPECT_EQ(BatchFilePath("/srv/ship", "COM12"), "/srv/shipSondrelData/Batch_COM12.bat");
}

// 0 is saved for an unticked box whatever the number says, and for a ticked one whose number is
// zero or negative.
TEST(SavedPollIntervalTest, WritesZeroUnlessTickedWithAPositiveNumber) {
    const struct {
        bool ticked;
        std::int32_t edit;
        std::int32_t saved;
    } cases[] = {{false, 9, 0},
                 {true, 9, 9},
                 {true, 0, 0},
                 {true, -4, 0},
                 {false, -4, 0},
                 {true, 2147483647, 2147483647},
                 {true, -2147483647 - 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(SavedPollInterval(c.ticked, c.edit), c.saved) << c.ticked << " " << c.edit;
    }
}

TEST(LaunchExecutableDirectoryTest, PrefersTheSettingThenTheRunningExecutable) {
    EXPECT_EQ(LaunchExecutableDirectory(std::string("/opt/zyl/")), "/opt/zyl/");
    // A setting that is present but empty still counts as set and leaves the executable's name
    // bare; only an absent one falls back to the running executable.
    EXPECT_EQ(LaunchExecutableDirectory(std::string("")), "");
    const std::string own = LaunchExecutableDirectory(std::nullopt);
    // Fatal, because front() and back() need a character to read.
    ASSERT_FALSE(own.empty());
    EXPECT_EQ(own.front(), '/');
    // The closing "/" matters, as FormatBatchLine puts the executable's name straight after the
    // directory.
    EXPECT_EQ(own.back(), '/');
    EXPECT_EQ(own, RunningExecutableDirectory());
}

}  // namespace
}  // namespace sondrel::batch
