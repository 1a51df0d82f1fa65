/*
 * Maps a QCheckBox's state to 0, 1 or 2 and back.
 */
#include "controls/check_box.h"

#include <QCheckBox>
#include <QSignalBlocker>

namespace sondrel {

int CheckBox::GetCheck() const {
    switch (widget_->checkState()) {
        case Qt::Checked:
            return 1;
        case Qt::PartiallyChecked:
            return 2;
        default:
            return 0;
    }
}

void CheckBox::SetCheck(int state) {
    const QSignalBlocker quiet(widget_);
    // On a two-state box a 2 goes to the other branch and ticks it, as any non-zero state does.
    if (state == 2 && widget_->isTristate()) {
        widget_->setCheckState(Qt::PartiallyChecked);
    } else {
        widget_->setCheckState(state != 0 ? Qt::Checked : Qt::Unchecked);
    }
}

}  // namespace sondrel
