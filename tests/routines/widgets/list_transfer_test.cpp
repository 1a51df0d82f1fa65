/*
 * Exercises the helpers that move entries between an Available and a Selected list, or one place
 * up or down within the Selected one, against real Qt widgets. Tests fill and select through the
 * wrappers attached to the fixture's widgets, call a helper, then read back texts and selection.
 * Messages to the user land in recorded boxes, which TakeBoxes drains so that each stage is
 * checked on its own. Focus is set separately from selection because the list box moves up and
 * down depend on both.
 */
#include "routines/widgets/list_transfer.h"

#include <gtest/gtest.h>

#include <QListWidget>
#include <QTreeWidget>
#include <functional>
#include <string>
#include <vector>

#include "routines/message_box_service.h"
#include "tests/support/scripted_boxes.h"

namespace sondrel {
namespace {

std::vector<std::string> Texts(const ListBox& list) {
    std::vector<std::string> texts;
    for (int i = 0; i < list.GetCount(); ++i) texts.push_back(list.GetText(i));
    return texts;
}

// Joins the first two columns of each row, so a row made by FillReport(1) reads "r0|c0" and a swap
// that moved just one column would show.
std::vector<std::string> Rows(const ListCtrl& list) {
    std::vector<std::string> rows;
    for (int i = 0; i < list.GetItemCount(); ++i) {
        rows.push_back(list.GetItemText(i, 0) + "|" + list.GetItemText(i, 1));
    }
    return rows;
}

std::vector<int> SelectedRows(const ListCtrl& list) {
    std::vector<int> rows;
    // The search begins after the row passed in, so -1 starts it at row 0; a result of -1 ends it.
    // Rows come out in ascending order.
    for (int i = list.GetNextSelected(-1); i != -1; i = list.GetNextSelected(i)) rows.push_back(i);
    return rows;
}

// An Available and a Selected list box (multiple selection) and a two-column Selected report
// list, with every box recorded.
class ListTransfer : public ::testing::Test {
  protected:
    void SetUp() override {
        for (QListWidget* widget : {&availableWidget_, &selectedWidget_}) {
            // The tests select several items at once; in a single-selection list, selecting the
            // second would drop the first.
            widget->setSelectionMode(QAbstractItemView::MultiSelection);
        }
        reportWidget_.setColumnCount(2);
        reportWidget_.setSelectionMode(QAbstractItemView::ExtendedSelection);
        // With false the list stays in insertion order, which the expected texts rely on. The
        // sorted-list test attaches a wrapper of its own with true.
        available.Attach(&availableWidget_, false);
        selected.Attach(&selectedWidget_, false);
        report.Attach(&reportWidget_);
    }

    // Makes `row` the Selected list's current (focus) item, -1 none, leaving the selection alone.
    void SetCurrent(int row) {
        // Goes through the selection model because QListWidget::setCurrentRow may change the
        // selection too, and the tests need focus and selection on different items.
        selectedWidget_.selectionModel()->setCurrentIndex(
            row < 0 ? QModelIndex() : selectedWidget_.model()->index(row, 0),
            QItemSelectionModel::NoUpdate);
    }
    static void Fill(ListBox& list, std::vector<std::string> texts) {
        for (const auto& text : texts) list.AddString(text);
    }
    // Expects an empty list: rows are appended, but the user data is set by index from 0, so with
    // rows already present it would mark those instead of the new ones.
    void FillReport(int rows) {
        for (int i = 0; i < rows; ++i) {
            report.InsertItem(-1, "r" + std::to_string(i), "c" + std::to_string(i));
            reportWidget_.topLevelItem(i)->setData(0, Qt::UserRole, i);  // stays with its place
        }
    }
    // The texts of the boxes shown since the last call, all checked to be "Error" warnings.
    std::vector<std::string> TakeBoxes() {
        std::vector<std::string> texts;
        for (const auto& box : boxes_->Shown()) {
            // EXPECT rather than ASSERT, because gtest's fatal assertions return without a value
            // and cannot be used in a function that returns one.
            EXPECT_EQ(box.caption, "Error");
            EXPECT_EQ(box.icon, MessageIcon::Exclamation);
            texts.push_back(box.text);
        }
        boxes_->Clear();
        return texts;
    }

    // The widgets are declared before the wrappers attached to them, so they are destroyed after
    // them.
    QListWidget availableWidget_;
    QListWidget selectedWidget_;
    QTreeWidget reportWidget_;
    ListBox available;
    ListBox selected;
    ListCtrl report;

