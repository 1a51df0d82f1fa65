/*
 * Writes small configuration files, loads them, and compares the resulting environment variables
 * and message boxes with the expected ones. The process environment is shared by all tests, so the
 * test variables are removed around each test and again before each row that sets them. The
 * scripted boxes keep what was shown, which lets a test check both the wording of a failure and
 * the silence of a success.
 */
#include "routines/configuration_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "tests/routines/test_variables.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

using namespace std::string_literals;
using test::TestVariables;
using test::Variables;

MessageBoxRequest StopBox(std::string caption, std::string text) {
    return {std::move(caption), std::move(text), MessageButtons::Ok, MessageIcon::Stop, false};
}

class ConfigurationFile : public testing::Test {
  protected:
    void SetUp() override { test::RemoveTestVariables(); }
    void TearDown() override { test::RemoveTestVariables(); }

    std::string Write(const std::string& bytes) { return dir_.Write("site.cfg", bytes).string(); }

    test::TempDir dir_;
    test::ScriptedBoxes boxes_;
};

TEST_F(ConfigurationFile, SettingsAreAppliedAsWritten) {
    const std::string x124(124, 'x');  // "ZYLT_A=" + 124 = one whole piece of 131
    struct Case {
        const char* what;
        Variables inherited;
        std::string file;
        // A semicolon cuts off the rest of the line, but blanks are never trimmed: "zylt_k = Mixed
        // " sets the name "zylt_k " to " Mixed ". In the row of 200 characters the first piece
        // ends after 7 + 124 = 131, so the remaining 7 + 62 = 69 start exactly at "ZYLT_B=" and
        // count as a setting of their own.
        Variables expected;
    } cases[] = {
        {"comments",
         {{"ZYLT_B", "old"}},
         "ZYLT_A=1\n; ZYLT_B=2\nZYLT_C=3;note\nZYLT_D=4 ;x\n",
         {{"ZYLT_A", "1"}, {"ZYLT_B", "old"}, {"ZYLT_C", "3"}, {"ZYLT_D", "4 "}}},
        {"case and blanks kept", {}, "zylt_k = Mixed \n", {{"zylt_k ", " Mixed "}}},
        {"lines without = are skipped", {}, "[site]\nZYLT_A\n\nZYLT_B=2", {{"ZYLT_B", "2"}}},
        {"empty setting is skipped", {}, ";ZYLT_A=1\n", {}},
        {"NAME= removes in any case",
         {{"zylt_e", "old"}, {"ZYLT_F", "f"}},
         "ZYLT_E=\n",
         {{"ZYLT_F", "f"}}},
        {"later setting wins in any case", {}, "ZYLT_A=1\nzylt_a=2\n", {{"zylt_a", "2"}}},
        {"two =", {}, "ZYLT_A=b=c\n", {{"ZYLT_A", "b=c"}}},
        {"CR LF", {}, "ZYLT_A=1\r\nZYLT_B=2\r\n", {{"ZYLT_A", "1"}, {"ZYLT_B", "2"}}},
        {"200 characters are two pieces",
         {},
         "ZYLT_A=" + x124 + "ZYLT_B=" + std::string(62, 'y') + "\n",
         {{"ZYLT_A", x124}, {"ZYLT_B", std::string(62, 'y')}}},
        {"131 characters and CR LF",
         {},
         "ZYLT_A=" + x124 + "\r\nZYLT_B=2\r\n",
         {{"ZYLT_A", x124}, {"ZYLT_B", "2"}}},
        {"empty file", {{"ZYLT_A", "old"}}, "", {{"ZYLT_A", "old"}}},
    };
    for (const auto& c : cases) {
        test::RemoveTestVariables();
        // Set directly, before the load, to stand for variables the process inherited.
        for (const auto& [name, value] : c.inherited) ::setenv(name.c_str(), value.c_str(), 1);
        EXPECT_TRUE(LoadConfigurationFile(Write(c.file))) << c.what;
        EXPECT_EQ(TestVariables(), c.expected) << c.what;
    }
    // The boxes are not cleared between rows, so this covers every load above.
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(ConfigurationFile, RefusedSettingStopsTheLoadAndNamesTheSetting) {
    struct Case {
        std::string line;
        // What is left of the line after the comment is cut, as the box quotes it.
        // "ZYLT_F;ZYLT_G=1" has its only = in the comment, so "ZYLT_F" remains and is refused, not
        // skipped like a line with no = at all. The s suffix keeps the NUL bytes inside the
        // strings.
        std::string setting;
    } cases[] = {
        {"=5", "=5"},
        {"ZYLT_F;ZYLT_G=1", "ZYLT_F"},
        {"=;x", "="},
        {"ZYLT_\0N=1"s, "ZYLT_\0N=1"s},
        {"ZYLT_\0N="s, "ZYLT_\0N="s},
    };
    for (const auto& c : cases) {
        test::RemoveTestVariables();
        boxes_->Clear();
        // The bad line stands between two good ones: ZYLT_A stays set, and ZYLT_C is never
        // reached.
        const std::string path = Write("ZYLT_A=1\n" + c.line + "\nZYLT_C=3\n");
        EXPECT_FALSE(LoadConfigurationFile(path)) << c.setting;
        EXPECT_EQ(TestVariables(), (Variables{{"ZYLT_A", "1"}})) << c.setting;
        EXPECT_EQ(
            boxes_->Shown(),
            std::vector{StopBox("File Read Error", "Error reading the Configuration File " + path +
                                                       "\nin line \"" + c.setting + "\"")})
            << c.setting;
    }
}

TEST_F(ConfigurationFile, FileThatCannotBeOpenedIsReported) {
    // A directory needs its own case: on Linux it can be opened for reading, and only the read
    // itself fails.
    std::filesystem::create_directory(dir_.Path() / "directory.cfg");
    for (const std::string& path :
         {(dir_.Path() / "missing.cfg").string(), (dir_.Path() / "directory.cfg").string()}) {
        boxes_->Clear();
        EXPECT_FALSE(LoadConfigurationFile(path));
        EXPECT_EQ(boxes_->Shown(),
                  std::vector{
                      StopBox("File Open Error", "Error opening the Configuration File\n" + path)});
    }
}

}  // namespace
}  // namespace sondrel
