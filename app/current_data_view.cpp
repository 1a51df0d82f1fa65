/*
 * Carries news from worker threads to the dialog's list, status line, message boxes and
 * diagnostics stream. Each worker call stores its news under lock_ and posts ShowPending unless a
 * call is already on its way; ShowPending swaps the stored news out under the same lock and shows
 * it after letting go. The scrolling state (following_, held_, newer_) belongs to the
 * user-interface thread and needs no lock. While the operator keeps the list scrolled up, payloads
 * go to held_, and Scrolled adds them once the bottom is reached again.
 */
#include "app/current_data_view.h"

#include <QLabel>
#include <QListWidget>
#include <QScrollBar>
#include <algorithm>

#include "routines/message_box_service.h"
#include "session/message_texts.h"
#include "session/start_notice.h"

namespace sondrel {

// "AB\r\n" has its last kept character at index 1 and gives "AB"; a payload of line ends alone
// gives an empty text, which still takes a row.
std::string CurrentDataText(const std::string& payload) {
    const std::size_t end = payload.find_last_not_of("\r\n");
    return end == std::string::npos ? std::string() : payload.substr(0, end + 1);
}

CurrentDataView::CurrentDataView(ListBox& currentData, QLabel& lineStatus, QObject* owner,
                                 std::ostream& diagnostics)
    : QObject(owner),
      currentData_(currentData),
      lineStatus_(lineStatus),
      diagnostics_(diagnostics) {
    repaint_.setSingleShot(true);
    repaint_.setInterval(kRepaintInterval);
    connect(&repaint_, &QTimer::timeout, this,
            [this] { currentData_.Widget()->setUpdatesEnabled(true); });
    WatchList();
}

void CurrentDataView::WatchList() {
    // ShowNewest calls this again, since the widget may be attached late; watching_ keeps the
    // scroll bar from being connected twice.
    if (watching_ || currentData_.Widget() == nullptr) return;
    watching_ = true;
    // Whole rows, scrolled a row at a time, so the newest is whole at the bottom.
    currentData_.Widget()->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    connect(currentData_.Widget()->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CurrentDataView::Scrolled);
}

void CurrentDataView::RecordSent(const std::string& payload) {
    std::string shown = CurrentDataText(payload);
    std::lock_guard guard(lock_);
    payloads_.push_back(std::move(shown));
    if (payloads_.size() > static_cast<std::size_t>(kCurrentDataEntries)) payloads_.pop_front();
    ++sentSinceShown_;
    PostOnce();
}

void CurrentDataView::RecordsSent(const std::vector<std::string_view>& payloads) {
    // Of 20 payloads the loop takes the last 14, from index 6, while sentSinceShown_ still grows
    // by 20.
    const std::size_t shown =
        std::min(payloads.size(), static_cast<std::size_t>(kCurrentDataEntries));
    std::vector<std::string> texts;
    texts.reserve(shown);
    for (std::size_t i = payloads.size() - shown; i < payloads.size(); ++i) {
        texts.push_back(CurrentDataText(std::string(payloads[i])));
    }
    std::lock_guard guard(lock_);
    for (std::string& text : texts) {
        payloads_.push_back(std::move(text));
        if (payloads_.size() > static_cast<std::size_t>(kCurrentDataEntries)) payloads_.pop_front();
    }
    sentSinceShown_ += payloads.size();
    PostOnce();
}

void CurrentDataView::FileProblemFound(FileProblem problem, const std::string& fileName) {
    std::lock_guard guard(lock_);
    problems_.emplace_back(problem, fileName);
    PostOnce();
}

void CurrentDataView::BadChecksumFound(const std::string& fileName, std::string_view record) {
    std::string text = BadChecksumText(fileName, record);
    std::lock_guard guard(lock_);
    checksumTexts_.push_back(std::move(text));
    PostOnce();
}

void CurrentDataView::StartTimeNotReached(const std::string& category, std::int64_t startAtMs) {
    std::lock_guard guard(lock_);
    // Kept until the next run begins, so a later feed's notice names the earlier ones again.
    startsNotReached_.push_back(category);
    startAtMs_ = startAtMs;
    startNewsPending_ = true;
    PostOnce();
}

void CurrentDataView::LineChanged(bool, const std::string& text) {
    std::lock_guard guard(lock_);
    lineText_ = text;
    PostOnce();
}

// Leaves problems_ and posted_ alone: a box not shown yet is still owed, and a call already queued
// still comes.
void CurrentDataView::RunBegins() {
    std::vector<std::string> checksumTexts;
    {
        std::lock_guard guard(lock_);
        payloads_.clear();
        lineText_.reset();
        checksumTexts.swap(checksumTexts_);
        startsNotReached_.clear();
        startNewsPending_ = false;
        sentSinceShown_ = 0;
    }
    // Following starts afresh even if the list is scrolled up, so the run's first payload brings
    // it to the bottom.
    following_ = true;
    held_.clear();
    newer_ = 0;
    ShowNewerCount();
    lineStatus_.clear();
    // An earlier run's news is stale on screen, but what it found is still told.
    WriteDiagnostics(checksumTexts);
}

void CurrentDataView::WriteDiagnostics(const std::vector<std::string>& texts) {
    for (const std::string& text : texts) diagnostics_ << kApplicationName << ": " << text << '\n';
    if (!texts.empty()) diagnostics_.flush();
}

void CurrentDataView::PostOnce() {
    if (posted_) return;
    posted_ = true;
    // Queued to this object's thread; dropped by Qt if the object is gone by then. The dialog
    // joins every worker before it (and with it this object) goes.
    QMetaObject::invokeMethod(this, &CurrentDataView::ShowPending, Qt::QueuedConnection);
}

void CurrentDataView::HoldRepaint() {
    // A running timer is not restarted, so a steady flood cannot keep pushing the repaint back.
    if (repaint_.isActive()) return;
    currentData_.Widget()->setUpdatesEnabled(false);
    repaint_.start();
}

void CurrentDataView::ShowNewest(const std::deque<std::string>& texts) {
    WatchList();
    HoldRepaint();
    // Adding, deleting and scrolling can move the scroll bar, and Scrolled would take that for the
    // operator's doing.
    adjusting_ = true;
    // With 14 rows and 3 new texts the list reaches 17, and the 3 oldest go from the top.
    for (const std::string& text : texts) currentData_.AddString(text);
    while (currentData_.GetCount() > kCurrentDataEntries) currentData_.DeleteString(0);
    currentData_.Widget()->scrollToBottom();
    adjusting_ = false;
}

void CurrentDataView::Scrolled(int value) {
    if (adjusting_) return;
    const bool atBottom = value >= currentData_.Widget()->verticalScrollBar()->maximum();
    if (!atBottom) {
        following_ = false;
        return;
    }
    if (following_) return;
    following_ = true;
    // Holds at most the 14 newest, so after a long pause the older records are not shown, though
    // newer_ counted them.
    std::deque<std::string> held;
    held.swap(held_);
    newer_ = 0;
    ShowNewerCount();
    ShowNewest(held);
}

void CurrentDataView::ShowNewerCount() {
    if (newerNotice_ == nullptr) return;
    newerNotice_->setText(newer_ == 0 ? QString()
                                      : QString("%1 newer below: scroll to the end to follow")
                                            .arg(static_cast<qulonglong>(newer_)));
}

void CurrentDataView::ShowPending() {
    std::deque<std::string> payloads;
    std::vector<std::pair<FileProblem, std::string>> problems;
    std::optional<std::string> lineText;
    std::vector<std::string> checksumTexts;
    std::optional<std::string> startText;
    std::uint64_t sent = 0;
    {
        std::lock_guard guard(lock_);
        payloads.swap(payloads_);
        problems.swap(problems_);
        lineText.swap(lineText_);
        checksumTexts.swap(checksumTexts_);
        if (startNewsPending_) startText = StartNotReachedText(startsNotReached_, startAtMs_);
        startNewsPending_ = false;
        // Cleared under the same lock as the swaps, so news stored after them posts a call of its
        // own; cleared any later, such news could be left waiting.
        posted_ = false;
        sent = sentSinceShown_;
        sentSinceShown_ = 0;
    }
    // The three share one label, so the last written stays: a bad checksum over line news, line
    // news over a start notice.
    if (startText) lineStatus_.setText(QString::fromUtf8(*startText));
    if (lineText) lineStatus_.setText(QString::fromUtf8(*lineText));
    if (!checksumTexts.empty()) lineStatus_.setText(QString::fromUtf8(checksumTexts.back()));
    WriteDiagnostics(checksumTexts);
    if (!payloads.empty()) {
        if (following_) {
            ShowNewest(payloads);
        } else {
            for (std::string& text : payloads) held_.push_back(std::move(text));
            while (held_.size() > static_cast<std::size_t>(kCurrentDataEntries)) held_.pop_front();
            // Counts payloads the mailbox dropped as well: 100 records sent at once leave 14 in
            // held_ but add 100 here.
            newer_ += sent;
            ShowNewerCount();
        }
    }
    // Each box runs a modal loop; news arriving meanwhile posts a call of its own.
    for (const auto& [problem, fileName] : problems) {
        ShowMessageBox(MessageBoxRequest{kApplicationName, FileProblemText(problem, fileName),
                                         MessageButtons::Ok, MessageIcon::Exclamation, true});
    }
}

}  // namespace sondrel
