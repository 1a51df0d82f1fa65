/*
 * Sizes a table's columns to their contents and gives cut cells a tooltip with the whole text. The
 * constructor sets the resize and cutting modes and takes the headers' widths through Reset; Fit
 * then only widens columns. A change of a column's width, by code or by dragging, marks its cells
 * anew.
 */
#include "app/feed_table_columns.h"

#include <QFontMetrics>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTableWidget>
#include <algorithm>

namespace sondrel {

namespace {

// Draws its column's texts cut at their start when they do not fit.
class CutAtStartDelegate : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

  protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        option->textElideMode = Qt::ElideLeft;
    }
};

}  // namespace

FeedTableColumns::FeedTableColumns(QTableWidget& table, int stretchColumn, int fixedColumn)
    : QObject(&table), table_(table), stretchColumn_(stretchColumn), fixedColumn_(fixedColumn) {
    table_.setTextElideMode(Qt::ElideMiddle);
    QHeaderView& header = *table_.horizontalHeader();
    header.setTextElideMode(Qt::ElideMiddle);
    header.setSectionResizeMode(QHeaderView::Interactive);
    header.setSectionResizeMode(stretchColumn_, QHeaderView::Stretch);
    header.setStretchLastSection(false);
    // The table does not take ownership of a delegate, so this object is its parent.
    table_.setItemDelegateForColumn(stretchColumn_, new CutAtStartDelegate(this));
    // The operator may still drag a column narrower: the cut cells then say what they hold.
    connect(&header, &QHeaderView::sectionResized, this,
            [this](int column, int, int) { MarkColumn(column); });
    Reset();
}

int FeedTableColumns::Widest() const {
    // With an average character 7 pixels wide the limit is 224 pixels.
    return QFontMetrics(table_.font()).averageCharWidth() * kWidestColumnChars;
}

void FeedTableColumns::Fit() {
    const QHeaderView& header = *table_.horizontalHeader();
    // sizeHintForColumn is public in QAbstractItemView but protected in QTableView, hence the base
    // reference.
    const QAbstractItemView& view = table_;
    for (int column = 0; column < table_.columnCount(); ++column) {
        if (column == stretchColumn_ || column == fixedColumn_) continue;
        const int wanted = std::min(
            std::max(view.sizeHintForColumn(column), header.sectionSizeHint(column)), Widest());
        // A column of 60 pixels whose widest cell wants 75 becomes 75, and stays so when the cell
        // later wants 70.
        if (wanted > table_.columnWidth(column)) table_.setColumnWidth(column, wanted);
    }
    // A text can change without its column being resized, and then no sectionResized comes to mark
    // it.
    for (int column = 0; column < table_.columnCount(); ++column) MarkColumn(column);
}

void FeedTableColumns::Reset() {
    const QHeaderView& header = *table_.horizontalHeader();
    for (int column = 0; column < table_.columnCount(); ++column) {
        // Includes the fixed column, which Fit skips, so this is where it gets its header's width.
        if (column != stretchColumn_) table_.setColumnWidth(column, header.sectionSizeHint(column));
    }
}

void FeedTableColumns::MarkIfCut(QTableWidgetItem& item) const {
    const QString& text = item.text();
    // A hidden column has width 0, so without this check its texts would count as cut.
    const bool cut = !text.isEmpty() && !table_.isColumnHidden(item.column()) &&
                     table_.sizeHintForIndex(table_.indexFromItem(&item)).width() >
                         table_.columnWidth(item.column());
    const QString tip = cut ? text : QString();
    if (item.toolTip() != tip) item.setToolTip(tip);
}

void FeedTableColumns::MarkColumn(int column) const {
    for (int row = 0; row < table_.rowCount(); ++row) {
        if (QTableWidgetItem* item = table_.item(row, column)) MarkIfCut(*item);
    }
}

}  // namespace sondrel
