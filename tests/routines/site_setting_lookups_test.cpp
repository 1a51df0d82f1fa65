/*
 * Checks how environment lookups for paths and plain values, and the text lookup for system error
 * codes, answer present, empty and missing input. A test sets a variable, calls a lookup, then
 * compares the result and the warnings that the scripted boxes recorded. The fixture removes the
 * ZYLT_ variables around each of its tests, so none depends on what another left behind.
 */
#include "routines/site_setting_lookups.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>

#include "routines/environment_variables.h"
#include "tests/routines/test_variables.h"
#include "tests/support/scripted_boxes.h"

namespace sondrel {
namespace {

MessageBoxRequest Warning(std::string caption, std::string text) {
    return {std::move(caption), std::move(text), MessageButtons::Ok, MessageIcon::Exclamation,
            false};
}

class EnvironmentHelpers : public testing::Test {
  protected:
    void SetUp() override { test::RemoveTestVariables(); }
    void TearDown() override { test::RemoveTestVariables(); }
    test::ScriptedBoxes boxes_;
};

TEST_F(EnvironmentHelpers, PathTurnsBackslashesIntoSlashesAndKeepsTheConversion) {
    ASSERT_TRUE(env::Set("ZYLT_SHIP", "C:\\data\\Ship\\"));
    EXPECT_EQ(GetEnvironmentPath("ZYLT_Ship"), "C:/data/Ship/");
    // Reading the variable directly shows that the converted path was stored back in the
    // environment, not just returned.
    EXPECT_EQ(env::Get("ZYLT_SHIP"), "C:/data/Ship/");
    EXPECT_EQ(GetEnvironmentPath("ZYLT_SHIP"), "C:/data/Ship/");

    ASSERT_TRUE(env::Set("ZYLT_PLAIN", "/data/ship/"));
    EXPECT_EQ(GetEnvironmentPath("ZYLT_PLAIN"), "/data/ship/");
    // A path that is set but empty counts as defined and raises no box, whereas
    // GetEnvironmentValue warns about an empty variable just as about a missing one.
    ASSERT_TRUE(env::Set("ZYLT_EMPTY", ""));
    EXPECT_EQ(GetEnvironmentPath("ZYLT_EMPTY"), "");
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(EnvironmentHelpers, MissingPathWarnsWithTheNameAsGiven) {
    EXPECT_EQ(GetEnvironmentPath("ZYLT_Missing"), "");
    EXPECT_EQ(boxes_->Shown(),
              std::vector{Warning("DWK - System Manager Error",
                                  "Environment variable ZYLT_Missing is not defined.\nPlease "
                                  "report to System Manager.")});
}

TEST_F(EnvironmentHelpers, ValueIsLookedUpUnderTheUpperCasedNameAndGivenExactly) {
    ASSERT_TRUE(env::Set("ZYLT_EXE", "C:\\Zyl\\Exe\\ "));
    std::string value = "stale";
    GetEnvironmentValue("zylt_exe", value);
    EXPECT_EQ(value, "C:\\Zyl\\Exe\\ ");
    EXPECT_TRUE(boxes_->Shown().empty());
}

TEST_F(EnvironmentHelpers, MissingOrEmptyValueWarnsWithTheUpperCasedName) {
    ASSERT_TRUE(env::Set("ZYLT_EMPTY", ""));
    for (const char* name : {"zylt_missing", "zylt_Empty"}) {
        // Boxes accumulate, so without this the second name would be compared against two
        // warnings.
        boxes_->Clear();
        // A non-empty start value proves that the lookup clears its output on failure.
        std::string value = "stale";
        GetEnvironmentValue(name, value);
        EXPECT_EQ(value, "");
        const std::string upper =
            name == std::string("zylt_missing") ? "ZYLT_MISSING" : "ZYLT_EMPTY";
        EXPECT_EQ(boxes_->Shown(),
                  std::vector{Warning("System Manager Error",
                                      "System Manager Error:\nEnvironment variable " + upper +
                                          " is not defined.\nPlease report to System Manager.")});
    }
}

TEST(GetSystemErrorText, GivesTheSystemTextOrNothing) {
    struct Case {
        int code;
        std::optional<std::string> text;
    } cases[] = {
        {ENOENT, "No such file or directory"},
        {EACCES, "Permission denied"},
        {EBUSY, "Device or resource busy"},
        {0, "Success"},
        {-1, std::nullopt},
        {100000, std::nullopt},
    };
    // Code 0 has a text of its own; only codes unknown to the system, here -1 and 100000, give
    // nullopt.
    for (const auto& c : cases) EXPECT_EQ(GetSystemErrorText(c.code), c.text) << c.code;
}

}  // namespace
}  // namespace sondrel
