/*
 * Checks the thin wrappers around the message box service, first by reading back the requests they
 * make, then by feeding them answers. ScriptedBoxes supplies the recording service for each test.
 */
#include "routines/message_boxes.h"

#include <gtest/gtest.h>

#include "tests/support/scripted_boxes.h"

namespace sondrel {
namespace {

TEST(MessageBoxes, EachWrapperShowsItsButtonsAndIconWithoutOwner) {
    test::ScriptedBoxes boxes;
    WarningBox("ZYL Error", "warning");
    InfoBox("Info", "information");
    YesNoBox("Question", "yes or no");
    YesNoCancelBox("Question", "yes, no or cancel");
    const std::vector<MessageBoxRequest> expected = {
        {"ZYL Error", "warning", MessageButtons::Ok, MessageIcon::Exclamation, false},
        {"Info", "information", MessageButtons::Ok, MessageIcon::Information, false},
        {"Question", "yes or no", MessageButtons::YesNo, MessageIcon::Question, false},
        {"Question", "yes, no or cancel", MessageButtons::YesNoCancel, MessageIcon::Question,
         false},
    };
    // Requests are compared in the order of the calls, so a swapped or extra box fails too.
    EXPECT_EQ(boxes->Shown(), expected);
}

TEST(MessageBoxes, YesNoBoxIsTrueOnlyForYesAndYesNoCancelBoxPassesTheAnswerThrough) {
    test::ScriptedBoxes boxes;
    // IDCANCEL is fed to the Yes/No box as well, which ties true to IDYES and not merely to
    // anything but IDNO.
    for (const int answer : {IDYES, IDNO, IDCANCEL}) {
        boxes->QueueAnswer(answer);
        EXPECT_EQ(YesNoBox("c", "t"), answer == IDYES) << answer;
        boxes->QueueAnswer(answer);
        EXPECT_EQ(YesNoCancelBox("c", "t"), answer) << answer;
    }
}

}  // namespace
}  // namespace sondrel
