/*
 * Checks how a property sheet is embedded in a parent, fitted to a rectangle or to a named
 * placeholder, and how a child is laid over the page area of a tab control. The tests embed the
 * sheet before they fit or place it, then compare geometry in the parent's coordinates. The shared
 * sheet's margins tie its two sizes together, so each expected tab control is 10 narrower and 30
 * lower than the sheet.
 */
#include "routines/widgets/sheet_placement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>
#include <vector>

namespace sondrel {
namespace {

// A sheet of three pages whose window is 10 pixels wider and 30 taller than its tab control.
struct ThreePageSheet {
    ThreePageSheet() {
        for (const char* title : {"One", "Two", "Three"}) {
            sheet.AddPage(new QLabel(title), title);
        }
        sheet.SetTabControlSize(QSize(200, 150));
    }
    QWidget parent;  // declared first: the sheet, a member too, goes before it
    PropertySheet sheet{QMargins(5, 25, 5, 5)};
};

TEST(SheetPlacement, FitKeepsTheMarginsAndTheActivePage) {
    ThreePageSheet s;
    s.parent.resize(600, 500);
    ASSERT_TRUE(EmbedPropertySheet(&s.parent, s.sheet));
    // The tab control's 200 x 150 plus margins of 5 + 5 across and 25 + 5 down.
    ASSERT_EQ(s.sheet.size(), QSize(210, 180));
    s.sheet.SetActivePage(1);
    std::vector<int> activated;
    // Connected after page 1 was activated, so the list holds just the changes made by the fit.
    QObject::connect(s.sheet.GetTabControl(), &QTabWidget::currentChanged,
                     [&](int index) { activated.push_back(index); });

    FitSheetToRect(&s.parent, s.sheet, QRect(20, 40, 400, 300));

    EXPECT_EQ(s.sheet.geometry(), QRect(20, 40, 400, 300));
    // 400 - 10 = 390 and 300 - 30 = 270, placed at the left and top margins within the sheet.
    EXPECT_EQ(s.sheet.GetTabControl()->geometry(), QRect(5, 25, 390, 270));
    EXPECT_EQ(s.sheet.GetActiveIndex(), 1);
    EXPECT_EQ(activated, (std::vector<int>{0, 1, 2, 1}));  // every page once, then back
}

TEST(SheetPlacement, PlaceholderRectangleInTheParentsCoordinates) {
    ThreePageSheet s;
    s.parent.resize(600, 500);
    auto* group = new QFrame(&s.parent);
    group->setGeometry(10, 10, 500, 400);
    auto* placeholder = new QFrame(group);
    placeholder->setObjectName("sheetPlace");
    placeholder->setGeometry(30, 50, 320, 240);
    ASSERT_TRUE(EmbedPropertySheet(&s.parent, s.sheet));
    s.sheet.move(1, 2);

    PlaceSheetAtControl(&s.parent, s.sheet, "noSuchControl");
    PlaceSheetAtControl(&s.parent, s.sheet, "");
    EXPECT_EQ(s.sheet.geometry(), QRect(1, 2, 210, 180));  // nothing named: nothing moves

    PlaceSheetAtControl(&s.parent, s.sheet, "sheetPlace");
    // The placeholder sits at (30, 50) inside a group at (10, 10), which is (40, 60) in the parent
    // that the sheet shares.
    EXPECT_EQ(s.sheet.geometry(), QRect(40, 60, 320, 240));
    EXPECT_EQ(s.sheet.GetTabControl()->size(), QSize(310, 210));
    EXPECT_EQ(placeholder->geometry(), QRect(30, 50, 320, 240));
}

TEST(SheetPlacement, FailedCreationChangesNeitherSide) {
    ThreePageSheet s;
    QWidget other;
    const auto childrenBefore = s.parent.children();
    EXPECT_FALSE(EmbedPropertySheet(nullptr, s.sheet));
    EXPECT_EQ(s.sheet.parentWidget(), nullptr);
    EXPECT_FALSE(s.sheet.isVisible());

    ASSERT_TRUE(EmbedPropertySheet(&s.parent, s.sheet));
    EXPECT_FALSE(EmbedPropertySheet(&other, s.sheet));  // already created
    EXPECT_EQ(s.sheet.parentWidget(), &s.parent);
    EXPECT_TRUE(other.children().isEmpty());

    PropertySheet outer;
    // The tab control belongs to the sheet itself, so embedding there would make the sheet its own
    // ancestor.
    QWidget* inside = outer.GetTabControl();
    EXPECT_FALSE(EmbedPropertySheet(inside, outer));
    EXPECT_EQ(outer.parentWidget(), nullptr);
    // Of all the attempts, the one that succeeded added the single new child.
    EXPECT_EQ(childrenBefore.size() + 1, s.parent.children().size());
}

TEST(SheetPlacement, TabKeyReachesThePagesControls) {
    QWidget dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* before = new QLineEdit(&dialog);
    layout->addWidget(before);
    PropertySheet sheet;
    auto* page = new QWidget;
    auto* pageEdit = new QLineEdit(page);
    sheet.AddPage(page, "Settings");
    sheet.SetTabControlSize(QSize(300, 200));
    ASSERT_TRUE(EmbedPropertySheet(&dialog, sheet));
    dialog.show();
    dialog.activateWindow();
    // Without an active window there is no focus widget, and the key clicks below would have no
    // target.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
    before->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), before);

