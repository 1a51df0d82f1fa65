// Tooltips on the controls the dialog has beyond its classic ones: an operator who knows the
// classic dialog finds what each new control does by pointing at it.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>

#include "app/main_dialog.h"

namespace sondrel {

// Puts fixed help texts on widgets that must already exist, since the pointers are used unchecked;
// no text depends on the session, so each has to hold whether the dialog is idle, playing or
// paused.
void MainDialog::AddToolTips() {
    speedCombo_->setToolTip(
        "How fast the recorded time plays: 1x at the recorded pace, max as fast as the line "
        "takes the records");
    // One text covers both faces of the button, because ShowPauseState swaps only its label
    // between Pause and Resume.
    pauseButton_->setToolTip(
        "Hold every feed before its next record; Resume goes on from where they stood");
    // CurrentSelection takes this entry when Start is pressed and EnterRunningState then makes it
    // read-only, so a new time needs a Stop first.
    startAtEdit_.Widget()->setToolTip(
        "The recorded time of day to start at (HH:MM:SS); empty plays from the beginning. "
        "Read at Start");
    nmea_.AddToolTips();
    feedTable_->setToolTip(
        "One row per feed of the current run: its file, recorded time, records and bytes sent, "
        "how late it is and its state");
    positionSlider_->setToolTip(
        "Where the run stands in its recorded time; drag it or click it to seek. Keys: arrows "
        "10 s back or on, Page Down/Up a minute back or on, Home to the start, End to the last "
        "minute");
    positionLabel_->setToolTip("The recorded time of day at the slider, and the run's length");
    lineLoad_->setToolTip(
        "The bytes per second sent to the line over the last 10 s, and what a serial line "
        "carries at its rate; a warning when the recordings need more than that");
    portTarget_->setToolTip(kPortTargetTip);
    // ShowStatus writes the refusals and the plan's notices here, the notices joined by "; ";
    // ClearOwnStatus removes such a text at Stop only if the label still shows it.
    lineStatus_->setToolTip(
        "The line's last loss or return, why a Start did not play, the feeds that play from their "
        "beginning because no record reaches the start time, and where a save went");
    newerRecords_->setToolTip(
        "Records sent since the list was scrolled up; scroll it to the end to follow the newest "
        "again");
}

}  // namespace sondrel
