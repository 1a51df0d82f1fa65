// The real program as a process: a selection saved through the dialog and run with
// `sh Batch_COM3.bat` plays onto a pseudo-terminal by itself, and a launch argument the replay
// rejects ends the program with status 0 after its message, written to standard error in
// unattended mode.
#include <gtest/gtest.h>
#include <signal.h>

#include <sstream>

#include "sondrel/version.h"
#include "tests/app/batch_dialog_fixture.h"
#include "tests/app/dialog_controls.h"
#include "tests/support/child_process.h"
#include "tests/support/wait_until.h"

namespace sondrel::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const std::string kSondrel = SONDREL_EXECUTABLE;

// Generous: sanitizer builds start slowly on a loaded machine.
constexpr auto kDeadline = 60s;

std::map<std::string, std::string> UnattendedEnvironment() {
    return {{"SONDREL_UNATTENDED", "1"}, {"QT_QPA_PLATFORM", "offscreen"}};
}

// The numbered payloads of `category` in the order they arrived.
std::vector<std::string> PayloadsOf(const std::string& received, const std::string& category) {
    std::vector<std::string> found;
    std::istringstream lines(received);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("$" + category + ",", 0) == 0) found.push_back(line + "\n");
    }
    return found;
}

bool HasLine(const std::string& text, const std::string& line) {
    std::istringstream lines(text);
    for (std::string each; std::getline(lines, each);) {
        if (each == line) return true;
    }
    return false;
}

// --version is answered before the toolkit starts: no display, no platform plugin, no data root
// and no ZYL40.CFG needed (the environment is emptied for it).
TEST(SondrelVersionTest, AnsweredWithoutADisplayOrConfiguration) {
    ChildProcess version({"env", "-i", "sh", "-c", "exec \"$0\" --version 1>&2", kSondrel}, {},
                         fs::temp_directory_path().string());
    EXPECT_EQ(version.WaitForExit(kDeadline), 0);
    EXPECT_EQ(version.Errors(), std::string("Sondrel ") + kVersion + "\n");
}

TEST_F(BatchDialogTest, SavedBatchFileRunByShellPlaysUnattended) {
    SetEnv("ZYLExe", fs::path(kSondrel).parent_path().string() + "/");
    {
        auto dialog = MakeDialog();
        Controls(dialog).portCombo.SetCurSel(2);
        Select(*dialog, {"GYRO", "DEPTH"}, "T0116");
        dialog->SaveSelections();
        ASSERT_TRUE(boxes_->Shown().empty());
    }
    const fs::path batchFile = root_.Path() / "SondrelData" / "Batch_COM3.bat";
    ASSERT_TRUE(fs::exists(batchFile));
    // A worker goes on with the next file of its category in the directory's own order; with
    // one file left per played category, its second round is certainly that file again.
    for (const std::string category : {"GYRO", "DEPTH"}) {
        for (const auto& stamp : kTimeStamps) {
            if (stamp != "T0116")
                fs::remove(root_.Path() / "SondrelData" / (category + "_" + stamp + ".raw"));
        }
    }

    ChildProcess shell({"sh", batchFile.string()}, UnattendedEnvironment(), root_.Path().string());

    // Each worker plays its file and, with no other file of its category, starts it again at
    // its end, so two rounds of each file arrive; the two workers' lines interleave, each in its
    // own order.
    std::string received;
    const auto enough = [&] {
        return PayloadsOf(received, "GYRO").size() >= 6 &&
               PayloadsOf(received, "DEPTH").size() >= 6;
    };
    ASSERT_TRUE(WaitUntil(
        [&] {
            received += com3_.ReadAvailable();
            return enough();
        },
        kDeadline))
        << received << "\nstandard error:\n"
        << shell.Errors();
    for (const std::string category : {"GYRO", "DEPTH"}) {
        std::vector<std::string> expected = Payloads(category, "T0116");
        const auto round = expected;
        expected.insert(expected.end(), round.begin(), round.end());
        auto got = PayloadsOf(received, category);
        got.resize(expected.size());
        EXPECT_EQ(got, expected) << category;
    }

    // The shell waits for Sondrel; SIGTERM is Sondrel's way out through Exit.
    std::vector<pid_t> children;
    ASSERT_TRUE(WaitUntil([&] { return !(children = shell.Children()).empty(); }, kDeadline));
    ASSERT_EQ(::kill(children.front(), SIGTERM), 0);
    EXPECT_EQ(shell.WaitForExit(kDeadline), std::optional<int>(0)) << shell.Errors();
    // The replay and its Start went through without a single box of the dialog.
    EXPECT_EQ(shell.Errors().find("Sondrel: "), std::string::npos) << shell.Errors();
}

TEST_F(BatchDialogTest, RejectedLaunchArgumentEndsTheProgramWithStatusZero) {
    // ZYLSHIP and the RAW files come from the fixture, so the real catalogue lists GYRO and T0115.
    const std::string launch = "COM3@,0,GYRO_T0115.raw,";
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"GYRO_T0115.raw,"},
         "Sondrel: Cannot find the serial port setting.  Please check the batch file format."},
        {{"@,0,GYRO_T0115.raw,"},
         "Sondrel: Cannot find the serial port setting.  Please check the batch file format."},
        {{"COM3@,0,NOPE_T0115.raw,"}, "Sondrel: Cannot find the category name:NOPE."},
        {{"COM3@,0,GYRO_T9.raw,"}, "Sondrel: The timestamp (T9) does not exist on the list."},
        // A playback switch with a bad value, named.
        {{"--speed=0", launch},
         "Sondrel: Invalid speed \"0\": give a number from 0.1 to 100, or max."},
        {{"--speed=max", "--start-at=7:30", launch},
         "Sondrel: Invalid start time \"7:30\": give a time of day as HH:MM:SS."},
        {{"--speed=fast"},
         "Sondrel: Invalid speed \"fast\": give a number from 0.1 to 100, or max."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        // The toolkit's own options come first and are never taken for the launch argument.
        std::vector<std::string> command = {kSondrel, "-platform", "offscreen"};
        command.insert(command.end(), c.arguments.begin(), c.arguments.end());
        ChildProcess sondrel(command, UnattendedEnvironment(), root_.Path().string());
        EXPECT_EQ(sondrel.WaitForExit(kDeadline), std::optional<int>(0));
        EXPECT_TRUE(HasLine(sondrel.Errors(), c.line)) << sondrel.Errors();
    }
    EXPECT_EQ(com3_.ReadAvailable(), "");
}

}  // namespace
}  // namespace sondrel::test
