// Tabbed pages inside an ordinary dialog.
//
// A PropertySheet is a container holding a tab control (QTabWidget, which holds the pages) with
// fixed margins around it. EmbedPropertySheet makes it a child of a dialog and part of the
// dialog's Tab-key navigation; PlaceSheetAtControl and FitSheetToRect move and size it into a
// place the dialog reserves, keeping its margins; PlaceInTabControl lays a widget over the page
// area of a plain tab control.
//
// Rectangles are in pixels and in the parent's coordinates unless said otherwise.
#pragma once

#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QTabWidget>
#include <QWidget>

namespace sondrel {

// Flags for placing a child widget, with the values of the desktop platform's window-position
// flags so callers can pass theirs through.
enum PlacementFlag : unsigned {
    kPlaceNoSize = 0x0001,
    kPlaceNoMove = 0x0002,
    kPlaceNoZOrder = 0x0004,    // leave the stacking order (otherwise raised to the top)
    kPlaceNoActivate = 0x0010,  // child widgets are never activated; accepted for callers' sake
    kPlaceShow = 0x0040,
    kPlaceHide = 0x0080,
};

// Moves, sizes, raises, shows or hides `widget` as the flags say; `rect` is in the coordinates
// of the widget's parent.
void PlaceWidget(QWidget& widget, const QRect& rect, unsigned flags);

// A container with a tab control at its top-left margin. The container is sized around the tab
// control; its margins stay what they were made when the sheet is fitted elsewhere.
//
// Until it is embedded the sheet has no parent and belongs to whoever made it; once embedded,
// like every Qt child, it is deleted with its parent unless it is deleted first (a member of
// the parent dialog's class is deleted first).
class PropertySheet : public QWidget {
  public:
    explicit PropertySheet(QMargins margins = QMargins(7, 7, 7, 7));

    // Adds a page (the sheet takes it) and returns its index.
    int AddPage(QWidget* page, const QString& title);
    int GetPageCount() const;
    int GetActiveIndex() const;  // -1 without pages
    bool SetActivePage(int index);
    // The tab control, or nullptr if it was destroyed.
    QTabWidget* GetTabControl() const { return tabControl_; }
    // Sizes the tab control and the sheet around it.
    void SetTabControlSize(QSize size);

    // Makes the sheet a visible child of `parent`. False, with nothing changed, when there is no
    // parent, the sheet already has one, or the parent lies inside the sheet.
    bool Create(QWidget* parent);

  private:
    QMargins margins_;
    QPointer<QTabWidget> tabControl_;
};

// Creates the sheet as a visible child of `parent` and lets the dialog's Tab key reach the tab
// control and the controls of the active page. False when the sheet could not be created; then
// neither the sheet nor the parent has changed.
bool EmbedPropertySheet(QWidget* parent, PropertySheet& sheet);

// Fits the sheet to the rectangle of the parent's control named `placeholderName` (searched among
// all the parent's descendants). No such control: nothing moves. The placeholder itself is left
// alone; showing or hiding it is the dialog's business.
void PlaceSheetAtControl(QWidget* parent, PropertySheet& sheet, const QString& placeholderName);

// Moves the sheet to `rect` (parent coordinates) and sizes its tab control to the rectangle less
// the sheet's margins, then activates every page once and the page active before again, so
// every page has been laid out at the new size.
void FitSheetToRect(QWidget* parent, PropertySheet& sheet, QRect rect);

// The page area of a tab control, from the client rectangle and its first tab's rectangle (both
// in the tab control's coordinates): from the first tab's left edge and one pixel below the row
// of tabs, to one pixel short of the client area's right and bottom edges.
QRect PageAreaRect(const QRect& client, const QRect& firstTab);

// Lays `child` over the page area of `tabControl` (PageAreaRect), raised to the top unless the
// flags say otherwise. `child` is best a child of the tab control; any other parent works, the
// rectangle is mapped into it. A tab control without tabs has no page area: nothing moves.
void PlaceInTabControl(QTabWidget* tabControl, QWidget* child, unsigned flags);

}  // namespace sondrel
