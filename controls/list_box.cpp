/*
 * Gives a QListWidget index-based list box operations, keeping each item's exact bytes beside the
 * text it shows. Searching and sorted placement read items through GetText, so they compare the
 * kept bytes rather than the displayed text. Sorted placement relies on the rows already being in
 * order, which AddStrings and InsertString leave to their caller.
 */
#include "controls/list_box.h"

#include <QItemSelectionModel>
#include <QListWidget>
#include <QSignalBlocker>
#include <QStringList>
#include <algorithm>
#include <memory>

#include "controls/item_bytes.h"
#include "platform/text.h"
#include "session/list_search.h"

namespace sondrel {

namespace {

QListWidgetItem* NewItem(const std::string& text) {
    auto item = std::make_unique<QListWidgetItem>(controls::DisplayText(text));
    item->setData(controls::kItemBytesRole, controls::BytesValue(text));
    return item.release();  // the widget takes ownership on insertion
}

}  // namespace

void ListBox::Attach(QListWidget* widget, bool sorted) {
    widget_ = widget;
    sorted_ = sorted;
}

int ListBox::GetCount() const {
    return widget_->count();
}

// Binary search over the rows from low up to, not including, high. With "a", "B", "b", "c" and the
// text "b", middle 2 compares equal and low becomes 3, then "c" at 3 sorts after and high becomes
// 3: the new item goes to 3, behind both equal ones.
int ListBox::SortedPosition(const std::string& text) const {
    // Upper bound: the first item that sorts after `text`, ignoring case.
    int low = 0;
    int high = GetCount();
    while (low < high) {
        const int middle = low + (high - low) / 2;
        if (text::CompareNoCase(GetText(middle), text) <= 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    return low;
}

int ListBox::AddString(const std::string& text) {
    const int index = sorted_ ? SortedPosition(text) : GetCount();
    widget_->insertItem(index, NewItem(text));
    return index;
}

void ListBox::AddStrings(const std::vector<std::string>& texts) {
    if (texts.empty()) return;
    QStringList display;
    display.reserve(static_cast<qsizetype>(texts.size()));
    for (const auto& text : texts) display.append(controls::DisplayText(text));
    // Taken before the insertion, since the loop below finds the new rows by counting on from it.
    const int first = GetCount();
    // One model insertion for all items; the byte role needs no view notification, since the
    // view shows only the display text.
    widget_->insertItems(first, display);
    // setData would make the model emit a change for each item. The block starts only after
    // insertItems, because the view has to hear of the new rows.
    const QSignalBlocker quiet(widget_->model());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        widget_->item(first + static_cast<int>(i))
            ->setData(controls::kItemBytesRole, controls::BytesValue(texts[i]));
    }
}

int ListBox::InsertString(int index, const std::string& text) {
    const int count = GetCount();
    // Turned into the count before the range test, which lets an index equal to the count through
    // as an append.
    if (index == -1) index = count;
    if (index < 0 || index > count) return -1;
    widget_->insertItem(index, NewItem(text));
    return index;
}

int ListBox::DeleteString(int index) {
    if (index < 0 || index >= GetCount()) return -1;
    const QSignalBlocker quiet(widget_);
    // takeItem gives ownership back to the caller, so the item has to be deleted here.
    delete widget_->takeItem(index);
    return GetCount();
}

void ListBox::ResetContent() {
    const QSignalBlocker quiet(widget_);
    widget_->clear();
}

std::string ListBox::GetText(int index) const {
    const QListWidgetItem* item = widget_->item(index);
    if (item == nullptr) return {};
    return controls::ItemBytes(item->data(controls::kItemBytesRole), item->text());
}

int ListBox::FindString(int startAfter, const std::string& text) const {
    return controls::FindListItem(GetCount(), startAfter, text,
                                  [this](int index) { return GetText(index); });
}

int ListBox::GetCurSel() const {
    // The current row can outlive the selection: SetCurSel(-1) clears what is selected but leaves
    // the current item in place, so currentRow would still name a row.
    if (widget_->selectionMode() == QAbstractItemView::SingleSelection) {
        const auto rows = widget_->selectionModel()->selectedRows();
        return rows.isEmpty() ? -1 : rows.front().row();
    }
    return widget_->currentRow();
}

int ListBox::SetCurSel(int index) {
    // Only the widget's own signals are held back; the selection model still reports to the view,
    // which repaints the rows.
    const QSignalBlocker quiet(widget_);
    if (index < 0 || index >= GetCount()) {
        widget_->clearSelection();
        return -1;
    }
    // ClearAndSelect also drops the other selected rows of a multiple-selection list.
    widget_->setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    widget_->scrollToItem(widget_->item(index));
    return index;
}

int ListBox::GetSelCount() const {
    return static_cast<int>(widget_->selectionModel()->selectedRows().size());
}

std::vector<int> ListBox::GetSelItems() const {
    std::vector<int> rows;
    for (const auto& index : widget_->selectionModel()->selectedRows()) rows.push_back(index.row());
    // The selection model gives rows in the order of its selection ranges, not from top to bottom.
    std::sort(rows.begin(), rows.end());
    return rows;
}

int ListBox::SetSel(int index, bool select) {
    const int count = GetCount();
    if (index < -1 || index >= count) return -1;
    const QSignalBlocker quiet(widget_);
    const auto flag = select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect;
    auto* selection = widget_->selectionModel();
    if (index == -1) {
        // An empty list has no first and last row to span a range with, and selecting all of
        // nothing counts as success.
        if (count == 0) return 0;
        const QItemSelection all(widget_->model()->index(0, 0),
                                 widget_->model()->index(count - 1, 0));
        selection->select(all, flag);
        return 0;
    }
    selection->select(widget_->model()->index(index, 0), flag);
    return 0;
}

bool ListBox::GetSel(int index) const {
    const QListWidgetItem* item = widget_->item(index);
    return item != nullptr && item->isSelected();
}

}  // namespace sondrel
