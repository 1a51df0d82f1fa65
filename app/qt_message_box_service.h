// The message-box service of the running program: every box is a real modal QMessageBox.
//
// Buttons answer with IDOK, IDCANCEL, IDYES and IDNO. Enter presses OK or Yes; Escape presses
// Cancel where the box has one and OK on a box with OK alone; a Yes/No box can only be answered
// with one of its two buttons. A box asked for on another thread is shown on the thread of the
// QApplication while the asking thread waits for the answer, so that thread's event loop must be
// running (or a box be showing) for the answer to come.
#pragma once

#include <QPointer>
#include <QWidget>
#include <mutex>

#include "routines/message_box.h"

namespace sondrel {

class QtMessageBoxService : public MessageBoxService {
  public:
    // The window that owns the boxes asked for with ownedByMainWindow; every other box has no
    // owner. Cleared by itself when the window is destroyed.
    void SetMainWindow(QWidget* window);

    int Show(const MessageBoxRequest& request) override;

  private:
    int ShowOnGuiThread(const MessageBoxRequest& request);

    std::mutex lock_;
    QPointer<QWidget> mainWindow_;
};

}  // namespace sondrel
