/*
 * Points the program at a temporary data root through environment variables, then builds dialogs
 * on it and drives them for the tests. SetUp has to run first, so a derived fixture that overrides
 * it calls it before adding its own settings. RAW files go in before a dialog starts.
 */
#include "tests/app/dialog_fixture.h"

#include <QListWidget>

#include "tests/app/dialog_controls.h"

namespace sondrel::test {

void DialogTest::SetUp() {
    // The name is appended directly, so Root() has to end with a slash.
    lock_.emplace("SONDREL_LOCK", root_.Root() + "Sondrel.lock");
    ship_.emplace("ZYLSHIP", root_.Root());
    root_.Write("SondrelData/.keep", "");
}

void DialogTest::TearDown() {}

void DialogTest::AddRawFile(const std::string& name, const std::string& contents) {
    root_.Write("SondrelData/" + name, contents);
}

std::unique_ptr<MainDialog> DialogTest::NewDialog(std::vector<std::string> arguments) const {
    auto dialog = std::make_unique<MainDialog>(std::move(arguments));
    // Set before the caller can run StartUp.
    dialog->SetSiteConfigurationPlaces(SiteConfigurationPlaces{root_.Root(), root_.Root()});
    return dialog;
}

std::unique_ptr<MainDialog> DialogTest::StartDialog(std::vector<std::string> arguments) {
    auto dialog = NewDialog(std::move(arguments));
    // A failed start-up is recorded but the dialog is still returned, since ASSERT_TRUE cannot be
    // used in a function returning a value.
    EXPECT_TRUE(dialog->StartUp());
    return dialog;
}

std::vector<MessageBoxRequest> DialogTest::DialogBoxes() const {
    std::vector<MessageBoxRequest> own;
    for (const auto& box : boxes_->Shown()) {
        if (box.ownedByMainWindow) own.push_back(box);
    }
    return own;
}

void DialogTest::Select(MainDialog& dialog, const std::vector<std::string>& categories,
                        const std::string& timeStamp) {
    for (const auto& category : categories) {
        for (int i = 0; i < Controls(dialog).categoryList.GetCount(); ++i) {
            // A category missing from the list is passed over silently.
            if (Controls(dialog).categoryList.GetText(i) == category)
                Controls(dialog).categoryList.SetSel(i);
        }
    }
    // An empty time stamp selects categories only.
    if (timeStamp.empty()) return;
    // As the operator does it: through the widget, so the selection handler runs.
    for (int i = 0; i < Controls(dialog).timeStampList.GetCount(); ++i) {
        if (Controls(dialog).timeStampList.GetText(i) == timeStamp) {
            Controls(dialog).timeStampList.Widget()->setCurrentRow(i);
        }
    }
}

}  // namespace sondrel::test
