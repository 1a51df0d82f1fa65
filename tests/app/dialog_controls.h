// The main dialog's controls as tests and benchmarks reach them: the dialog's own wrappers and
// widgets, by reference, so a test works the very objects the dialog logic works (re-wrapping a
// widget found by name would attach a second wrapper, with signals of its own).
//
//   Controls(dialog).startButton->click();
//   EXPECT_EQ(Controls(dialog).categoryList.GetCount(), 3);
#pragma once

#include <string>
#include <type_traits>

#include "app/main_dialog.h"

namespace sondrel {

template <typename Dialog>  // MainDialog, or const MainDialog for a look only
struct ControlsOf {
    template <typename T>
    using Ref = std::conditional_t<std::is_const_v<Dialog>, const T&, T&>;

    explicit ControlsOf(Dialog& dialog)
        : categoryList(dialog.categoryList_),
          timeStampList(dialog.timeStampList_),
          currentDataList(dialog.currentDataList_),
          portCombo(dialog.portCombo_),
          stopButton(dialog.stopButton_),
          startButton(dialog.startButton_),
          exitButton(dialog.exitButton_),
          saveButton(dialog.saveButton_),
          pollIntervalEdit(dialog.pollIntervalEdit_),
          overridePollCheck(dialog.overridePollCheck_),
          portTarget(dialog.portTarget_),
          lineStatus(dialog.lineStatus_),
          chosenTimeStamp(dialog.chosenTimeStamp_),
          speedCombo(dialog.speedCombo_),
          pauseButton(dialog.pauseButton_),
          startAtEdit(dialog.startAtEdit_),
          feedTable(dialog.feedTable_),
          positionSlider(dialog.positionSlider_),
          positionLabel(dialog.positionLabel_),
          lineLoad(dialog.lineLoad_),
          retimeCheck(dialog.nmea_.Retime()),
          sentenceMode(dialog.nmea_.FilterMode()),
          sentenceList(dialog.nmea_.SentenceList()) {}

    Ref<ListBox> categoryList;
    Ref<ListBox> timeStampList;
    Ref<ListBox> currentDataList;
    Ref<ComboBox> portCombo;
    QPushButton* const stopButton;
    QPushButton* const startButton;
    QPushButton* const exitButton;
    QPushButton* const saveButton;
    Ref<Edit> pollIntervalEdit;
    Ref<CheckBox> overridePollCheck;
    QLabel* const portTarget;
    QLabel* const lineStatus;
    Ref<std::string> chosenTimeStamp;
    QComboBox* const speedCombo;
    QPushButton* const pauseButton;
    Ref<Edit> startAtEdit;
    QTableWidget* const feedTable;
    QSlider* const positionSlider;
    QLabel* const positionLabel;
    QLabel* const lineLoad;
    QCheckBox* const retimeCheck;
    QComboBox* const sentenceMode;  // "Send only" / "Leave out"
    QLineEdit* const sentenceList;
};

inline ControlsOf<MainDialog> Controls(MainDialog& dialog) {
    return ControlsOf<MainDialog>(dialog);
}
inline ControlsOf<const MainDialog> Controls(const MainDialog& dialog) {
    return ControlsOf<const MainDialog>(dialog);
}
template <typename Pointer>
requires requires(Pointer& p) {
    *p;
}
auto Controls(Pointer& dialog) {
    return Controls(*dialog);
}

}  // namespace sondrel
