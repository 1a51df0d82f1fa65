// A list box over a QListWidget, with the operations and results the dialog logic relies on.
//
// Non-owning: Attach to a widget that lives at least as long as the wrapper is used. Items keep
// their exact bytes (item_bytes.h). Selecting through the wrapper emits none of the widget's
// signals, so no handler of the dialog runs, as when a program selects items itself.
//
//   AddString      sorted list: at its place ascending, ignoring case (ties go after equal
//                  items); else at the end. Returns the index.
//   AddStrings     bulk append; the caller gives them in their final order.
//   InsertString   at an index (-1 = end); -1 for an index past the end.
//   DeleteString   remaining count, -1 for an invalid index.
//   FindString     an item beginning with the text, ignoring case, searching the items after
//                  startAfter to the end and then from the top; -1 when none. startAfter -1 (or
//                  any index outside the list) searches the whole list from item 0. An empty text
//                  finds only an item whose text is empty, searched in the same order (why:
//                  session/list_search.h, which holds the rule).
//   GetCurSel      single selection: the selected index or -1; multiple selection: the current
//                  (focus) item or -1.
//   SetCurSel      single selection: selects index (-1 or out of range clears; returns -1).
//   GetSelCount, GetSelItems (ascending), SetSel (-1 = every item; -1 on an invalid index), GetSel.
#pragma once

#include <string>
#include <vector>

class QListWidget;

namespace sondrel {

class ListBox {
  public:
    void Attach(QListWidget* widget, bool sorted);
    QListWidget* Widget() const { return widget_; }
    bool IsSorted() const { return sorted_; }

    int GetCount() const;
    int AddString(const std::string& text);
    void AddStrings(const std::vector<std::string>& texts);
    int InsertString(int index, const std::string& text);
    int DeleteString(int index);
    void ResetContent();
    std::string GetText(int index) const;
    int FindString(int startAfter, const std::string& text) const;

    int GetCurSel() const;
    int SetCurSel(int index);
    int GetSelCount() const;
    std::vector<int> GetSelItems() const;
    int SetSel(int index, bool select = true);
    bool GetSel(int index) const;

  private:
    int SortedPosition(const std::string& text) const;
    QListWidget* widget_ = nullptr;
    bool sorted_ = false;
};

}  // namespace sondrel
