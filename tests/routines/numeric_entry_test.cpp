/*
 * Drives the validation of typed numbers, as doubles and as 32-bit integers, through tables of
 * text, return code, value and message box. Code 0 means accepted, with the value stored and the
 * text trimmed or replaced by the default text. Code 1 means an empty or default text while no
 * default is in use, and code 2 a refusal explained in a box. On 1 and 2 the value and the text
 * stay as they were. A scripted service catches the boxes, and the fixture hands them over one at
 * a time.
 */
#include "routines/numeric_entry.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

#include "platform/text.h"
#include "routines/message_box_service.h"
#include "tests/support/scripted_boxes.h"

namespace sondrel {
namespace {

// Records the boxes shown while a test runs.
class NumericEntry : public ::testing::Test {
  protected:
    // The one box shown since the last call ("" when none), as "<caption>|<text>".
    std::string TakeBox() {
        // The boxes are copied before the record is cleared; clearing lets the next case start
        // from none.
        auto shown = boxes_->Shown();
        boxes_->Clear();
        if (shown.empty()) return "";
        // Icon, button and owner are the same for every box here, so they are checked once and the
        // tables list only caption and text.
        EXPECT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].icon, MessageIcon::Exclamation);
        EXPECT_EQ(shown[0].buttons, MessageButtons::Ok);
        EXPECT_FALSE(shown[0].ownedByMainWindow);
        return shown[0].caption + "|" + shown[0].text;
    }

    test::ScriptedBoxes boxes_;
};

// Boxes for texts that cannot be read as a number at all. A readable number outside the range gets
// a box naming the limit instead.
constexpr const char* kDoubleParse =
    "User Input Error|Unreadable characters in Depth.  Digits only, please.";
constexpr const char* kIntParse = "User Input Error|Please enter an integer value for Count";

TEST_F(NumericEntry, DoubleTextsBetweenZeroAndHundred) {
    // Both limits belong to the range: 0 and 100 pass, 100.0001 does not. A number too large for a
    // double, such as 1e999, counts as above the maximum and not as unreadable.
    struct Case {
        const char* text;
        int code;
        double value;
        const char* textAfter;
        const char* box;
    } cases[] = {
        {" 12.5 ", 0, 12.5, "12.5", ""},
        {"\t12.5\r\n", 0, 12.5, "12.5", ""},
        {"1e2", 0, 100, "1e2", ""},
        {"100", 0, 100, "100", ""},
        {"0", 0, 0, "0", ""},
        {"+.5", 0, 0.5, "+.5", ""},
        {"7.", 0, 7, "7.", ""},
        {"12.5abc", 2, -1, "12.5abc", kDoubleParse},
        {"12 5", 2, -1, "12 5", kDoubleParse},
        {"1,5", 2, -1, "1,5", kDoubleParse},
        {".", 2, -1, ".", kDoubleParse},
        {"1e", 2, -1, "1e", kDoubleParse},
        // Spellings a C scan would take but an operator does not mean as a number.
        {"inf", 2, -1, "inf", kDoubleParse},
        {"-INFINITY", 2, -1, "-INFINITY", kDoubleParse},
        {"nan", 2, -1, "nan", kDoubleParse},
        {"0x10", 2, -1, "0x10", kDoubleParse},
        {"100.0001", 2, -1, "100.0001", "User Input Error|Maximum value for Depth is 100.000000."},
        {"1e999", 2, -1, "1e999", "User Input Error|Maximum value for Depth is 100.000000."},
        {"-0.5", 2, -1, "-0.5", "User Input Error|Minimum value for Depth is 0.000000."},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        // No accepted case yields -1, so finding it afterwards shows that a refusal stored
        // nothing.
        double value = -1;
        // The default of 50 is in use but must not appear, because none of these texts is empty.
        EXPECT_EQ(ValidateDoubleEntry(text, "Depth", 0, 100, 50, "", value, true), c.code)
            << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        EXPECT_EQ(text, c.textAfter) << c.text;
        EXPECT_EQ(TakeBox(), c.box) << c.text;
    }
}

