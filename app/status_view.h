// What is playing, on the main dialog: one row per feed of the current run in the feed table,
// and the line's load in its label, refreshed a few times a second from the session's status.
//
// The refresh runs on the user-interface thread and only copies what the workers keep about
// themselves (engine/feed_status.h, a lock held for a few assignments): a worker never waits for
// the screen, and a busy screen only shows the news a little later. When the run is stopped the
// rows stay as last shown, every feed that was still playing marked "stopped", so the operator
// sees where each one stood. The columns fit what they show (app/feed_table_columns.h).
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

#include "session/playback_session.h"

class QLabel;
class QTableWidget;

namespace sondrel {

class FeedTableColumns;

class StatusView : public QObject {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kRefreshInterval{250};

    enum Column {
        kFeedColumn,
        kFileColumn,
        kRecordedColumn,  // the recorded time of the last record sent
        kRecordsColumn,
        kBytesColumn,
        kBadChecksumsColumn,  // NMEA sentences whose checksum did not match (sent as recorded)
        kFilteredColumn,      // records the sentence filter left out
        kDroppedColumn,       // records the lines dropped beyond their backlog
        kLatenessColumn,      // last / worst
        kStateColumn,
        kPositionColumn,  // a progress bar: the place within the file
        kColumnCount,
    };

    // `source` gives the session's status now. `table` gets its columns here; `owner` (the
    // dialog) owns this object.
    StatusView(QTableWidget& table, QLabel& load, std::function<SessionStatus()> source,
               QObject* owner);

    // Shows the current run from now on: at once, then every kRefreshInterval.
    void Follow();
    // Shows the status once now, and tells Refreshed.
    void Refresh();
    // The run has been stopped: no more refreshes; rows stay, unended feeds read "stopped".
    void ShowStopped();
    // No rows, no load.
    void Clear();

    // Shows `status` as of `now` (the pacing clock's).
    void Show(const SessionStatus& status, std::chrono::steady_clock::time_point now);

  signals:
    // A refresh has shown the status: whatever else follows the run looks again.
    void Refreshed();

  private:
    // The counts of bad checksums and filtered records show once a feed has one: most runs
    // have neither, and the table keeps their room for the file's name.
    void ShowCountColumns(const std::vector<FeedStatus>& feeds);
    void SetRowCount(int rows);
    void SetText(int row, int column, const std::string& text);

    QTableWidget& table_;
    QLabel& load_;
    FeedTableColumns* columns_ = nullptr;  // a child of the table
    std::function<SessionStatus()> source_;
    QTimer refresh_;
};

}  // namespace sondrel
