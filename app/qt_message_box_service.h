// The message-box service of the running program: every box is a real modal QMessageBox.
//
// Buttons answer with IDOK, IDCANCEL, IDYES and IDNO. Enter presses OK or Yes; Escape presses
// Cancel where the box has one and OK on a box with OK alone; a Yes/No box can only be answered
// with one of its two buttons. A box asked for on another thread is shown on the thread the
// service was made on (the QApplication's) while the asking thread waits for the answer, so that
// thread's event loop must be running (or a box be showing) for the answer to come.
#pragma once

#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/wakeup_event.h"
#include "routines/message_box_service.h"

namespace sondrel {

class QtMessageBoxService : public MessageBoxService {
  public:
    // Made on the QApplication's thread, after the QApplication. A thread that asks for a box
    // holds the service (ShowMessageBox does) until its answer has come.
    QtMessageBoxService();
    QtMessageBoxService(const QtMessageBoxService&) = delete;
    QtMessageBoxService& operator=(const QtMessageBoxService&) = delete;

    // The window that owns the boxes asked for with ownedByMainWindow; every other box has no
    // owner. Cleared by itself when the window is destroyed.
    void SetMainWindow(QWidget* window);

    int Show(const MessageBoxRequest& request) override;

  private:
    // A box another thread asks for, and its answer once the user has given it.
    struct Question {
        const MessageBoxRequest* request;
        std::optional<int> answer;
    };

    int ShowOnGuiThread(const MessageBoxRequest& request);
    int AskTheGuiThread(const MessageBoxRequest& request);
    void AnswerQuestions();

    const std::thread::id guiThread_;
    std::mutex lock_;
    std::condition_variable answered_;
    QPointer<QWidget> mainWindow_;
    std::deque<Question*> questions_;
    // Readable while questions wait: the QApplication's thread watches it. It only says "look";
    // the questions themselves pass under lock_, where ThreadSanitizer sees the hand-over.
    std::optional<WakeupEvent> asked_;
    std::unique_ptr<QSocketNotifier> askedNotifier_;
};

}  // namespace sondrel
