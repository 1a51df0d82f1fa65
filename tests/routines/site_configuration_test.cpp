/*
 * Runs the loader of ZYL40.CFG on files written to temporary directories and checks its result,
 * the environment variables it sets and the boxes it shows. The loader searches the system
 * directory, the executable's directory and the root, and reads only the first file found, line by
 * line, until the end or a line it cannot take. The environment outlives a test, so the fixture
 * removes the test variables before and after each of its tests, and the tables do so again for
 * each case.
 */
#include "routines/site_configuration.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/executable_path.h"
#include "routines/environment_variables.h"
#include "tests/routines/test_variables.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/temp_dir.h"

namespace sondrel {
namespace {

using namespace std::string_literals;
using test::TestVariables;
using test::Variables;

// Expected when none of the places holds the file.
const MessageBoxRequest kNotFound{"ZYL Error",
                                  "Unable to load ZYL Configuration.  ZYL40.CFG not found!",
                                  MessageButtons::Ok, MessageIcon::Exclamation, false};

// The path is that of the file actually read, and the line appears without its line end but
// otherwise untouched: not trimmed, not upper-cased, comment included.
MessageBoxRequest RefusedLine(const std::string& path, const std::string& line) {
    return {"DWK - File Read Error",
            "There was an error trying to read the ZYL Configuration File " + path +
                "\nUnable to understand line \"" + line + "\"\nContact ORVA TR61",
            MessageButtons::Ok, MessageIcon::Stop, false};
}

class SiteConfiguration : public testing::Test {
  protected:
    // Clearing first guards against variables the test process inherited; clearing afterwards
    // keeps this test's settings from the next one.
    void SetUp() override { test::RemoveTestVariables(); }
    void TearDown() override { test::RemoveTestVariables(); }

    // Loads `file` from the executable's place (the root place holds nothing).
    int Load(const std::string& file) {
        // Loops over cases rely on each write replacing the file of the case before.
        exeDir_.Write("ZYL40.CFG", file);
        return LoadSiteConfiguration({exeDir_.Path().string(), rootDir_.Path().string()});
    }

