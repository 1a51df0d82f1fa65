// The main dialog prepared as start-up leaves it (catalogue filled, COM1 selected), over a data
// root in a temporary directory whose RAW files the workers can play, with COM3 on a
// pseudo-terminal and every box recorded by a scripted service.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/category_list.h"
#include "app/main_dialog.h"
#include "routines/message_box_service.h"
#include "tests/app/dialog_controls.h"
#include "tests/support/pseudo_terminal.h"
#include "tests/support/raw_record.h"
#include "tests/support/scoped_env.h"
#include "tests/support/scripted_boxes.h"
#include "tests/support/temp_dir.h"

namespace sondrel::test {

// The categories in catalogue order, and the sorted time stamp list. "GPS" stands before "GPS2",
// the only order in which the catalogue lists both, and first: a search from item 0 looks at
// item 0 last, so GPS2 is found for "GPS". The list shows them A-Z ("$(x)" first), and the
// look-ups still go by the catalogue's order.
inline const std::vector<std::string> kCategories = {"GPS", "GPS2", "GYRO",      "DEPTH", "HDG",
                                                     "LOG", "WIND", "SEA STATE", "$(x)"};
inline const std::vector<std::string> kTimeStamps = {"T0115", "T0116", "T2"};

// The payloads of one RAW file of the fixture, in file order.
inline std::vector<std::string> Payloads(const std::string& category, const std::string& stamp) {
    return {"$" + category + "," + stamp + ",1\n", "$" + category + "," + stamp + ",2\n",
            "$" + category + "," + stamp + ",3\n"};
}

class BatchDialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        SetEnv("ZYLSHIP", root_.Root());
        SetEnv("ZYLExe", std::nullopt);
        SetEnv("SONDREL_LOCK", (root_.Path() / "Sondrel.lock").string());
        SetEnv("SONDREL_COM3", com3_.SlavePath());
        std::filesystem::create_directories(root_.Path() / "SondrelData");
        int key = 0;
        for (const auto& category : kCategories) {
            for (const auto& stamp : kTimeStamps) {
                const std::string name = category + "_" + stamp + ".raw";
                std::string records;
                int millisecond = 0;
                for (const auto& payload : Payloads(category, stamp)) {
                    // The payloads carry their own line feed.
                    records += RawRecord(millisecond, payload.substr(0, payload.size() - 1));
                    millisecond += 20;
                }
                root_.Write("SondrelData/" + name, records);
                files_.insert_or_assign(key++, name);
            }
        }
    }

    void TearDown() override {
        // Last set, first put back, so a variable set twice ends as it was before the test.
        while (!env_.empty()) env_.pop_back();
    }

    void SetEnv(const std::string& name, std::optional<std::string> value) {
        env_.push_back(std::make_unique<ScopedEnv>(name, std::move(value)));
    }

    // A dialog given `arguments` as its launch arguments, in the state start-up leaves before
    // the replay.
    std::unique_ptr<MainDialog> MakeDialog(std::vector<std::string> arguments = {}) {
        auto dialog = std::make_unique<MainDialog>(std::move(arguments));
        // Only this test's directory is searched for ZYL40.CFG, should a test run start-up.
        dialog->SetSiteConfigurationPlaces(SiteConfigurationPlaces{root_.Root(), root_.Root()});
        // As start-up shows them: A-Z, each item keeping its place in the catalogue.
        ShowCategoriesSorted(Controls(dialog).categoryList, kCategories);
        Controls(dialog).timeStampList.AddStrings(kTimeStamps);
        dialog->BeginSession();
        dialog->Session().SetFiles(files_);
        Controls(dialog).portCombo.SetCurSel(0);
        return dialog;
    }

    // The texts of the dialog's own boxes, in the order shown.
    std::vector<std::string> DialogBoxes() const {
        std::vector<std::string> texts;
        for (const auto& box : boxes_->Shown()) {
            if (box.ownedByMainWindow) texts.push_back(box.text);
        }
        return texts;
    }

    // The selected categories as the dialog reads them: in catalogue order.
    static std::vector<std::string> SelectedCategories(const MainDialog& dialog) {
        std::vector<std::string> texts;
        for (const int index : SelectedRowsInCatalogueOrder(Controls(dialog).categoryList)) {
            texts.push_back(Controls(dialog).categoryList.GetText(index));
        }
        return texts;
    }

    static std::string SelectedTimeStamp(const MainDialog& dialog) {
        const int index = Controls(dialog).timeStampList.GetCurSel();
        return index < 0 ? "" : Controls(dialog).timeStampList.GetText(index);
    }

    // Selects as an operator does: the categories by text, then the time stamp through the
    // list's selection handler.
    static void Select(MainDialog& dialog, const std::vector<std::string>& categories,
                       const std::string& stamp) {
        for (const auto& category : categories) {
            for (int i = 0; i < Controls(dialog).categoryList.GetCount(); ++i) {
                if (Controls(dialog).categoryList.GetText(i) == category)
                    Controls(dialog).categoryList.SetSel(i);
            }
        }
        for (int i = 0; i < Controls(dialog).timeStampList.GetCount(); ++i) {
            if (Controls(dialog).timeStampList.GetText(i) == stamp) {
                Controls(dialog).timeStampList.SetCurSel(i);
                dialog.TimeStampSelected();
            }
        }
    }

    TempDir root_;
    PseudoTerminal com3_;
    RawFileIndex files_;
    ScriptedBoxes boxes_;

  private:
    std::vector<std::unique_ptr<ScopedEnv>> env_;
};

}  // namespace sondrel::test
