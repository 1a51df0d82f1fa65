// A read-only field that looks read-only, and the keyboard focus seen on an empty list or table,
// checked on what the widgets draw.
#include "app/control_looks.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

namespace sondrel {
namespace {

QColor Middle(QWidget& widget) {
    const QImage image = widget.grab().toImage();
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

TEST(ControlLooks, AReadOnlyFieldIsFilledWithTheWindowsColour) {
    QLineEdit edit;
    edit.resize(120, 30);
    ShowReadOnlyAsSuch(edit);
    const QPalette normal = QApplication::palette(&edit);
    ASSERT_NE(normal.color(QPalette::Base), normal.color(QPalette::Window));
    EXPECT_EQ(Middle(edit), normal.color(QPalette::Base));
    edit.setReadOnly(true);
    EXPECT_EQ(Middle(edit), normal.color(QPalette::Window));
    edit.setText("5");  // still reads as text
    EXPECT_EQ(edit.palette().color(QPalette::Text), normal.color(QPalette::Text));
    edit.setReadOnly(false);
    EXPECT_EQ(Middle(edit), normal.color(QPalette::Base));
}

// A window with a field and an empty view; the focus moves from the field to the view.
class FocusOnEmptyView : public ::testing::Test {
  protected:
    // The view as drawn without and with the focus.
    std::pair<QImage, QImage> Drawn(QAbstractItemView& view) {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* field = new QLineEdit(&window);
        layout->addWidget(field);
        view.setParent(&window);
        layout->addWidget(&view);
        window.show();
        window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return field->hasFocus(); }));
        const QImage unfocused = view.grab().toImage();
        view.setFocus();
        EXPECT_TRUE(QTest::qWaitFor([&] { return view.hasFocus(); }));
        const QImage focused = view.grab().toImage();
        view.setParent(nullptr);
        return {unfocused, focused};
    }
};

TEST_F(FocusOnEmptyView, TheStyleAloneShowsNothing) {
    // What the frame is for: an empty list draws the same with and without the focus.
    QListWidget list;
    const auto [unfocused, focused] = Drawn(list);
    EXPECT_EQ(unfocused, focused);
}

TEST_F(FocusOnEmptyView, TheFrameShowsIt) {
    QListWidget list;
    QTableWidget table(0, 3);
    for (QAbstractItemView* view : std::initializer_list<QAbstractItemView*>{&list, &table}) {
        ShowFocusFrame(*view);
        const auto [unfocused, focused] = Drawn(*view);
        ASSERT_EQ(unfocused.size(), focused.size());
        EXPECT_NE(unfocused, focused);
        // The highlight colour on the frame's edge, not the inside.
        const QColor highlight = QApplication::palette(view).color(QPalette::Highlight);
        EXPECT_EQ(focused.pixelColor(0, focused.height() / 2), highlight);
        EXPECT_NE(unfocused.pixelColor(0, unfocused.height() / 2), highlight);
    }
}

}  // namespace
}  // namespace sondrel