    // Tab walks from the dialog's control into the sheet (its tab bar first) and on to the
    // page's control before it comes round again.
    std::vector<QWidget*> stops;
    do {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops.push_back(QApplication::focusWidget());
    } while (stops.back() != before && stops.size() < 8);
    ASSERT_EQ(stops.back(), before);
    EXPECT_TRUE(qobject_cast<QTabBar*>(stops.front()) && sheet.isAncestorOf(stops.front()));
    EXPECT_NE(std::find(stops.begin(), stops.end(), pageEdit), stops.end());
    sheet.setParent(nullptr);  // the sheet lives on the stack: leave the dialog first
}

TEST(SheetPlacement, PageAreaOfATabControl) {
    // The area starts at the tab's left edge, 2, and one below its bottom: 2 + 20 + 1 = 23. It
    // ends one short of the control: 2 + 297 = 299 and 23 + 176 = 199.
    EXPECT_EQ(PageAreaRect(QRect(0, 0, 300, 200), QRect(2, 2, 58, 20)), QRect(2, 23, 297, 176));

    QTabWidget tabs;
    tabs.addTab(new QLabel("a"), "First");
    tabs.addTab(new QLabel("b"), "Second");
    tabs.resize(300, 200);
    tabs.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabs));
    auto* child = new QFrame(&tabs);
    // tabRect answers in the tab bar's coordinates; adding the bar's position turns it into the
    // tab control's.
    const QRect firstTab = tabs.tabBar()->tabRect(0).translated(tabs.tabBar()->pos());
    ASSERT_TRUE(firstTab.isValid());

    PlaceInTabControl(&tabs, child, kPlaceShow);

    const QRect expected = PageAreaRect(tabs.rect(), firstTab);
    EXPECT_EQ(child->geometry(), expected);
    // childAt returns the topmost visible child at a point, so this fails if a page still covers
    // the frame.
    EXPECT_EQ(tabs.childAt(expected.center()), child);  // on top of the pages

    child->setGeometry(1, 1, 5, 5);
    PlaceInTabControl(&tabs, child, kPlaceNoMove | kPlaceNoSize);  // flags pass through
    EXPECT_EQ(child->geometry(), QRect(1, 1, 5, 5));

    QTabWidget empty;
    PlaceInTabControl(&empty, child, 0);  // no tabs, no page area
    EXPECT_EQ(child->geometry(), QRect(1, 1, 5, 5));
}

}  // namespace
}  // namespace sondrel
