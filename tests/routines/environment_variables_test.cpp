/*
 * Tests the layer over the process environment that looks names up without regard to case. The
 * tests plant variables with setenv, which can leave several spellings of one name side by side,
 * then check what Get, Set and Remove make of them. All of them share one name, cleared before and
 * after each test.
 */
#include "routines/environment_variables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/text.h"

// Read directly, because Get returns a single value and would hide how many spellings the table
// holds.
extern char** environ;

namespace sondrel::env {
namespace {

// Every name in the process environment equal to `name` ignoring case, as the table holds it.
std::vector<std::string> Spellings(const std::string& name) {
    std::vector<std::string> names;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text(*entry);
        // Cut at the first =, since a value may contain more of them.
        const auto eq = text.find('=');
        if (eq != std::string::npos && text::EqualsNoCase(text.substr(0, eq), name)) {
            names.push_back(text.substr(0, eq));
        }
    }
    return names;
}

class Environment : public testing::Test {
  protected:
    void SetUp() override { Remove(kName); }
    void TearDown() override { Remove(kName); }
    static constexpr const char* kName = "SONDREL_ENV_TEST_Ship";
};

TEST_F(Environment, LookUpTriesTheExactNameFirstThenAnyCase) {
    // Inherited variables may stand in two spellings at once; only this layer's Set merges them.
    ::setenv("SONDREL_ENV_TEST_Ship", "mixed", 1);
    ::setenv("SONDREL_ENV_TEST_SHIP", "upper", 1);
    EXPECT_EQ(Get("SONDREL_ENV_TEST_Ship"), "mixed");
    EXPECT_EQ(Get("SONDREL_ENV_TEST_SHIP"), "upper");
    const auto other = Get("sondrel_env_test_ship");
    ASSERT_TRUE(other.has_value());
    // Neither spelling matches exactly, so either value is a right answer.
    EXPECT_TRUE(*other == "mixed" || *other == "upper") << *other;
    EXPECT_EQ(Get("SONDREL_ENV_TEST_Shi"), std::nullopt);
}

TEST_F(Environment, SettingReplacesEverySpellingAndRemoveTakesThemAll) {
    ::setenv("SONDREL_ENV_TEST_Ship", "a", 1);
    ::setenv("sondrel_env_test_ship", "b", 1);
    ASSERT_TRUE(Set("SONDREL_ENV_TEST_SHIP", "/data/Ship/"));
    // Both older spellings are gone, and the one entry left is spelled as in the last Set.
    EXPECT_EQ(Spellings(kName), std::vector<std::string>{"SONDREL_ENV_TEST_SHIP"});
    EXPECT_EQ(Get("SONDREL_ENV_TEST_ship"), "/data/Ship/");

    ASSERT_TRUE(Set("Sondrel_Env_Test_Ship", ""));  // empty values are values
    EXPECT_EQ(Get(kName), "");
    EXPECT_EQ(Spellings(kName), std::vector<std::string>{"Sondrel_Env_Test_Ship"});

    ::setenv("SONDREL_ENV_TEST_SHIP", "c", 1);
    Remove("sondrel_env_test_SHIP");
    EXPECT_TRUE(Spellings(kName).empty());
    EXPECT_EQ(Get(kName), std::nullopt);
}

TEST_F(Environment, TextThatCannotFormAnEntryIsRefused) {
    using namespace std::string_literals;
    ASSERT_TRUE(Set(kName, "kept"));
    struct Case {
        std::string name;
        std::string value;
    } cases[] = {
        {"", "x"},
        {"SONDREL_ENV_TEST_Ship=1", "x"},
        {"SONDREL_ENV_TEST_Ship\0X"s, "x"},
        {kName, "a\0b"s},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(Set(c.name, c.value)) << c.name;
        // A refused Set must leave the old value alone. Passed on as a C string, the name with the
        // NUL would end at "Ship" and overwrite this very variable.
        EXPECT_EQ(Get(kName), "kept") << c.name;
    }
    EXPECT_EQ(Get(""), std::nullopt);
    EXPECT_EQ(Get("SONDREL_ENV_TEST_Ship\0X"s), std::nullopt);
}

TEST_F(Environment, ReadersOnOtherThreadsSeeWholeValuesWhileOneThreadWrites) {
    // The values differ in length and text, so a mixture of the two would equal neither.
    const std::string values[] = {"/first/root/", "/second/longer/data/root/"};
    ASSERT_TRUE(Set(kName, values[0]));
    // Declared after the values the readers use, so the threads are joined before those are
    // destroyed.
    std::vector<std::jthread> readers;
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                // A spelling the writer never uses, so every read takes the search that ignores
                // case.
                const auto value = Get("sondrel_env_test_ship");
                ASSERT_TRUE(value.has_value());
                EXPECT_TRUE(*value == values[0] || *value == values[1]) << *value;
            }
        });
    }
    // Even rounds write the upper-case name with the first value, odd rounds kName with the
    // second. Every Set thus replaces an entry spelled differently, and no reader may find the
    // variable missing in between.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(Set(i % 2 ? kName : "SONDREL_ENV_TEST_SHIP", values[i % 2]));
}

}  // namespace
}  // namespace sondrel::env