    test::TempDir exeDir_;
    test::TempDir rootDir_;
    test::ScriptedBoxes boxes_;
};

TEST_F(SiteConfiguration, FilesGiveTheirEnvironmentAndResult) {
    const std::string x1016(1016, 'x');  // "ZYLT_A=" + 1016 = 1023 characters
    // A line may hold 1023 characters, not counting LF or CR LF. One more, as in 7 + 1016 + 1 =
    // 1024, ends the reading quietly: earlier assignments stay, later lines are not read, and the
    // result is still 1.
    struct Case {
        const char* what;
        Variables inherited;
        std::string file;
        Variables expected;
    } cases[] = {
        {"plain lines",
         {},
         "ZYLT_A=1\nZYLT_B=/data/ship/\n",
         {{"ZYLT_A", "1"}, {"ZYLT_B", "/data/ship/"}}},
        {"names upper-cased, values keep case",
         {},
         "zylt_Ship=/data/Ship/\n",
         {{"ZYLT_SHIP", "/data/Ship/"}}},
        {"comments and free text",
         {},
         "; ZYLT_A=1\n[site]\nfree text\n\nZYLT_B=2 ; set\n",
         {{"ZYLT_B", "2 "}}},
        {"= only in the comment", {}, "ZYLT_A;=1\n;ZYLT_B=2\n", {}},
        {"blanks around =", {}, " \tZYLT_A = b \t\n", {{"ZYLT_A ", " b"}}},
        {"blanks before a comment stay",
         {},
         "ZYLT_A=b  ;c\nZYLT_B=  ;c\nZYLT_C=  \n",
         {{"ZYLT_A", "b  "}, {"ZYLT_B", "  "}}},
        {"empty value leaves the inherited one",
         {{"ZYLT_A", "old"}},
         "ZYLT_A=\nZYLT_A=;x\n",
         {{"ZYLT_A", "old"}}},
        {"empty name is ignored", {}, "=5\n \t=6\nZYLT_A=1\n", {{"ZYLT_A", "1"}}},
        {"two =", {}, "ZYLT_A=b=c\n", {{"ZYLT_A", "b=c"}}},
        {"later line wins in any case", {}, "ZYLT_A=1\nzylt_a=2\n", {{"ZYLT_A", "2"}}},
        {"replaces an inherited spelling",
         {{"Zylt_A", "old"}},
         "ZYLT_A=new\n",
         {{"ZYLT_A", "new"}}},
        {"last line without line end",
         {},
         "ZYLT_A=1\nZYLT_B=2",
         {{"ZYLT_A", "1"}, {"ZYLT_B", "2"}}},
        {"CR LF", {}, "ZYLT_A=1\r\nZYLT_B=2\r\n", {{"ZYLT_A", "1"}, {"ZYLT_B", "2"}}},
        {"CR LF and no last line end",
         {},
         "ZYLT_A=1\r\nZYLT_B=2",
         {{"ZYLT_A", "1"}, {"ZYLT_B", "2"}}},
        {"1023 characters",
         {},
         "ZYLT_A=" + x1016 + "\nZYLT_B=2\n",
         {{"ZYLT_A", x1016}, {"ZYLT_B", "2"}}},
        {"1023 characters and CR LF",
         {},
         "ZYLT_A=" + x1016 + "\r\nZYLT_B=2\r\n",
         {{"ZYLT_A", x1016}, {"ZYLT_B", "2"}}},
        {"1023 characters, last line", {}, "ZYLT_A=" + x1016, {{"ZYLT_A", x1016}}},
        {"1024 characters end the reading",
         {},
         "ZYLT_A=1\nZYLT_B=" + x1016 + "y\nZYLT_C=3\n",
         {{"ZYLT_A", "1"}}},
        {"1024 characters at the end", {}, "ZYLT_A=1\nZYLT_B=" + x1016 + "y", {{"ZYLT_A", "1"}}},
        {"a line without end of any length", {}, std::string(100000, 'z'), {}},
        {"empty file", {{"ZYLT_A", "old"}}, "", {{"ZYLT_A", "old"}}},
    };
    for (const auto& c : cases) {
        test::RemoveTestVariables();
        // setenv keeps the spelling given, so "Zylt_A" really stands in the environment before
        // loading. Afterwards ZYLT_A is expected alone, not beside the old entry.
        for (const auto& [name, value] : c.inherited) ::setenv(name.c_str(), value.c_str(), 1);
        EXPECT_EQ(Load(c.file), 1) << c.what;
        // The whole set is compared, so a variable that should not have been set fails the case as
        // well.
        EXPECT_EQ(TestVariables(), c.expected) << c.what;
    }
    // The boxes of all cases add up, so one look at the end shows that ignored and overlong lines
    // bring none.
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(SiteConfiguration, LookUpsInAnyCaseFindTheLoadedName) {
    // Without a loaded file the look-ups below would mean nothing, hence the assertion that stops
    // the test.
    ASSERT_EQ(Load("ZYLT_Ship=/data/ship/\n"), 1);
    EXPECT_EQ(env::Get("ZYLT_SHIP"), "/data/ship/");
    EXPECT_EQ(env::Get("ZYLT_Ship"), "/data/ship/");
}

TEST_F(SiteConfiguration, RefusedAssignmentStopsTheReadingWithTheRawLine) {
    // A zero byte cannot stand in an environment entry; the line shows exactly as read.
    const std::string refused = " \tzylt_\0b = 2 ;note"s;
    // The s suffix gives the text its full length; a plain C string would end at the zero byte.
    // Reading stops at the refused line with result 0: ZYLT_A from the line before stays set and
    // ZYLT_C is never reached.
    EXPECT_EQ(Load("ZYLT_A=1\n" + refused + "\r\nZYLT_C=3\n"), 0);
    EXPECT_EQ(TestVariables(), (Variables{{"ZYLT_A", "1"}}));
    const std::string path = (exeDir_.Path() / "ZYL40.CFG").string();
    EXPECT_EQ(boxes_->Shown(), std::vector{RefusedLine(path, refused)});

    boxes_->Clear();
    test::RemoveTestVariables();
    // Here the zero byte stands in the value instead of the name, and the line is refused just the
    // same.
    EXPECT_EQ(Load("ZYLT_A=\0\n"s), 0);
    EXPECT_EQ(boxes_->Shown(), std::vector{RefusedLine(path, "ZYLT_A=\0"s)});
}

TEST_F(SiteConfiguration, FileBesideTheExecutableComesFirstThenTheRoot) {
    // The files are not merged. In the first case ZYLT_B stands only in the root's file and must
    // stay unset, because the file beside the executable was found first.
    struct Case {
        const char* what;
        const char* exeFile;   // nullptr: none
        const char* rootFile;  // nullptr: none
        bool exeDirKnown;
        int result;
        Variables expected;
    } cases[] = {
        {"both", "ZYLT_A=exe\n", "ZYLT_A=root\nZYLT_B=root\n", true, 1, {{"ZYLT_A", "exe"}}},
        {"root only", nullptr, "ZYLT_B=root\n", true, 1, {{"ZYLT_B", "root"}}},
        {"executable's directory unknown",
         "ZYLT_A=exe\n",
         "ZYLT_B=root\n",
         false,
         1,
         {{"ZYLT_B", "root"}}},
        {"neither", nullptr, nullptr, true, 0, {{"ZYLT_KEPT", "inherited"}}},
    };
    for (const auto& c : cases) {
        test::RemoveTestVariables();
        boxes_->Clear();
        // Stands for a variable from outside that no file mentions; it must survive whichever file
        // is read, or none.
        env::Set("ZYLT_KEPT", "inherited");
        test::TempDir exeDir;
        test::TempDir rootDir;
        if (c.exeFile) exeDir.Write("ZYL40.CFG", c.exeFile);
        if (c.rootFile) rootDir.Write("ZYL40.CFG", c.rootFile);
        // An unknown executable directory is skipped, even though a file has been written there,
        // and the search goes on to the root.
        SiteConfigurationPlaces places{std::nullopt, rootDir.Root()};
        if (c.exeDirKnown) places.executableDirectory = exeDir.Path().string();
        EXPECT_EQ(LoadSiteConfiguration(places), c.result) << c.what;
        Variables expected = c.expected;
        // The "neither" case lists ZYLT_KEPT itself; emplace leaves an entry that is already there
        // alone.
        expected.emplace("ZYLT_KEPT", "inherited");
        EXPECT_EQ(TestVariables(), expected) << c.what;
        const auto boxes = boxes_->Shown();
        // No file here holds a refused line, so a result of 0 can only mean that none was found.
        EXPECT_EQ(boxes, c.result == 0 ? std::vector{kNotFound} : std::vector<MessageBoxRequest>{})
            << c.what;
    }
}

// /etc/sondrel/ comes before the executable's directory; a program that has its settings
// already may ask for no word about a missing file.
TEST_F(SiteConfiguration, TheSystemDirectoryComesFirstAndAMissingFileMayBeQuiet) {
    test::TempDir systemDir;
    systemDir.Write("ZYL40.CFG", "ZYLT_A=system\n");
    exeDir_.Write("ZYL40.CFG", "ZYLT_A=exe\nZYLT_B=exe\n");
    // The system directory is the last member but the first place searched, so the order of
    // members is not the order of search.
    SiteConfigurationPlaces places{exeDir_.Path().string(), rootDir_.Root(), systemDir.Root()};
    EXPECT_EQ(LoadSiteConfiguration(places), 1);
    EXPECT_EQ(TestVariables(), (Variables{{"ZYLT_A", "system"}}));
    EXPECT_TRUE(boxes_->Shown().empty());

    test::RemoveTestVariables();
    const test::TempDir empty;
    places = {empty.Root(), empty.Root(), empty.Root()};
    // Quiet drops only the box; the result is still 0. The same call without the argument shows
    // the box.
    EXPECT_EQ(LoadSiteConfiguration(places, MissingSiteConfiguration::kQuiet), 0);
    EXPECT_TRUE(boxes_->Shown().empty());
    EXPECT_EQ(LoadSiteConfiguration(places), 0);
    EXPECT_EQ(boxes_->Shown(), std::vector{kNotFound});
    EXPECT_EQ(DefaultSiteConfigurationPlaces().systemDirectory, "/etc/sondrel/");
}

TEST_F(SiteConfiguration, DirectoryNamedLikeTheFileIsNotAFile) {
    // A check for mere existence would stop at this directory; the search has to pass over it and
    // reach the root's file.
    std::filesystem::create_directory(exeDir_.Path() / "ZYL40.CFG");
    rootDir_.Write("ZYL40.CFG", "ZYLT_B=root\n");
    EXPECT_EQ(LoadSiteConfiguration({exeDir_.Path().string(), rootDir_.Path().string()}), 1);
    EXPECT_EQ(TestVariables(), (Variables{{"ZYLT_B", "root"}}));
}

TEST_F(SiteConfiguration, PathsJoinWithOneSeparatorAndHaveNoLengthLimit) {
    // Three names of 200 characters, since common file systems allow at most 255 for a single
    // name. Together they make 602.
    const std::string deep =
        std::string(200, 'd') + "/" + std::string(200, 'e') + "/" + std::string(200, 'f');
    // The zero byte provokes the refusal box, which is where the joined path can be read back in
    // full.
    rootDir_.Write(deep + "/ZYL40.CFG", "ZYLT_A=\0"s);
    const std::string root = (rootDir_.Path() / deep).string();
    // With or without a slash at the end, the place must give the same path, with one separator
    // before the file name.
    for (const std::string& given : {root, root + "/"}) {
        boxes_->Clear();
        EXPECT_EQ(LoadSiteConfiguration({std::nullopt, given}), 0);
        EXPECT_EQ(boxes_->Shown(), std::vector{RefusedLine(root + "/ZYL40.CFG", "ZYLT_A=\0"s)});
    }
}

TEST(SiteConfigurationPlaces, DefaultsAreTheExecutablesDirectoryThenTheRoot) {
    const char* binaryDir = SONDREL_TEST_BINARY_DIR;
    const auto places = DefaultSiteConfigurationPlaces();
    // Asserted because the next check dereferences the optional.
    ASSERT_TRUE(places.executableDirectory.has_value());
    // Resolving both sides removes symbolic links, so two spellings of one directory compare
    // equal.
    EXPECT_EQ(std::filesystem::canonical(*places.executableDirectory),
              std::filesystem::canonical(std::string(binaryDir) + "/tests/routines"));
    EXPECT_EQ(places.executableDirectory, ExecutableDirectory());
    EXPECT_EQ(places.rootDirectory, "/");
}

}  // namespace
}  // namespace sondrel
