// A main dialog started on a temporary data root, with scripted message boxes and its site
// configuration looked for in the temporary directory only.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/main_dialog.h"
#include "routines/message_box_service.h"
#include "tests/support/raw_record.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Writes a RAW file into the data directory.
    void AddRawFile(const std::string& name, const std::string& contents);
    // Builds the dialog, looking for ZYL40.CFG only in the temporary directory, never in the
    // machine's places.
    std::unique_ptr<MainDialog> NewDialog(std::vector<std::string> arguments = {}) const;
    // Builds the dialog and runs its start-up, which must succeed.
    std::unique_ptr<MainDialog> StartDialog(std::vector<std::string> arguments = {});
    // The boxes the dialog itself showed (not those of the shared routines).
    std::vector<MessageBoxRequest> DialogBoxes() const;
    // Selects time stamp `timeStamp` as the operator would and categories by their texts.
    static void Select(MainDialog& dialog, const std::vector<std::string>& categories,
                       const std::string& timeStamp);

    TempDir root_;
    ScriptedBoxes boxes_;
    std::optional<ScopedEnv> lock_;
    std::optional<ScopedEnv> ship_;
};

}  // namespace sondrel::test
