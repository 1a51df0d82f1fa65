#include "controls/combo_box.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include "controls/item_bytes.h"

namespace sondrel {

namespace {

// Set while the edit field holds typed text rather than the selected item's text. Kept on the
// widget, so every wrapper attached to it agrees.
constexpr const char* kTypedProperty = "sondrelTextTyped";

bool TextTyped(const QComboBox* widget) {
    return widget->property(kTypedProperty).toBool();
}
void SetTextTyped(QComboBox* widget, bool typed) {
    widget->setProperty(kTypedProperty, typed);
}

}  // namespace

void ComboBox::Attach(QComboBox* widget) {
    widget_ = widget;
    SetTextTyped(widget_, false);
    if (widget_->isEditable()) {
        widget_->setCompleter(nullptr);
        widget_->setInsertPolicy(QComboBox::NoInsert);
        QObject::connect(widget_->lineEdit(), &QLineEdit::textEdited, widget_,
                         [combo = widget_] { SetTextTyped(combo, true); });
    }
    QObject::connect(widget_, &QComboBox::activated, widget_,
                     [combo = widget_] { SetTextTyped(combo, false); });
}

int ComboBox::GetCount() const {
    return widget_->count();
}

int ComboBox::AddString(const std::string& text) {
    const QSignalBlocker quiet(widget_);
    const int index = widget_->count();
    widget_->addItem(controls::DisplayText(text), controls::BytesValue(text));
    // Qt selects the first item added to an empty combo; a list box control does not.
    if (index == 0 && !TextTyped(widget_)) widget_->setCurrentIndex(-1);
    return index;
}

int ComboBox::GetCurSel() const {
    return TextTyped(widget_) ? -1 : widget_->currentIndex();
}

int ComboBox::SetCurSel(int index) {
    const QSignalBlocker quiet(widget_);
    SetTextTyped(widget_, false);
    if (index < 0 || index >= widget_->count()) {
        widget_->setCurrentIndex(-1);
        return -1;
    }
    widget_->setCurrentIndex(index);
    return index;
}

std::string ComboBox::GetLBText(int index) const {
    if (index < 0 || index >= widget_->count()) return {};
    return controls::ItemBytes(widget_->itemData(index), widget_->itemText(index));
}

int ComboBox::SetTopIndex(int index) {
    if (index < 0 || index >= widget_->count()) return -1;
    widget_->view()->scrollTo(widget_->model()->index(index, widget_->modelColumn()),
                              QAbstractItemView::PositionAtTop);
    return 0;
}

std::string ComboBox::GetWindowText() const {
    const QString text =
        widget_->isEditable() ? widget_->lineEdit()->text() : widget_->currentText();
    const QByteArray utf8 = text.toUtf8();
    // The selected item's own bytes when the field shows it unchanged.
    const int index = GetCurSel();
    if (index >= 0 && widget_->itemText(index) == text) return GetLBText(index);
    return std::string(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

}  // namespace sondrel
