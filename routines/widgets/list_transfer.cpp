/*
 * Moves item texts between a list box and a second list, which is either another list box or a
 * two-column tree widget, and shifts a chosen item one place up or down. The public move functions
 * supply the direction and the warning texts; shared helpers check the selection first and change
 * the lists only once it is usable. Nothing is remembered between calls, since the widgets
 * themselves hold the items, the selection and the current row. ListCtrl is a thin layer over a
 * QTreeWidget and needs Attach with a live widget before its other list operations, which use the
 * pointer unchecked.
 */
#include "routines/widgets/list_transfer.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QTreeWidget>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

#include "controls/item_bytes.h"
#include "platform/text.h"
#include "routines/message_boxes.h"

namespace sondrel {
namespace {

constexpr const char* kErrorCaption = "Error";

void Complain(const char* text) {
    WarningBox(kErrorCaption, text);
}

// Writes the visible text and the bytes behind it together, because GetItemText reads from both.
// Setting only one of them would leave the cell with two different contents.
void SetItemBytes(QTreeWidgetItem& item, int column, const std::string& text) {
    item.setText(column, controls::DisplayText(text));
    item.setData(column, controls::kItemBytesRole, controls::BytesValue(text));
}

// The index of the last item whose text, upper-cased, equals `text` upper-cased.
template <typename TextOf>
int FindLastEqualNoCase(int count, std::string text, TextOf textOf) {
    text = text::Upper(text);
    int found = -1;
    // Runs to the end instead of stopping at a match, so a later match replaces an earlier one:
    // looking for "a" in "A", "b", "a" gives 2.
    for (int i = 0; i < count; ++i) {
        if (text::Upper(textOf(i)) == text) found = i;
    }
    return found;
}

// Adds the first kMaxMovedItems selected items of `from` to `to`, then deletes them from `from`.
void MoveSelectedItems(ListBox& from, ListBox& to, const char* nothingSelected) {
    if (from.GetSelCount() == 0) {
        Complain(nothingSelected);
        return;
    }
    std::vector<int> selectedItems = from.GetSelItems();
    if (selectedItems.size() > static_cast<std::size_t>(kMaxMovedItems)) {
        selectedItems.resize(kMaxMovedItems);
    }
    // All texts are copied before anything is deleted, while the collected indexes still fit the
    // source list.
    for (int index : selectedItems) to.AddString(from.GetText(index));
    // Each deletion shifts the later items up by one.
    for (std::size_t i = 0; i < selectedItems.size(); ++i) {
        // Relies on ascending indexes: with 2, 5 and 6 selected, the calls delete 2, then 5-1=4,
        // then 6-2=4.
        from.DeleteString(selectedItems[i] - static_cast<int>(i));
    }
}

struct OneItemMessages {
    const char* several;
    const char* none;
    bool clearSeveral;  // whether a selection of several items is cleared after the message
};

// Moves the current item of a list with one item selected by `step` (-1 up, +1 down) places.
void MoveOneItem(ListBox& list, int step, const OneItemMessages& messages) {
    if (list.GetCount() <= 1) return;
    const int selectedCount = list.GetSelCount();
    if (selectedCount > 1) {
        Complain(messages.several);
        if (messages.clearSeveral) list.SetSel(-1, false);
        return;
    }
    if (selectedCount == 0) {
        Complain(messages.none);
        return;
    }
    // The current (focus) item moves, as the operator's keyboard sees it. A list that has no
    // current item yet (never focused, or its current item was removed) moves its one selected
    // item instead of working on index -1.
    int k = list.GetCurSel();
    // The selection count was checked above to be exactly one, so there is a front element to
    // take.
    if (k < 0 || k >= list.GetCount()) k = list.GetSelItems().front();
    const int target = k + step;
    // An item already at the edge stays put without a message, and its selection is untouched.
    if (target < 0 || target >= list.GetCount()) return;
    const std::string movedText = list.GetText(k);
    // Deleting first makes `target` right in both directions. Moving B down in A, B, C: k=1,
    // target=2, the list shrinks to A, C, and inserting at 2 gives A, C, B.
    list.DeleteString(k);
    list.InsertString(target, movedText);
    list.SetSel(-1, false);
    list.SetSel(target);
    if (QListWidget* widget = list.Widget()) {
        const QSignalBlocker quiet(widget);
        // NoUpdate moves only the focus, keeping the selection just set; the blocker keeps the
        // widget's signals quiet meanwhile.
        widget->setCurrentRow(target, QItemSelectionModel::NoUpdate);
    }
}

// Swaps both column texts of the one selected row with the row `step` places away and moves
// the selection with them.
void SwapSelectedRow(ListCtrl& list, int step) {
    // Comes before the checks, so the list takes the focus even when no row moves.
    list.SetFocus();
    if (list.GetItemCount() <= 1) return;
    const int selectedCount = list.GetSelectedCount();
    if (selectedCount > 1) {
        Complain("Please select just one item from the Selected List.");
        return;
    }
    if (selectedCount == 0) {
        Complain("Please select an item from the Selected List.");
        return;
    }
    const int i = list.GetNextSelected(-1);
    const int other = i + step;
    if (other < 0 || other >= list.GetItemCount()) return;
    for (int column = 0; column < 2; ++column) {
        // Ordering the pair with min and max lets one body serve both directions. Both texts are
        // read before either is written, so neither is lost.
        std::string csTextHi = list.GetItemText(std::min(i, other), column);
        std::string csTextLo = list.GetItemText(std::max(i, other), column);
        list.SetItemText(std::min(i, other), column, csTextLo);
        list.SetItemText(std::max(i, other), column, csTextHi);
    }
    list.SetSelected(i, false);
    list.SetSelected(other, true);
    list.SetCurrentRow(other);
}

}  // namespace

void ListCtrl::Attach(QTreeWidget* widget) {
    widget_ = widget;
}

int ListCtrl::GetItemCount() const {
    return widget_->topLevelItemCount();
}

int ListCtrl::InsertItem(int row, const std::string& first, const std::string& second) {
    // Any row outside the list means append: with 3 rows, both -1 and 7 become 3, which is also
    // the index returned.
    if (row < 0 || row > GetItemCount()) row = GetItemCount();
    auto item = std::make_unique<QTreeWidgetItem>();
    SetItemBytes(*item, 0, first);
    SetItemBytes(*item, 1, second);
    widget_->insertTopLevelItem(row, item.release());  // the widget takes it
    return row;
}

bool ListCtrl::DeleteItem(int row) {
    if (row < 0 || row >= GetItemCount()) return false;
    const QSignalBlocker quiet(widget_);
    // Taking the item out of the tree passes its ownership back here, and the unique_ptr deletes
    // it on return.
    std::unique_ptr<QTreeWidgetItem> gone(widget_->takeTopLevelItem(row));
    return gone != nullptr;
}

std::string ListCtrl::GetItemText(int row, int column) const {
    // The widget gives nullptr for a row outside the list, so this one test covers bad rows; a
    // negative column is tested separately.
    const QTreeWidgetItem* item = widget_->topLevelItem(row);
    if (item == nullptr || column < 0) return {};
    return controls::ItemBytes(item->data(column, controls::kItemBytesRole), item->text(column));
}

bool ListCtrl::SetItemText(int row, int column, const std::string& text) {
    QTreeWidgetItem* item = widget_->topLevelItem(row);
    if (item == nullptr || column < 0) return false;
    SetItemBytes(*item, column, text);
    return true;
}

int ListCtrl::GetSelectedCount() const {
    int count = 0;
    for (int row = 0; row < GetItemCount(); ++row) {
        if (widget_->topLevelItem(row)->isSelected()) ++count;
    }
    return count;
}

int ListCtrl::GetNextSelected(int after) const {
    // Starts just past `after`, so feeding back the last result walks through the selected rows;
    // values below -1 also start at row 0.
    for (int row = std::max(after + 1, 0); row < GetItemCount(); ++row) {
        if (widget_->topLevelItem(row)->isSelected()) return row;
    }
    return -1;
}

bool ListCtrl::SetSelected(int row, bool selected) {
    QTreeWidgetItem* item = widget_->topLevelItem(row);
    if (item == nullptr) return false;
    const QSignalBlocker quiet(widget_);
    item->setSelected(selected);
    return true;
}

void ListCtrl::SetCurrentRow(int row) {
    QTreeWidgetItem* item = widget_->topLevelItem(row);
    if (item == nullptr) return;
    const QSignalBlocker quiet(widget_);
    widget_->setCurrentItem(item, 0, QItemSelectionModel::NoUpdate);
}

void ListCtrl::SetFocus() {
    widget_->setFocus();
}

int FindListBoxItem(const ListBox& list, std::string text) {
    return FindLastEqualNoCase(list.GetCount(), std::move(text),
                               [&](int i) { return list.GetText(i); });
}

int FindListCtrlItem(const ListCtrl& list, std::string text) {
    return FindLastEqualNoCase(list.GetItemCount(), std::move(text),
                               [&](int i) { return list.GetItemText(i, 0); });
}

void MoveToSelected(ListBox& available, ListBox& selected) {
    MoveSelectedItems(available, selected, "Please select some items from the Available list.");
}

void MoveToAvailable(ListBox& available, ListBox& selected) {
    MoveSelectedItems(selected, available, "Please select some items from the Selected List");
}

// The closing `true` clears a selection of several items after the warning; MoveSelectedDown
// passes `false` and keeps it.
void MoveSelectedUp(ListBox& selected) {
    MoveOneItem(selected, -1,
                {"Please select just one item from the Selected List",
                 "Please select an item from the Selected List", true});
}

void MoveSelectedDown(ListBox& selected) {
    MoveOneItem(selected, +1,
                {"Please select just one item from the Meta Items Selected List.",
                 "Please select an item from the Meta Items Selected List.", false});
}

void MoveListCtrlToAvailable(ListBox& available, ListCtrl& selected) {
    int i = selected.GetNextSelected(-1);
    if (i == -1) {
        Complain("Please select some items from the Selected list.");
        return;
    }
    // Searching from the top after each deletion avoids correcting indexes: with rows 1 and 3
    // selected, row 1 goes, the other becomes row 2 and is found there. Unlike the list box moves,
    // this one has no kMaxMovedItems limit.
    while (i != -1) {
        // Only the first column travels; the companion text in the second goes away with the row.
        available.AddString(selected.GetItemText(i, 0));
        selected.DeleteItem(i);
        i = selected.GetNextSelected(-1);
    }
}

void MoveListCtrlItemUp(ListCtrl& selected) {
    SwapSelectedRow(selected, -1);
}

void MoveListCtrlItemDown(ListCtrl& selected) {
    SwapSelectedRow(selected, +1);
}

}  // namespace sondrel
