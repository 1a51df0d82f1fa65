/*
 * Exercises the replaceable service behind ShowMessageBox. The scripted kind records requests and
 * replays queued answers; the unattended kind writes a box as one line of text and answers with
 * the default button. The installed service is shared by all threads, so each test installs its
 * own through a guard that puts the earlier one back.
 */
#include "routines/message_box_service.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

namespace sondrel {
namespace {

// Installs `service` for one test and puts the previous one back.
class ScopedService {
  public:
    // Installing returns the service that was in place, and the guard keeps it alive until the
    // destructor needs it.
    explicit ScopedService(std::shared_ptr<MessageBoxService> service)
        : previous_(InstallMessageBoxService(std::move(service))) {}
    ~ScopedService() { InstallMessageBoxService(previous_); }

  private:
    std::shared_ptr<MessageBoxService> previous_;
};

TEST(ScriptedMessageBoxService, RecordsEveryBoxAndAnswersFromItsScriptThenWithTheDefault) {
    auto scripted = std::make_shared<ScriptedMessageBoxService>();
    ScopedService installed(scripted);
    scripted->QueueAnswer(IDNO);
    scripted->QueueAnswer(IDCANCEL);
    const MessageBoxRequest requests[] = {
        {"A", "one", MessageButtons::YesNo, MessageIcon::Question, false},
        {"B", "two", MessageButtons::YesNoCancel, MessageIcon::Question, true},
        {"C", "three", MessageButtons::YesNoCancel, MessageIcon::Stop, false},
        {"D", "four", MessageButtons::OkCancel, MessageIcon::None, false},
        {"E", "five", MessageButtons::Ok, MessageIcon::Exclamation, false},
    };
    // The queue covers the first two boxes. After that the default decides: Yes for YesNoCancel,
    // OK for OkCancel and Ok.
    const int answers[] = {IDNO, IDCANCEL, IDYES, IDOK, IDOK};
    for (std::size_t i = 0; i < std::size(requests); ++i) {
        EXPECT_EQ(ShowMessageBox(requests[i]), answers[i]) << requests[i];
    }
    EXPECT_EQ(scripted->Shown(),
              std::vector<MessageBoxRequest>(std::begin(requests), std::end(requests)));
    scripted->Clear();
    EXPECT_TRUE(scripted->Shown().empty());
}

TEST(ScriptedMessageBoxService, TakesBoxesFromManyThreads) {
    auto scripted = std::make_shared<ScriptedMessageBoxService>();
    ScopedService installed(scripted);
    {
        // A jthread joins when destroyed, so leaving this block waits for the workers before the
        // boxes are counted: 4 threads times 50 boxes is 200.
        std::vector<std::jthread> workers;
        for (int t = 0; t < 4; ++t) {
            workers.emplace_back([] {
                for (int i = 0; i < 50; ++i) EXPECT_EQ(ShowMessageBox({"Sondrel", "x"}), IDOK);
            });
        }
    }
    EXPECT_EQ(scripted->Shown().size(), 200u);
}

TEST(UnattendedMessageBoxService, WritesOneLineAndPressesTheDefaultButton) {
    // Declared before the service that writes to it, so that it is destroyed last.
    std::ostringstream out;
    auto unattended = std::make_shared<UnattendedMessageBoxService>(out);
    ScopedService installed(unattended);
    EXPECT_EQ(ShowMessageBox({"DWK - File Read Error", "first\nsecond\r\nthird", MessageButtons::Ok,
                              MessageIcon::Stop, false}),
              IDOK);
    EXPECT_EQ(ShowMessageBox({"Sondrel", "Go on?", MessageButtons::YesNoCancel}), IDYES);
    // Both "\n" and "\r\n" turn into " / ", which keeps a box to one line.
    EXPECT_EQ(out.str(), "DWK - File Read Error: first / second / third\nSondrel: Go on?\n");
}

TEST(MessageBoxService, InstallingHandsBackThePreviousServiceAndNothingMeansUnattended) {
    auto first = std::make_shared<ScriptedMessageBoxService>();
    ScopedService installed(first);
    auto second = std::make_shared<ScriptedMessageBoxService>();
    EXPECT_EQ(InstallMessageBoxService(second), first);
    EXPECT_EQ(InstallMessageBoxService(nullptr), second);
    // With null installed, the box goes to standard error, so capturing has to start before it is
    // shown.
    testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox({"ZYL Error", "none", MessageButtons::YesNo}), IDYES);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "ZYL Error: none\n");
    EXPECT_TRUE(first->Shown().empty());
    EXPECT_TRUE(second->Shown().empty());
}

}  // namespace
}  // namespace sondrel
