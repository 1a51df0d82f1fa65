// A pair of lists in a dialog: the operator picks items in an Available list box, moves them to
// a Selected list, moves them back, and changes the Selected list's order one place at a time.
// The Selected list is a list box or a two-column report list (ListCtrl below). The routines keep
// no state; wrong selections are answered with a warning box under the caption "Error", and the
// lists then stay as they were.
//
// A move between list boxes takes at most the first kMaxMovedItems selected items (ascending);
// further selected items stay selected where they are.
#pragma once

#include <string>

#include "controls/list_box.h"

class QTreeWidget;

namespace sondrel {

constexpr int kMaxMovedItems = 128;

// A report list of rows with a text in the first column and a companion text in the second,
// over a QTreeWidget of top-level items. Non-owning, like the list-box wrapper: attach it to a
// widget that outlives its use. Texts keep their exact bytes; selecting through the wrapper
// fires none of the widget's signals.
class ListCtrl {
  public:
    void Attach(QTreeWidget* widget);
    QTreeWidget* Widget() const { return widget_; }

    int GetItemCount() const;
    // Inserts a row (-1 or past the end: at the end) and returns its index.
    int InsertItem(int row, const std::string& first, const std::string& second = {});
    bool DeleteItem(int row);
    std::string GetItemText(int row, int column) const;
    bool SetItemText(int row, int column, const std::string& text);

    int GetSelectedCount() const;
    // The first selected row after `after` (-1: from the top), -1 when there is none.
    int GetNextSelected(int after) const;
    bool SetSelected(int row, bool selected);
    // Makes `row` the current (focus) row without touching the selection.
    void SetCurrentRow(int row);
    void SetFocus();

  private:
    QTreeWidget* widget_ = nullptr;
};

// The index of the item (list control: the row whose first column) equals `text` ignoring case;
// the last such item when there are several; -1 when none.
int FindListBoxItem(const ListBox& list, std::string text);
int FindListCtrlItem(const ListCtrl& list, std::string text);

// Appends the selected items' texts to the other list (in sorted place when it sorts) and
// deletes them from their own.
void MoveToSelected(ListBox& available, ListBox& selected);
void MoveToAvailable(ListBox& available, ListBox& selected);

// With exactly one item selected, moves the Selected list box's current (focus) item one place
// up (down) and leaves it selected and current; without a current item the selected item moves.
// Lists of one item or none are left alone without a message.
void MoveSelectedUp(ListBox& selected);
void MoveSelectedDown(ListBox& selected);

// Moves the selected rows' first-column texts to the Available list and deletes the rows.
void MoveListCtrlToAvailable(ListBox& available, ListCtrl& selected);

// Swaps both column texts of the one selected row with the row above (below) and selects that
// row. Anything else a row carries stays with its position.
void MoveListCtrlItemUp(ListCtrl& selected);
void MoveListCtrlItemDown(ListCtrl& selected);

}  // namespace sondrel