  private:
    test::ScriptedBoxes boxes_;
};

TEST_F(ListTransfer, FindReturnsTheLastEqualItemIgnoringCase) {
    EXPECT_EQ(FindListBoxItem(available, "abc"), -1);
    Fill(available, {"abc", "abcd", "ABC", "x"});
    // Items 0 and 2 both equal "aBc" when case is ignored, and the later index wins; "abcd" at 1
    // is no match.
    EXPECT_EQ(FindListBoxItem(available, "aBc"), 2);
    EXPECT_EQ(FindListBoxItem(available, "x"), 3);
    EXPECT_EQ(FindListBoxItem(available, "ab"), -1);  // whole texts only

    EXPECT_EQ(FindListCtrlItem(report, "r1"), -1);
    FillReport(3);
    // The first column now reads r0, r1, R1, so rows 1 and 2 both match and the last one is
    // returned.
    report.SetItemText(2, 0, "R1");
    EXPECT_EQ(FindListCtrlItem(report, "r1"), 2);
    EXPECT_EQ(FindListCtrlItem(report, "c0"), -1);  // the second column is not searched
}

TEST_F(ListTransfer, MoveToSelectedTakesTheSelectedItemsInOrder) {
    Fill(available, {"a0", "a1", "a2", "a3", "a4", "a5"});
    Fill(selected, {"s0"});
    // Selected out of order on purpose: the items must arrive in list order, a1, a3, a4, after the
    // s0 already there.
    for (int i : {4, 1, 3}) available.SetSel(i);
    MoveToSelected(available, selected);
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "a1", "a3", "a4"}));
    EXPECT_EQ(Texts(available), (std::vector<std::string>{"a0", "a2", "a5"}));
    EXPECT_TRUE(TakeBoxes().empty());

    // Selected now holds s0, a1, a3, a4, so indexes 1 and 3 are a1 and a4. They go to the end of
    // Available, not back to their former places.
    selected.SetSel(1);
    selected.SetSel(3);
    MoveToAvailable(available, selected);
    EXPECT_EQ(Texts(available), (std::vector<std::string>{"a0", "a2", "a5", "a1", "a4"}));
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "a3"}));
}

TEST_F(ListTransfer, MoveIntoASortedListPutsItemsInPlace) {
    ListBox sorted;
    // A second wrapper on the widget that the fixture also attached as unsorted; items added
    // through this one are placed by order.
    sorted.Attach(&selectedWidget_, true);
    Fill(sorted, {"B", "d"});
    Fill(available, {"e", "a", "C"});
    // Index -1 selects every item, so Available must end up empty.
    available.SetSel(-1);
    MoveToSelected(available, sorted);
    // The order ignores case: a plain byte comparison would put "B" and "C" before "a".
    EXPECT_EQ(Texts(sorted), (std::vector<std::string>{"a", "B", "C", "d", "e"}));
    EXPECT_EQ(available.GetCount(), 0);
}

TEST_F(ListTransfer, AtMost128ItemsMoveAtOnce) {
    std::vector<std::string> texts;
    for (int i = 0; i < 135; ++i) texts.push_back("item" + std::to_string(i));
    Fill(available, texts);
    // 130 of 135 items are selected. The first 128 move; item128 and item129 stay and become
    // indexes 0 and 1, still selected, followed by the five that never were.
    for (int i = 0; i < 130; ++i) available.SetSel(i);
    MoveToSelected(available, selected);
    EXPECT_EQ(Texts(selected), std::vector<std::string>(texts.begin(), texts.begin() + 128));
    EXPECT_EQ(Texts(available), std::vector<std::string>(texts.begin() + 128, texts.end()));
    EXPECT_EQ(available.GetSelItems(), (std::vector<int>{0, 1}));  // the two left behind
}

