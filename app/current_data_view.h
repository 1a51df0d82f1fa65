// The workers' news on the main dialog: the current-data list, the boxes about files that
// cannot be played, a feed's first sentence whose checksum does not match (named in the status
// line and, as sondrel-play names it, on the diagnostics stream), and in the status line the
// line's losses and returns and the feeds that start from their beginning because no record
// reaches the start time.
//
// Workers never wait here. A record sent goes into a small mailbox under a lock held for a few
// instructions, and the first news after the mailbox was emptied posts one call to the
// user-interface thread, which empties it: however many records five feeds send while the
// screen is busy (a box open, a repaint, a window drag), the wire keeps its pace and memory stays
// bounded, since only the newest kCurrentDataEntries payloads can ever be shown.
//
// The list shows each payload without its line end, so entries are one line high (the bytes
// sent are unchanged), and keeps the kCurrentDataEntries newest. A flood would otherwise have the
// list repaint after every change and starve the rest of the dialog, so the list repaints at most
// every kRepaintInterval.
//
// The list follows the newest record, shown at its bottom in whole rows, as a terminal or a log
// viewer does, until the operator scrolls it up: then it stays put, showing what it showed, and
// the notice beside its caption counts the records sent since; scrolled back to the bottom, it
// shows the newest again and follows.
#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <deque>
#include <iostream>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "controls/list_box.h"
#include "session/playback_session.h"

class QLabel;

namespace sondrel {

// The entries the current-data list keeps.
inline constexpr int kCurrentDataEntries = 14;

// The payload as the list shows it: without the CR and LF characters that end it.
std::string CurrentDataText(const std::string& payload);

class CurrentDataView : public QObject, public SessionEvents {
    Q_OBJECT
  public:
    static constexpr std::chrono::milliseconds kRepaintInterval{40};

    // `currentData` is the dialog's list, `lineStatus` the label that shows the line's last loss
    // or return; `owner` (the dialog) owns this object. `diagnostics` (standard error in the
    // program) is written on the user-interface thread only.
    CurrentDataView(ListBox& currentData, QLabel& lineStatus, QObject* owner,
                    std::ostream& diagnostics = std::cerr);

    // From workers, on their threads:
    void RecordSent(const std::string& payload) override;
    // Only the newest entries of a batch can be shown; the rest are passed over here, on the
    // worker's thread.
    void RecordsSent(const std::vector<std::string_view>& payloads) override;
    void FileProblemFound(FileProblem problem, const std::string& fileName) override;
    // Told once per feed (the worker counts the rest).
    void BadChecksumFound(const std::string& fileName, std::string_view record) override;
    // A feed plays from its beginning: the status line names it, with every other feed of the
    // run that did the same (session/start_notice.h); the run goes on.
    void StartTimeNotReached(const std::string& category, std::int64_t startAtMs) override;
    // From an output's thread:
    void LineChanged(bool lost, const std::string& text) override;
    // From the session, on the user-interface thread:
    void RunBegins() override;

    // Shows at once whatever the mailbox holds (the posted call does the same later).
    void ShowPending();

    // Where the count of records newer than a list scrolled up is shown.
    void ShowNewerIn(QLabel& notice) { newerNotice_ = &notice; }
    // Whether the list follows the newest record (false while the operator holds it scrolled up),
    // and how many records were sent since it stopped following.
    bool Following() const { return following_; }
    std::uint64_t NewerRecords() const { return newer_; }

  private:
    void PostOnce();  // with lock_ held
    // Each text as a line "Sondrel: <text>".
    void WriteDiagnostics(const std::vector<std::string>& texts);
    void HoldRepaint();
    // Watches the list's scrolling, once it is attached (the dialog attaches it first; a test
    // may attach it later).
    void WatchList();
    // The operator scrolled the list: up, it stops following; to the bottom, it follows again.
    void Scrolled(int value);
    // Adds `texts` at the bottom, keeps the newest kCurrentDataEntries and shows the last.
    void ShowNewest(const std::deque<std::string>& texts);
    void ShowNewerCount();

    ListBox& currentData_;
    QLabel& lineStatus_;
    std::ostream& diagnostics_;
    QTimer repaint_;

    std::mutex lock_;
    std::deque<std::string> payloads_;  // newest last, at most kCurrentDataEntries
    std::vector<std::pair<FileProblem, std::string>> problems_;
    std::optional<std::string> lineText_;     // the line's news not shown yet
    std::vector<std::string> checksumTexts_;  // BadChecksumText lines not shown yet
    // This run's feeds that start from their beginning, and the time they did not reach; shown
    // again when it grew.
    std::vector<std::string> startsNotReached_;
    std::int64_t startAtMs_ = 0;
    bool startNewsPending_ = false;
    bool posted_ = false;               // a call to ShowPending is on its way
    std::uint64_t sentSinceShown_ = 0;  // records sent since the last ShowPending

    // The user-interface thread's own.
    QLabel* newerNotice_ = nullptr;
    bool watching_ = false;
    bool following_ = true;
    bool adjusting_ = false;        // the list is being changed here, not by the operator
    std::deque<std::string> held_;  // the newest entries while the list stays put
    std::uint64_t newer_ = 0;       // records sent while it stays put
};

}  // namespace sondrel
