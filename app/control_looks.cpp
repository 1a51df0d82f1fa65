#include "app/control_looks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QStyle>
#include <algorithm>

namespace sondrel {

namespace {

// Follows the edit's read-only state (QEvent::ReadOnlyChange) and a change of the application's
// palette.
class ReadOnlyLook : public QObject {
  public:
    explicit ReadOnlyLook(QLineEdit& edit) : QObject(&edit), edit_(edit) { Apply(); }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &edit_ && (event->type() == QEvent::ReadOnlyChange ||
                                  event->type() == QEvent::ApplicationPaletteChange)) {
            Apply();
        }
        return false;
    }

  private:
    void Apply() {
        QPalette palette = QApplication::palette(&edit_);
        if (edit_.isReadOnly()) {
            for (const auto group : {QPalette::Active, QPalette::Inactive}) {
                palette.setColor(group, QPalette::Base, palette.color(group, QPalette::Window));
            }
        }
        edit_.setPalette(palette);
    }

    QLineEdit& edit_;
};

}  // namespace

void ShowReadOnlyAsSuch(QLineEdit& edit) {
    edit.installEventFilter(new ReadOnlyLook(edit));
}

void ShowFocusFrame(QAbstractItemView& view) {
    // Only the focused state is styled: without focus the style draws its own frame as before.
    const int width =
        std::max(1, view.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &view));
    view.setStyleSheet(
        QString("QAbstractItemView:focus { border: %1px solid palette(highlight); }").arg(width));
}

}  // namespace sondrel
