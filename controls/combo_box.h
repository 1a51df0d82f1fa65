// A drop-down combo box (editable text field) over a QComboBox.
//
// Non-owning; items keep their exact bytes (item_bytes.h); selecting through the wrapper emits
// none of the widget's signals. Typing into the edit field leaves no item selected (GetCurSel -1)
// until an item is picked again, as in a drop-down combo whose list selection the typed text
// replaces. Attach turns off completion and insertion of typed text, so the items stay as the
// program added them.
//
//   GetCurSel       the selected item's index, -1 when none (or text was typed since).
//   SetCurSel       selects index; out of range leaves no item selected and returns -1.
//   GetLBText       the text of the item at index (empty when out of range).
//   SetTopIndex     scrolls the drop-down list so that index is at its top; -1 when out of range.
//   GetWindowText   the text of the edit field.
#pragma once

#include <string>

class QComboBox;

namespace sondrel {

class ComboBox {
  public:
    void Attach(QComboBox* widget);
    QComboBox* Widget() const { return widget_; }

    int GetCount() const;
    int AddString(const std::string& text);
    int GetCurSel() const;
    int SetCurSel(int index);
    std::string GetLBText(int index) const;
    int SetTopIndex(int index);
    std::string GetWindowText() const;

  private:
    QComboBox* widget_ = nullptr;
};

}  // namespace sondrel
