// The main dialog's layout: it resizes, the current data and the feeds take the extra room, the
// classic controls keep their places relative to each other, and it fits a 1366x768 screen.
#include <QComboBox>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>

#include "tests/app/dialog_controls.h"
#include "tests/app/dialog_fixture.h"

namespace sondrel::test {
namespace {

using LayoutTest = DialogTest;

// A screen of 1366x768 with room for a title bar and a frame.
const QSize kSmallScreenRoom = QSize(1366, 768) - MainDialog::kFrameRoom;

QRect Place(const QWidget* widget) {
    return QRect(widget->mapTo(widget->window(), QPoint(0, 0)), widget->size());
}

TEST_F(LayoutTest, ResizesAndFitsASmallScreen) {
    auto dialog = StartDialog();
    dialog->showNormal();
    EXPECT_LT(dialog->minimumWidth(), dialog->maximumWidth());
    EXPECT_LT(dialog->minimumHeight(), dialog->maximumHeight());
    EXPECT_LE(dialog->minimumWidth(), kSmallScreenRoom.width());
    EXPECT_LE(dialog->minimumHeight(), kSmallScreenRoom.height());

    QWidget* currentData = Controls(dialog).currentDataList.Widget();
    QWidget* category = Controls(dialog).categoryList.Widget();
    QWidget* table = Controls(dialog).feedTable;
    // At the minimum every control still has room (see below); from the preferred size on, the
    // extra height goes to the current data and the feeds.
    dialog->resize(dialog->minimumSize());
    for (const QWidget* child : dialog->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(dialog.get()) || child->parentWidget() != dialog.get()) continue;
        EXPECT_TRUE(dialog->rect().contains(Place(child))) << child->objectName().toStdString();
        // The least height the layout gives a control: the one the dialog set, else its own
        // hint (as Qt's layouts take them). The current-data list is set to one record, so
        // that it gives up its room first.
        const int least =
            child->minimumHeight() > 0 ? child->minimumHeight() : child->minimumSizeHint().height();
        EXPECT_GE(child->height(), least) << child->objectName().toStdString();
    }
    dialog->resize(dialog->sizeHint());
    const QRect smallData = Place(currentData);
    const QRect smallTable = Place(table);
    const QRect smallCategory = Place(category);
    dialog->resize(dialog->sizeHint() + QSize(300, 400));
    EXPECT_EQ(Place(category).height(), smallCategory.height());
    EXPECT_GT(Place(currentData).height(), smallData.height() + 100);
    EXPECT_GT(Place(table).height(), smallTable.height() + 100);
    EXPECT_GT(Place(table).width(), smallTable.width() + 250);

    // The classic order and grouping: the category list left of the time stamps, the port under
    // the time stamps, the buttons right of them and in their order, the current data below.
    const QRect timeStamp = Place(Controls(dialog).timeStampList.Widget());
    const QRect port = Place(Controls(dialog).portCombo.Widget());
    EXPECT_LT(Place(category).right(), timeStamp.left());
    EXPECT_GT(port.top(), timeStamp.bottom());
    int above = -1;
    for (const QPushButton* button : {Controls(dialog).saveButton, Controls(dialog).startButton,
                                      Controls(dialog).stopButton, Controls(dialog).exitButton}) {
        EXPECT_GT(Place(button).left(), timeStamp.right()) << button->text().toStdString();
        EXPECT_GT(Place(button).top(), above) << button->text().toStdString();
        above = Place(button).bottom();
    }
    EXPECT_GT(Place(currentData).top(), port.bottom());
    EXPECT_GT(Place(table).top(), Place(currentData).bottom());
    // Nothing lies outside the window.
    for (const QWidget* child : dialog->findChildren<QWidget*>()) {
        if (!child->isVisibleTo(dialog.get()) || child->parentWidget() != dialog.get()) continue;
        EXPECT_TRUE(dialog->rect().contains(Place(child))) << child->objectName().toStdString();
    }
}

}  // namespace
}  // namespace sondrel::test