TEST_F(ListTransfer, WrongSelectionsAreToldAndChangeNothing) {
    // Each case must show exactly one message and leave both lists' texts alone. The wording
    // differs from helper to helper, down to the final period, and so does the selection
    // afterwards: with two items selected, the move up clears it while the move down keeps {0, 2}.
    struct Case {
        const char* name;
        std::vector<int> selectedItems;  // in the Selected list box (three items)
        std::function<void(ListBox& available, ListBox& selected)> move;
        const char* message;
        std::vector<int> selectionAfter;
    } cases[] = {
        {"to selected",
         {},
         [](ListBox& a, ListBox& s) { MoveToSelected(a, s); },
         "Please select some items from the Available list.",
         {}},
        {"to available",
         {},
         [](ListBox& a, ListBox& s) { MoveToAvailable(a, s); },
         "Please select some items from the Selected List",
         {}},
        {"up, none",
         {},
         [](ListBox&, ListBox& s) { MoveSelectedUp(s); },
         "Please select an item from the Selected List",
         {}},
        {"up, two",
         {0, 2},
         [](ListBox&, ListBox& s) { MoveSelectedUp(s); },
         "Please select just one item from the Selected List",
         {}},
        {"down, none",
         {},
         [](ListBox&, ListBox& s) { MoveSelectedDown(s); },
         "Please select an item from the Meta Items Selected List.",
         {}},
        {"down, two",
         {0, 2},
         [](ListBox&, ListBox& s) { MoveSelectedDown(s); },
         "Please select just one item from the Meta Items Selected List.",
         {0, 2}},
    };
    for (const auto& c : cases) {
        // Refilling drops the selection left by the case before; otherwise its items would count
        // towards this one.
        available.ResetContent();
        selected.ResetContent();
        Fill(available, {"a0", "a1"});
        Fill(selected, {"s0", "s1", "s2"});
        for (int i : c.selectedItems) selected.SetSel(i);
        c.move(available, selected);
        EXPECT_EQ(TakeBoxes(), std::vector<std::string>{c.message}) << c.name;
        EXPECT_EQ(Texts(available), (std::vector<std::string>{"a0", "a1"})) << c.name;
        EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s1", "s2"})) << c.name;
        EXPECT_EQ(selected.GetSelItems(), c.selectionAfter) << c.name;
    }
}

TEST_F(ListTransfer, MoveOneItemUpAndDown) {
    Fill(selected, {"only"});
    selected.SetSel(0);
    MoveSelectedUp(selected);
    MoveSelectedDown(selected);
    selected.SetSel(0, false);
    MoveSelectedUp(selected);  // one item: never a message, whatever is selected
    EXPECT_TRUE(TakeBoxes().empty());

    selected.ResetContent();
    Fill(selected, {"s0", "s1", "s2"});
    SetCurrent(0);
    selected.SetSel(0);
    MoveSelectedUp(selected);  // already first
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s1", "s2"}));
    // Selections add up in this mode, so item 0 has to be released or the next move would be
    // refused for having two items selected.
    selected.SetSel(0, false);
    SetCurrent(2);
    selected.SetSel(2);
    MoveSelectedDown(selected);  // already last
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s1", "s2"}));
    EXPECT_EQ(selected.GetSelItems(), std::vector<int>{2});

    // Item s2 is current and selected at index 2; it trades places with s1 and takes both focus
    // and selection to index 1.
    MoveSelectedUp(selected);
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s2", "s1"}));
    EXPECT_EQ(selected.GetSelItems(), std::vector<int>{1});
    EXPECT_EQ(selected.GetCurSel(), 1);  // current follows, so the keyboard stays with it
    MoveSelectedUp(selected);
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s2", "s0", "s1"}));
    // Two moves down take s2 from index 0 back to 2, which undoes the two moves up and restores
    // the first order.
    MoveSelectedDown(selected);
    MoveSelectedDown(selected);
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s1", "s2"}));
    EXPECT_EQ(selected.GetSelItems(), std::vector<int>{2});
    EXPECT_TRUE(TakeBoxes().empty());
}

// The current (focus) item is the one moved, also when the one selected item is another; the
// selection then goes with the moved item.
TEST_F(ListTransfer, TheCurrentItemMovesEvenWhenAnotherIsSelected) {
    Fill(selected, {"s0", "s1", "s2"});
    SetCurrent(2);
    selected.SetSel(0);
    // Item s2, current at index 2, trades places with s1 although s0 is the selected one. The
    // selection leaves s0 and lands on index 1 with s2.
    MoveSelectedUp(selected);
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s2", "s1"}));
    EXPECT_EQ(selected.GetSelItems(), std::vector<int>{1});
    EXPECT_EQ(selected.GetCurSel(), 1);

    // The first item current (up) or the last (down): nothing changes, the selection included.
    struct Case {
        int current;
        int selectedItem;
        // In both cases the selected item would have room to move, so an unchanged list shows that
        // the current item decides.
        void (*move)(ListBox&);
    } cases[] = {{0, 2, MoveSelectedUp}, {2, 0, MoveSelectedDown}};
    for (const auto& c : cases) {
        // Index -1 with false clears the whole selection, so that exactly one item is selected for
        // the case.
        selected.SetSel(-1, false);
        SetCurrent(c.current);
        selected.SetSel(c.selectedItem);
        c.move(selected);
        EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s2", "s1"})) << c.current;
        EXPECT_EQ(selected.GetSelItems(), std::vector<int>{c.selectedItem}) << c.current;
    }
    EXPECT_TRUE(TakeBoxes().empty());
}

