/*
 * Shows a session's status as a table with one row per feed, plus a text for the load on the
 * lines. A timer pulls a fresh status from the source function at each interval, and Show writes
 * it into cells that SetRowCount has already created. Follow starts this cycle; ShowStopped ends
 * it but leaves the last figures standing, while Clear ends it and empties the view. Columns for
 * bad sums, filtered and dropped records appear only while some feed has such a count.
 */
#include "app/status_view.h"

#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <algorithm>

#include "app/feed_table_columns.h"
#include "session/status_text.h"

namespace sondrel {
namespace {

// The position in this array is the column number, so the headers and the tips below must keep the
// order of the column constants in StatusView. Moving a column means changing all three.
const char* const kHeaders[StatusView::kColumnCount] = {
    "Feed",     "File",    "Recorded", "Records", "Bytes",   "Bad sums",
    "Filtered", "Dropped", "Lateness", "State",   "Position"};
const char* const kTips[StatusView::kColumnCount] = {
    "The feed's category",
    "The file playing now",
    "The recorded time of the last record sent",
    "Records sent",
    "Bytes sent",
    "NMEA sentences whose checksum did not match (sent as recorded; the first is named in the "
    "status line)",
    "Records the sentence filter left out (each keeps its moment)",
    "Records the line could not take within its backlog of 10 s and dropped, oldest first",
    "How late the last record left / the worst so far",
    "Playing, waiting for its next record, paused, or ended and why",
    "How far into its file the feed has read"};

// These columns are aligned right so that their digits line up; SetRowCount asks this once for
// each cell it creates.
bool IsNumber(int column) {
    return column == StatusView::kRecordsColumn || column == StatusView::kBytesColumn ||
           column == StatusView::kBadChecksumsColumn || column == StatusView::kFilteredColumn ||
           column == StatusView::kDroppedColumn || column == StatusView::kLatenessColumn;
}

}  // namespace

StatusView::StatusView(QTableWidget& table, QLabel& load, std::function<SessionStatus()> source,
                       QObject* owner)
    : QObject(owner), table_(table), load_(load), source_(std::move(source)) {
    table_.setColumnCount(kColumnCount);
    for (int column = 0; column < kColumnCount; ++column) {
        auto* header = new QTableWidgetItem(kHeaders[column]);
        header->setToolTip(kTips[column]);
        table_.setHorizontalHeaderItem(column, header);
    }
    table_.verticalHeader()->hide();
    table_.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_.setSelectionMode(QAbstractItemView::NoSelection);
    table_.setWordWrap(false);
    // With no feeds every count is absent, so the three optional columns start hidden.
    ShowCountColumns({});
    columns_ = new FeedTableColumns(table_, kFileColumn, kPositionColumn);
    refresh_.setInterval(kRefreshInterval);
    connect(&refresh_, &QTimer::timeout, this, &StatusView::Refresh);
}

void StatusView::Follow() {
    // The first refresh is made directly, so the table is filled at once instead of after the
    // timer's first interval.
    Refresh();
    refresh_.start();
}

void StatusView::Refresh() {
    Show(source_(), std::chrono::steady_clock::now());
    emit Refreshed();
}

void StatusView::ShowStopped() {
    refresh_.stop();
    for (int row = 0; row < table_.rowCount(); ++row) {
        const QTableWidgetItem* state = table_.item(row, kStateColumn);
        // A feed that had already ended keeps its text, which tells why; the others become
        // "stopped". The test relies on FeedStateText beginning such texts with "ended", so a
        // change of wording there must be matched here.
        if (state == nullptr || !state->text().startsWith("ended")) {
            SetText(row, kStateColumn, "stopped");
        }
    }
    columns_->Fit();
    load_.clear();
}

void StatusView::Clear() {
    refresh_.stop();
    SetRowCount(0);
    ShowCountColumns({});
    columns_->Reset();
    load_.clear();
}

void StatusView::Show(const SessionStatus& status, std::chrono::steady_clock::time_point now) {
    // The rows are matched to the feeds first, so every row index in the loop below is also a
    // valid index into status.feeds.
    SetRowCount(static_cast<int>(status.feeds.size()));
    for (int row = 0; row < table_.rowCount(); ++row) {
        const FeedStatus& feed = status.feeds[static_cast<std::size_t>(row)];
        SetText(row, kFeedColumn, feed.category);
        SetText(row, kFileColumn, feed.file);
        SetText(row, kRecordedColumn, LastRecordTimeText(feed));
        SetText(row, kRecordsColumn, std::to_string(feed.records));
        SetText(row, kBytesColumn, std::to_string(feed.bytes));
        SetText(row, kBadChecksumsColumn, std::to_string(feed.badChecksums));
        SetText(row, kFilteredColumn, std::to_string(feed.filtered));
        SetText(row, kDroppedColumn, std::to_string(feed.DroppedByLines()));
        SetText(row, kLatenessColumn, LatenessText(feed));
        SetText(row, kStateColumn, FeedStateText(feed, status.paused, now));
        if (auto* bar = qobject_cast<QProgressBar*>(table_.cellWidget(row, kPositionColumn))) {
            bar->setValue(ProgressPerMille(feed));
        }
    }
    ShowCountColumns(status.feeds);
    columns_->Fit();
    std::string load = LineLoadText(status);
    // The overload text, when there is one, goes on a second line under the load.
    if (!status.overload.empty()) load += "\n" + status.overload;
    load_.setText(QString::fromStdString(load));
}

// Each optional column is judged over all feeds: filtered counts of 0 and 3 show the Filtered
// column for both rows. Dropped records come from a method rather than a field, so they cannot go
// through the member pointer that `any` takes.
void StatusView::ShowCountColumns(const std::vector<FeedStatus>& feeds) {
    const auto any = [&](std::uint64_t FeedStatus::*count) {
        return std::any_of(feeds.begin(), feeds.end(),
                           [&](const FeedStatus& feed) { return feed.*count > 0; });
    };
    table_.setColumnHidden(kBadChecksumsColumn, !any(&FeedStatus::badChecksums));
    table_.setColumnHidden(kFilteredColumn, !any(&FeedStatus::filtered));
    table_.setColumnHidden(kDroppedColumn, std::ranges::none_of(feeds, [](const FeedStatus& feed) {
                               return feed.DroppedByLines() > 0;
                           }));
}

void StatusView::SetRowCount(int rows) {
    const int before = table_.rowCount();
    table_.setRowCount(rows);
    // Only added rows need filling: growing from 2 to 5 creates cells for rows 2, 3 and 4. When
    // the count shrinks or stays the same the loop does not run, and the table itself deletes the
    // items and bars of removed rows.
    for (int row = before; row < rows; ++row) {
        for (int column = 0; column < kColumnCount; ++column) {
            // The position cell holds a progress bar instead of an item, so SetText finds no item
            // there and does nothing.
            if (column == kPositionColumn) continue;
            auto* item = new QTableWidgetItem;
            item->setFlags(Qt::ItemIsEnabled);
            if (IsNumber(column)) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            table_.setItem(row, column, item);
        }
        auto* bar = new QProgressBar;
        // The range is in thousandths to match ProgressPerMille, so the bar moves in finer steps
        // than its label, which shows percent: a value of 250 reads 25%.
        bar->setRange(0, 1000);
        bar->setValue(0);
        bar->setFormat("%p%");
        table_.setCellWidget(row, kPositionColumn, bar);
    }
}

void StatusView::SetText(int row, int column, const std::string& text) {
    QTableWidgetItem* item = table_.item(row, column);
    const QString shown = QString::fromStdString(text);
    // Unchanged cells are left alone, so a refresh repaints only what moved.
    if (item != nullptr && item->text() != shown) item->setText(shown);
}

}  // namespace sondrel
