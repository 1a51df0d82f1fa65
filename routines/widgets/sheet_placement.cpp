#include "routines/widgets/sheet_placement.h"

#include <QTabBar>

namespace sondrel {
namespace {

// `rect` from the coordinates of `from` into those of `to` (either may be nullptr: the screen).
QRect MapRect(const QWidget* from, const QWidget* to, const QRect& rect) {
    QPoint topLeft = from ? from->mapToGlobal(rect.topLeft()) : rect.topLeft();
    if (to) topLeft = to->mapFromGlobal(topLeft);
    return QRect(topLeft, rect.size());
}

}  // namespace

void PlaceWidget(QWidget& widget, const QRect& rect, unsigned flags) {
    if (!(flags & kPlaceNoMove)) widget.move(rect.topLeft());
    if (!(flags & kPlaceNoSize)) widget.resize(rect.size());
    if (!(flags & kPlaceNoZOrder)) widget.raise();
    if (flags & kPlaceShow) widget.show();
    if (flags & kPlaceHide) widget.hide();
}

PropertySheet::PropertySheet(QMargins margins)
    : margins_(margins), tabControl_(new QTabWidget(this)) {
    tabControl_->move(margins_.left(), margins_.top());
    // Giving the sheet the focus (the dialog's setFocus on it) puts it on the tab control.
    setFocusProxy(tabControl_);
    SetTabControlSize(tabControl_->sizeHint());
}

int PropertySheet::AddPage(QWidget* page, const QString& title) {
    return tabControl_ ? tabControl_->addTab(page, title) : -1;
}

int PropertySheet::GetPageCount() const {
    return tabControl_ ? tabControl_->count() : 0;
}

int PropertySheet::GetActiveIndex() const {
    return tabControl_ ? tabControl_->currentIndex() : -1;
}

bool PropertySheet::SetActivePage(int index) {
    if (!tabControl_ || index < 0 || index >= tabControl_->count()) return false;
    tabControl_->setCurrentIndex(index);
    return true;
}

void PropertySheet::SetTabControlSize(QSize size) {
    if (!tabControl_) return;
    tabControl_->resize(size);
    resize(tabControl_->width() + margins_.left() + margins_.right(),
           tabControl_->height() + margins_.top() + margins_.bottom());
}

bool PropertySheet::Create(QWidget* parent) {
    if (!parent || parentWidget() || parent == this || isAncestorOf(parent)) return false;
    setParent(parent);
    show();
    return true;
}

bool EmbedPropertySheet(QWidget* parent, PropertySheet& sheet) {
    if (!sheet.Create(parent)) return false;
    // A child joins the end of its window's focus chain, so the Tab key already walks from the
    // dialog's controls into the tab bar and the active page's controls. The sheet itself takes
    // no stop of its own (it would be an empty one); the tab bar is the stop.
    sheet.setFocusPolicy(Qt::NoFocus);
    if (QTabWidget* tabs = sheet.GetTabControl()) tabs->setFocusPolicy(Qt::TabFocus);
    return true;
}

void PlaceSheetAtControl(QWidget* parent, PropertySheet& sheet, const QString& placeholderName) {
    if (!parent || placeholderName.isEmpty()) return;
    const QWidget* placeholder = parent->findChild<QWidget*>(placeholderName);
    if (!placeholder) return;
    const QRect rectNewPosition =
        MapRect(placeholder, parent, QRect(QPoint(0, 0), placeholder->size()));
    FitSheetToRect(parent, sheet, rectNewPosition);
}

void FitSheetToRect(QWidget* parent, PropertySheet& sheet, QRect rect) {
    QTabWidget* tabControl = sheet.GetTabControl();
    if (!tabControl) return;
    // The sheet's margins around its tab control, kept at the new size.
    const int dx = sheet.width() - tabControl->width();
    const int dy = sheet.height() - tabControl->height();
    PlaceWidget(sheet, MapRect(parent, sheet.parentWidget(), rect), kPlaceNoZOrder);
    PlaceWidget(*tabControl, QRect(0, 0, rect.width() - dx, rect.height() - dy),
                kPlaceNoMove | kPlaceNoZOrder | kPlaceNoActivate);
    const int active = sheet.GetActiveIndex();
    for (int page = 0; page < sheet.GetPageCount(); ++page) sheet.SetActivePage(page);
    sheet.SetActivePage(active);
}

QRect PageAreaRect(const QRect& client, const QRect& firstTab) {
    // Edges counted the desktop platform's way: right and bottom lie just outside a rectangle.
    const int clientRight = client.x() + client.width();
    const int clientBottom = client.y() + client.height();
    const int top = firstTab.y() + firstTab.height() + 1;
    return QRect(firstTab.x(), top, clientRight - firstTab.x() - 1, clientBottom - top - 1);
}

void PlaceInTabControl(QTabWidget* tabControl, QWidget* child, unsigned flags) {
    if (!tabControl || !child || tabControl->count() == 0) return;
    const QTabBar* bar = tabControl->tabBar();
    const QRect itemRect = bar->tabRect(0).translated(bar->pos());
    const QRect pageArea = PageAreaRect(tabControl->rect(), itemRect);
    PlaceWidget(*child, MapRect(tabControl, child->parentWidget(), pageArea), flags);
}

}  // namespace sondrel