// A list without a current item (never focused) moves its one selected item.
TEST_F(ListTransfer, WithoutACurrentItemTheSelectedItemMoves) {
    Fill(selected, {"s0", "s1", "s2"});
    SetCurrent(-1);
    selected.SetSel(1);
    // Checks the premise: if selecting the item had also made it current, the moves below would
    // not reach the fallback to the selected item.
    ASSERT_EQ(selected.GetCurSel(), -1);
    MoveSelectedDown(selected);
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s2", "s1"}));
    EXPECT_EQ(selected.GetSelItems(), std::vector<int>{2});

    // Clears any current item the move may have left, so the way up goes through the fallback as
    // well.
    SetCurrent(-1);
    MoveSelectedUp(selected);
    EXPECT_EQ(Texts(selected), (std::vector<std::string>{"s0", "s1", "s2"}));
    EXPECT_EQ(selected.GetSelItems(), std::vector<int>{1});
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ListTransfer, ReportRowsSwapBothColumnTexts) {
    FillReport(3);
    report.SetSelected(1, true);
    MoveListCtrlItemDown(report);
    EXPECT_EQ(Rows(report), (std::vector<std::string>{"r0|c0", "r2|c2", "r1|c1"}));
    EXPECT_EQ(SelectedRows(report), std::vector<int>{2});
    // Only the texts move: what else a row carries stays with its place.
    EXPECT_EQ(reportWidget_.topLevelItem(2)->data(0, Qt::UserRole).toInt(), 2);

    MoveListCtrlItemDown(report);  // already last
    EXPECT_EQ(Rows(report), (std::vector<std::string>{"r0|c0", "r2|c2", "r1|c1"}));
    // From r0, r2, r1 the selected r1 first passes r2 and then r0, which gives r1, r0, r2.
    MoveListCtrlItemUp(report);
    MoveListCtrlItemUp(report);
    EXPECT_EQ(Rows(report), (std::vector<std::string>{"r1|c1", "r0|c0", "r2|c2"}));
    EXPECT_EQ(SelectedRows(report), std::vector<int>{0});
    MoveListCtrlItemUp(report);  // already first
    EXPECT_EQ(Rows(report), (std::vector<std::string>{"r1|c1", "r0|c0", "r2|c2"}));
    EXPECT_TRUE(TakeBoxes().empty());
}

TEST_F(ListTransfer, ReportWrongSelections) {
    report.InsertItem(-1, "only", "one");
    MoveListCtrlItemUp(report);  // one row: never a message
    MoveListCtrlItemDown(report);
    EXPECT_TRUE(TakeBoxes().empty());

    // FillReport numbers its rows from the top, so the single row has to go first.
    report.DeleteItem(0);
    FillReport(3);
    // Three calls with nothing selected, then two with rows 0 and 2 selected; the five messages
    // are expected in that order.
    MoveListCtrlItemUp(report);
    MoveListCtrlItemDown(report);
    MoveListCtrlToAvailable(available, report);
    report.SetSelected(0, true);
    report.SetSelected(2, true);
    MoveListCtrlItemUp(report);
    MoveListCtrlItemDown(report);
    EXPECT_EQ(TakeBoxes(), (std::vector<std::string>{
                               "Please select an item from the Selected List.",
                               "Please select an item from the Selected List.",
                               "Please select some items from the Selected list.",
                               "Please select just one item from the Selected List.",
                               "Please select just one item from the Selected List.",
                           }));
    EXPECT_EQ(Rows(report), (std::vector<std::string>{"r0|c0", "r1|c1", "r2|c2"}));
    // Both refused moves keep the two rows selected, unlike the list box move up, which clears its
    // selection.
    EXPECT_EQ(SelectedRows(report), (std::vector<int>{0, 2}));
}

TEST_F(ListTransfer, ReportRowsBackToAvailable) {
    Fill(available, {"a0"});
    FillReport(3);
    report.SetSelected(0, true);
    report.SetSelected(2, true);
    MoveListCtrlToAvailable(available, report);
    // Just the first column's text travels: c0 and c2 are gone once their rows leave the report.
    EXPECT_EQ(Texts(available), (std::vector<std::string>{"a0", "r0", "r2"}));
    EXPECT_EQ(Rows(report), std::vector<std::string>{"r1|c1"});
    EXPECT_TRUE(TakeBoxes().empty());
}

}  // namespace
}  // namespace sondrel
