// Looks that tell the operator a control's state where the style leaves it unclear.
//
// A read-only line edit: the styles draw it exactly like an editable one, so the poll interval
// field (read-only until "Overide Poll Time" is ticked, and while a run plays) looked as though
// it took typing. It is filled with the window's colour while read-only, as a disabled field
// is, yet keeps its text colour and selection, so it can still be read and copied.
//
// Keyboard focus on a list or table: the styles show it as the current item's focus rectangle,
// so an empty list or table that has the focus shows nothing and Tab seems to go nowhere. A
// view that has the focus gets a frame in the highlight colour, the same width as its own
// frame, empty or not.
#pragma once

class QAbstractItemView;
class QLineEdit;

namespace sondrel {

// From now on, `edit` is filled with the window's colour whenever it is read-only.
void ShowReadOnlyAsSuch(QLineEdit& edit);

// From now on, `view` draws its frame in the highlight colour while it has the keyboard focus.
void ShowFocusFrame(QAbstractItemView& view);

}  // namespace sondrel