TEST_F(NumericEntry, IntegerTextsBetweenOneAndTen) {
    // Integers are read more strictly than doubles: "+5" is refused, although "+.5" passes as a
    // double. The width matters as well: 4294967297 is 2^32 + 1 and would wrap to 1, inside the
    // range, so it must count as unreadable. 2147483647 still fits and is reported as above the
    // maximum.
    struct Case {
        const char* text;
        int code;
        int value;
        const char* box;
    } cases[] = {
        {"007", 0, 7, ""},
        {" 10 ", 0, 10, ""},
        {"1", 0, 1, ""},
        {"+5", 2, -1, kIntParse},
        {"3.5", 2, -1, kIntParse},
        {"5 6", 2, -1, kIntParse},
        {"-", 2, -1, kIntParse},
        {"5-", 2, -1, kIntParse},
        // Beyond 32 bits is not an integer value the field can hold, rather than a wrapped one.
        {"4294967297", 2, -1, kIntParse},
        {"-2147483649", 2, -1, kIntParse},
        {"11", 2, -1, "User Input Error|Maximum value for Count is 10."},
        {"2147483647", 2, -1, "User Input Error|Maximum value for Count is 10."},
        {"-3", 2, -1, "User Input Error|Minimum value for Count is 1."},
        {"0", 2, -1, "User Input Error|Minimum value for Count is 1."},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        std::int32_t value = -1;
        EXPECT_EQ(ValidateIntegerEntry(text, "Count", 1, 10, 4, "", value, true), c.code) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
        // Accepted text loses only its outer blanks, so "007" is not rewritten as "7".
        EXPECT_EQ(text, c.code == 0 ? std::string(text::Trim(c.text)) : std::string(c.text))
            << c.text;
        EXPECT_EQ(TakeBox(), c.box) << c.text;
    }
}

TEST_F(NumericEntry, EmptyOrDefaultTextTakesTheDefaultOnlyWhenInUse) {
    // Blanks are trimmed before the comparison, so " Auto " counts as the default text. With the
    // default in use, the value becomes 2.5 and the text "Auto"; otherwise even the blanks of "
    // " are left in place.
    struct Case {
        const char* text;
        bool useDefault;
        int code;
        double value;
        const char* textAfter;
    } cases[] = {
        {"", false, 1, -1, ""},           {"   ", false, 1, -1, "   "},
        {"", true, 0, 2.5, "Auto"},       {" \t ", true, 0, 2.5, "Auto"},
        {" Auto ", true, 0, 2.5, "Auto"}, {"Auto", false, 1, -1, "Auto"},
    };
    for (const auto& c : cases) {
        std::string text = c.text;
        double value = -1;
        EXPECT_EQ(ValidateDoubleEntry(text, "Depth", 0, 100, 2.5, "Auto", value, c.useDefault),
                  c.code)
            << "'" << c.text << "'";
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(text, c.textAfter);
        // Code 1 brings no box either, so the caller alone learns of the missing entry.
        EXPECT_EQ(TakeBox(), "");
    }
    // The comparison is exact: "auto" is not the default text, and then it is no number either.
    std::string text = "auto";
    double value = -1;
    EXPECT_EQ(ValidateDoubleEntry(text, "Depth", 0, 100, 2.5, "Auto", value, true), 2);
    EXPECT_EQ(TakeBox(), kDoubleParse);
    // A default text that reads as a number still stands for the default.
    std::string seven = "7";
    std::int32_t number = -1;
    // The text 7 lies within 1 to 10 and would be accepted if read as a number; code 1 shows that
    // the default text is compared first.
    EXPECT_EQ(ValidateIntegerEntry(seven, "Count", 1, 10, 4, "7", number, false), 1);
    EXPECT_EQ(number, -1);
}

TEST_F(NumericEntry, MinimumAboveMaximumRejectsEverything) {
    // With limits of 20 and 10, the number 15 breaks both, and its box shows that the minimum is
    // reported first. 25 passes the minimum and so names the maximum.
    const char* expected[][2] = {
        {"5", "User Input Error|Minimum value for Depth is 20.000000."},
        {"15", "User Input Error|Minimum value for Depth is 20.000000."},
        {"25", "User Input Error|Maximum value for Depth is 10.000000."},
    };
    for (const auto& e : expected) {
        std::string text = e[0];
        double value = -1;
        EXPECT_EQ(ValidateDoubleEntry(text, "Depth", 20, 10, 0, "", value, false), 2);
        EXPECT_EQ(TakeBox(), e[1]);
    }
    std::string text = "-90.5";
    double value = 0;
    ValidateDoubleEntry(text, "Latitude", -90, 90, 0, "", value, false);
    EXPECT_EQ(TakeBox(), "User Input Error|Minimum value for Latitude is -90.000000.");
}

// Qt adopts the operator's locale at start-up; the point stays the decimal separator.
TEST_F(NumericEntry, NumbersKeepTheirPointUnderAnotherLocale) {
    // Copied into a string because later setlocale calls may overwrite the storage behind the
    // returned pointer.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8")) {
        GTEST_SKIP() << "no locale with a decimal comma installed";
    }
    std::string text = "12.5";
    double value = 0;
    // The maximum of 10 makes 12.5 fail on range, so a single call covers both directions: the
    // point must be read as a decimal point and the limit printed with one.
    const int code = ValidateDoubleEntry(text, "Depth", 0, 10, 0, "", value, false);
    const std::string box = TakeBox();
    // The locale belongs to the whole process, so it is put back before anything is checked or
    // reported.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(code, 2);
    EXPECT_EQ(box, "User Input Error|Maximum value for Depth is 10.000000.");
}

}  // namespace
}  // namespace sondrel
