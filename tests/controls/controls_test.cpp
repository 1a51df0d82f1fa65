// The control wrappers on real widgets: the behaviour the dialog logic relies on.
#include "controls/controls.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QSignalSpy>
#include <QTest>
#include <string>
#include <vector>

namespace sondrel {
namespace {

// Reads through the wrapper, not the widget, so a comparison covers both the order of the items
// and the bytes GetText gives back.
std::vector<std::string> Items(const ListBox& list) {
    std::vector<std::string> items;
    for (int i = 0; i < list.GetCount(); ++i) items.push_back(list.GetText(i));
    return items;
}

// Two attached lists: `multi` keeps the order items are added in, `single` sorts them. The widgets
// are declared before the wrappers, so they exist when Attach takes their addresses and are
// destroyed after the wrappers.
struct Lists {
    QListWidget multiWidget;
    QListWidget singleWidget;
    ListBox multi;
    ListBox single;
    Lists() {
        multiWidget.setSelectionMode(QAbstractItemView::MultiSelection);
        singleWidget.setSelectionMode(QAbstractItemView::SingleSelection);
        multi.Attach(&multiWidget, false);
        single.Attach(&singleWidget, true);
    }
};

TEST(ListBoxTest, SortedListPlacesItemsIgnoringCase) {
    Lists lists;
    for (const char* text : {"b", "C", "a", "B", "10", "1"}) lists.single.AddString(text);
    // Equal but for case, "B" goes behind the "b" that was there first. "10" is placed before "a",
    // and "1" then before "10", as a prefix sorts ahead of the longer text.
    EXPECT_EQ(Items(lists.single), (std::vector<std::string>{"1", "10", "a", "b", "B", "C"}));
    // The return value is the index the item landed on: "bb" belongs after "B" at 4 and before
    // "C", so it takes 5 and "C" moves to 6.
    EXPECT_EQ(lists.single.AddString("bb"), 5);
}

TEST(ListBoxTest, UnsortedListAppendsAndInserts) {
    Lists lists;
    EXPECT_EQ(lists.multi.AddString("z"), 0);
    EXPECT_EQ(lists.multi.AddString("a"), 1);
    lists.multi.AddStrings({"m", "b"});
    EXPECT_EQ(lists.multi.InsertString(0, "first"), 0);
    // Index -1 means append: five items are there by now, so the new one gets index 5. An index
    // past the end, such as 9 below, is refused with -1 and adds nothing.
    EXPECT_EQ(lists.multi.InsertString(-1, "last"), 5);
    EXPECT_EQ(lists.multi.InsertString(9, "nowhere"), -1);
    EXPECT_EQ(Items(lists.multi), (std::vector<std::string>{"first", "z", "a", "m", "b", "last"}));
    // DeleteString returns how many items are left, here 5 of 6. The valid indexes are then 0 to
    // 4, so 5 is refused, and -1 has no special meaning here as it has for InsertString.
    EXPECT_EQ(lists.multi.DeleteString(0), 5);
    EXPECT_EQ(lists.multi.DeleteString(5), -1);
    EXPECT_EQ(lists.multi.DeleteString(-1), -1);
    lists.multi.ResetContent();
    EXPECT_EQ(lists.multi.GetCount(), 0);
}

TEST(ListBoxTest, ItemsKeepTheirExactBytes) {
    Lists lists;
    // The byte E9 on its own is not valid UTF-8, and 01 and 7F are control characters, so a plain
    // round trip through UTF-8 would not give this text back. Both AddString and AddStrings have
    // to keep it.
    const std::string latin1 = "caf\xe9_\x01\x7f";
    lists.multi.AddString(latin1);
    lists.multi.AddStrings({latin1, "plain"});
    EXPECT_EQ(lists.multi.GetText(0), latin1);
    EXPECT_EQ(lists.multi.GetText(1), latin1);
    EXPECT_EQ(lists.multi.GetText(2), "plain");
    EXPECT_EQ(lists.multi.GetText(3), "");
    EXPECT_EQ(lists.multi.FindString(-1, "CAF\xe9"), 0);
}

TEST(ListBoxTest, FindStringIsAPrefixMatchIgnoringCaseAfterTheStartThenFromTheTop) {
    Lists lists;
    lists.multi.AddStrings({"GPS2", "gyro", "GPS", "depth", "GPSX"});
    Lists others;
    others.multi.AddStrings({"", "GPS", "", "depth"});
    struct Case {
        ListBox& list;
        int startAfter;
        const char* text;
        int expected;
    };
    ListBox& named = lists.multi;
    ListBox& withEmpty = others.multi;
    // The search starts one past startAfter, runs to the end, then goes from the top up to and
    // including startAfter. With "GPS" from 2 it looks at 3 (depth) and 4 (GPSX) and stops at 4,
    // although item 2 is the exact match.
    const Case cases[] = {
        {named, 0, "gps", 2},     // item 0 is examined last
        {named, -1, "gps", 0},    // -1 searches from the top
        {named, 2, "GPS", 4},     // after the start index first
        {named, 4, "gps", 0},     // then wraps to the top
        {named, 1, "G", 2},       // prefix, ignoring case
        {named, 0, "gps2", 0},    // only item 0 matches: found after the wrap
        {named, 0, "GPS2X", -1},  // longer than every item
        {named, 0, "DEPTH", 3},   //
        {named, 0, "epth", -1},   // not a prefix
        {named, 7, "gyro", 1},    // a start past the end searches the whole list
        // An empty text finds only an empty item, in the same order.
        {named, 0, "", -1},
        {named, -1, "", -1},
        {withEmpty, 0, "", 2},
        {withEmpty, 2, "", 0},  // wraps to the top
        {withEmpty, -1, "", 0},
        {withEmpty, 1, "", 2},
        {withEmpty, 0, "g", 1},  // a text still skips the empty items
    };
    for (const auto& c : cases) {
        // `list` is a reference, so comparing addresses tells which of the two lists a failing
        // case used.
        EXPECT_EQ(c.list.FindString(c.startAfter, c.text), c.expected)
            << (&c.list == &named ? "named" : "with empty") << " start " << c.startAfter
            << " text '" << c.text << "'";
    }
    ListBox empty;
    QListWidget emptyWidget;
    empty.Attach(&emptyWidget, false);
    EXPECT_EQ(empty.FindString(0, ""), -1);
    EXPECT_EQ(empty.FindString(-1, "x"), -1);
}

TEST(ListBoxTest, SelectingThroughTheWrapperFiresNoSignal) {
    Lists lists;
    lists.multi.AddStrings({"a", "b", "c", "d"});
    lists.single.AddStrings({"1", "2", "3"});
    // The spies are made after the lists are filled, so they count the selection calls alone.
    QSignalSpy multiChanged(&lists.multiWidget, &QListWidget::itemSelectionChanged);
    QSignalSpy singleChanged(&lists.singleWidget, &QListWidget::itemSelectionChanged);
    QSignalSpy singleRow(&lists.singleWidget, &QListWidget::currentRowChanged);

    // SetSel answers 0 for success, not an index or a count; -1 reports an index out of range.
    // Passed in as the index, -1 stands for the whole list, as the calls further down show.
    EXPECT_EQ(lists.multi.SetSel(3), 0);
    EXPECT_EQ(lists.multi.SetSel(1), 0);
    EXPECT_EQ(lists.multi.SetSel(7), -1);
    EXPECT_EQ(lists.multi.GetSelCount(), 2);
    EXPECT_EQ(lists.multi.GetSelItems(), (std::vector<int>{1, 3}));
    EXPECT_TRUE(lists.multi.GetSel(3));
    EXPECT_FALSE(lists.multi.GetSel(0));
    EXPECT_EQ(lists.multi.SetSel(3, false), 0);
    EXPECT_EQ(lists.multi.GetSelItems(), (std::vector<int>{1}));
    EXPECT_EQ(lists.multi.SetSel(-1), 0);
    EXPECT_EQ(lists.multi.GetSelCount(), 4);
    EXPECT_EQ(lists.multi.SetSel(-1, false), 0);
    EXPECT_EQ(lists.multi.GetSelCount(), 0);

    EXPECT_EQ(lists.single.GetCurSel(), -1);
    // Unlike SetSel, SetCurSel returns the index it selected.
    EXPECT_EQ(lists.single.SetCurSel(2), 2);
    EXPECT_EQ(lists.single.GetCurSel(), 2);
    EXPECT_EQ(lists.single.SetCurSel(1), 1);
    EXPECT_EQ(lists.single.GetSelItems(), (std::vector<int>{1}));
    // An index out of range does more than fail: it also clears the selection, which was on item
    // 1. Passing -1 clears it too and returns the same -1, so the result does not tell the two
    // apart.
    EXPECT_EQ(lists.single.SetCurSel(5), -1);
    EXPECT_EQ(lists.single.GetCurSel(), -1);
    EXPECT_EQ(lists.single.SetCurSel(0), 0);
    EXPECT_EQ(lists.single.SetCurSel(-1), -1);
    EXPECT_EQ(lists.single.GetCurSel(), -1);

    // QListWidget emits these signals when its selection is changed directly, so zero counts mean
    // the wrapper holds them back. Dialog code that relies on a signal after such a call would
    // wait in vain.
    EXPECT_EQ(multiChanged.count(), 0);
    EXPECT_EQ(singleChanged.count(), 0);
    EXPECT_EQ(singleRow.count(), 0);
}

TEST(ListBoxTest, AClickTogglesAnItemOfTheMultipleSelectionList) {
    Lists lists;
    lists.multi.AddStrings({"a", "b", "c"});
    lists.multiWidget.show();
    const auto click = [&](int row) {
        // Mouse events of an item view go to its viewport, and visualItemRect is given in viewport
        // coordinates, so the centre of the rectangle hits the row.
        const QRect rect = lists.multiWidget.visualItemRect(lists.multiWidget.item(row));
        QTest::mouseClick(lists.multiWidget.viewport(), Qt::LeftButton, {}, rect.center());
    };
    click(0);
    click(2);
    EXPECT_EQ(lists.multi.GetSelItems(), (std::vector<int>{0, 2}));
    click(0);
    EXPECT_EQ(lists.multi.GetSelItems(), (std::vector<int>{2}));
    // The second click on row 0 took it out of the selection but left the focus there, so
    // GetCurSel names an item that GetSelItems does not list.
    EXPECT_EQ(lists.multi.GetCurSel(), 0);  // the focus item of a multiple-selection list
}

// An editable combo box with COM1 to COM60 at indexes 0 to 59, so the number in a name is one more
// than its index.
struct Combo {
    QComboBox widget;
    ComboBox combo;
    Combo() {
        widget.setEditable(true);
        combo.Attach(&widget);
        for (int n = 1; n <= 60; ++n) combo.AddString("COM" + std::to_string(n));
    }
};

TEST(ComboBoxTest, SelectsByIndexAndReportsNoSelectionOutOfRange) {
    Combo port;
    QSignalSpy changed(&port.widget, &QComboBox::currentIndexChanged);
    EXPECT_EQ(port.combo.GetCount(), 60);
    // A QComboBox makes the first item added to it current by itself; through the wrapper, filling
    // the list leaves nothing selected.
    EXPECT_EQ(port.combo.GetCurSel(), -1);
    EXPECT_EQ(port.combo.SetCurSel(0), 0);
    EXPECT_EQ(port.combo.GetLBText(port.combo.GetCurSel()), "COM1");
    EXPECT_EQ(port.combo.SetCurSel(59), 59);
    EXPECT_EQ(port.combo.GetWindowText(), "COM60");
    // SetTopIndex returns 0 for a valid index and -1 for one out of range, so 0 here is not a
    // position.
    EXPECT_EQ(port.combo.SetTopIndex(59), 0);
    EXPECT_EQ(port.combo.SetTopIndex(60), -1);
    // A valid selection (59) is in place before the first of these, so the loop also shows that a
    // refused index removes it.
    for (int outside : {60, -1, 98}) {
        EXPECT_EQ(port.combo.SetCurSel(outside), -1);
        EXPECT_EQ(port.combo.GetCurSel(), -1);
    }
    EXPECT_EQ(port.combo.GetLBText(60), "");
    EXPECT_EQ(changed.count(), 0);
}

TEST(ComboBoxTest, TypedTextLeavesNoItemSelectedAndIsNeverAdded) {
    Combo port;
    port.combo.SetCurSel(2);
    port.widget.show();
    // With "COM3" selected as text, the first key replaces it instead of adding to it.
    port.widget.lineEdit()->selectAll();
    QTest::keyClicks(port.widget.lineEdit(), "c");
    EXPECT_EQ(port.combo.GetCurSel(), -1);
    EXPECT_EQ(port.combo.GetWindowText(), "c");  // no completion to COM1
    QTest::keyClicks(port.widget.lineEdit(), "om99");
    // Return in an editable QComboBox inserts the typed text as a new item by default; the count
    // has to stay at 60.
    QTest::keyClick(port.widget.lineEdit(), Qt::Key_Return);
    EXPECT_EQ(port.combo.GetCount(), 60);
    EXPECT_EQ(port.combo.GetCurSel(), -1);
    EXPECT_EQ(port.combo.GetWindowText(), "com99");
    EXPECT_EQ(port.combo.SetCurSel(4), 4);
    EXPECT_EQ(port.combo.GetWindowText(), "COM5");
}

TEST(CheckBoxTest, ReportsAndSetsTheTickWithoutClicking) {
    QCheckBox widget("Overide Poll Time");
    CheckBox check;
    check.Attach(&widget);
    QSignalSpy clicked(&widget, &QCheckBox::clicked);
    QSignalSpy toggled(&widget, &QCheckBox::toggled);
    EXPECT_EQ(check.GetCheck(), 0);
    check.SetCheck(1);
    EXPECT_EQ(check.GetCheck(), 1);
    check.SetCheck(0);
    EXPECT_EQ(check.GetCheck(), 0);
    EXPECT_EQ(clicked.count(), 0);
    // QCheckBox emits toggled when its state is set from code, so this zero depends on the wrapper
    // blocking signals. The zero for clicked would hold without that, as setting the state is no
    // click.
    EXPECT_EQ(toggled.count(), 0);
}

TEST(EditTest, ReadsAWholeSignedDecimalAfterTrimmingBlanks) {
    struct Case {
        const char* text;
        std::int32_t expected;
    };
    // Text that is not a whole number in the 32-bit signed range reads as 0, so a caller cannot
    // tell it from a real 0. The range ends are tried on both sides: 2147483647 is kept and
    // 2147483648 gives 0. "007" is 7, as leading zeros do not make it octal.
    const Case cases[] = {
        {"10", 10},
        {" 10 ", 10},
        {"\t7\t", 7},
        {"-4", -4},
        {"+5", 5},
        {"0", 0},
        {"", 0},
        {"   ", 0},
        {"12s", 0},
        {"abc", 0},
        {"1 2", 0},
        {"- 5", 0},
        {"+-5", 0},
        {"--5", 0},
        {"+", 0},
        {"-", 0},
        {"2147483647", 2147483647},
        {"2147483648", 0},
        {"-2147483648", -2147483647 - 1},
        {"-2147483649", 0},
        {"0x10", 0},
        {"1e3", 0},
        {"007", 7},
    };
    QLineEdit widget;
    Edit edit;
    edit.Attach(&widget);
    for (const auto& c : cases) {
        edit.SetText(c.text);
        EXPECT_EQ(edit.GetInt(), c.expected) << "'" << c.text << "'";
    }
}

TEST(EditTest, TextReadOnlyAndUnsignedNumbers) {
    QLineEdit widget;
    Edit edit;
    edit.Attach(&widget);
    QSignalSpy changed(&widget, &QLineEdit::textChanged);
    edit.SetReadOnly(true);
    EXPECT_TRUE(edit.IsReadOnly());
    edit.SetReadOnly(false);
    EXPECT_FALSE(edit.IsReadOnly());
    // The largest 32-bit unsigned value is shown in full, but GetInt reads signed numbers up to
    // 2147483647 and gives 0 for it. A value set by SetUnsigned reads back through GetInt only up
    // to that limit.
    edit.SetUnsigned(4294967295u);
    EXPECT_EQ(edit.GetText(), "4294967295");
    EXPECT_EQ(edit.GetInt(), 0);  // past the signed range
    edit.SetUnsigned(15);
    EXPECT_EQ(edit.GetInt(), 15);
    EXPECT_EQ(changed.count(), 0);
}

}  // namespace
}  // namespace sondrel
