// How the feed table's columns fit what they show.
//
// Every column but two is as wide as its widest cell or its header, whichever is wider, up to
// kWidestColumnChars average characters: a recorded time, a count of bytes or a lateness is never
// cut, and a state with its end reason reads whole. Columns only grow while a run plays, so a
// count that gains a digit widens its column once and the table does not jitter with every
// refresh; a new run starts again from the headers. The file's column takes the room that is
// left, and the position's progress bar keeps its header's width.
//
// A text wider than its column is cut, and carries the whole text as its tooltip; a text that fits
// has none, so pointing at it shows the table's own tooltip. The file's column is cut at its
// start, since a file's name ends in what tells two files of a category apart: "…_20260115.raw"
// keeps the recording's time stamp and extension. Other columns are cut in the middle.
#pragma once

#include <QObject>

class QTableWidget;
class QTableWidgetItem;

namespace sondrel {

class FeedTableColumns : public QObject {
    Q_OBJECT
  public:
    static constexpr int kWidestColumnChars = 32;

    // `stretchColumn` takes the room left, `fixedColumn` keeps its header's width.
    FeedTableColumns(QTableWidget& table, int stretchColumn, int fixedColumn);

    // Widens each column to its cells (after they changed) and marks the cells that are cut.
    void Fit();
    // Back to the headers' widths (a new run).
    void Reset();
    // The whole text as the item's tooltip when its column cuts it; none when it fits.
    void MarkIfCut(QTableWidgetItem& item) const;

  private:
    void MarkColumn(int column) const;
    int Widest() const;

    QTableWidget& table_;
    const int stretchColumn_;
    const int fixedColumn_;
};

}  // namespace sondrel
