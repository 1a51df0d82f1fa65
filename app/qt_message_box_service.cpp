#include "app/qt_message_box_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <QThread>
#include <atomic>
#include <iostream>

namespace sondrel {
namespace {

// A QMessageBox that, like the platform boxes the program was written against, cannot be
// dismissed by Escape or the window's close button unless it has a button meaning that (a
// plain QMessageBox would let Escape press No).
class ModalBox : public QMessageBox {
  public:
    ModalBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
             QMessageBox::StandardButtons buttons, QWidget* owner, bool canEscape)
        : QMessageBox(icon, caption, text, buttons, owner), canEscape_(canEscape) {}

  protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (!canEscape_ && event->matches(QKeySequence::Cancel)) return;
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (!canEscape_) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }

  private:
    bool canEscape_;
};

QMessageBox::Icon QtIcon(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::Exclamation:
            return QMessageBox::Warning;
        case MessageIcon::Information:
            return QMessageBox::Information;
        case MessageIcon::Question:
            return QMessageBox::Question;
        case MessageIcon::Stop:
            return QMessageBox::Critical;
        case MessageIcon::None:
            break;
    }
    return QMessageBox::NoIcon;
}

QMessageBox::StandardButtons QtButtons(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MessageButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MessageButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MessageButtons::Ok:
            break;
    }
    return QMessageBox::Ok;
}

// The answer for a box that ended without a button being pressed (closed by the window
// system): what Escape would have pressed.
int EscapeAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return IDOK;
        case MessageButtons::YesNo:
            return IDNO;
        case MessageButtons::OkCancel:
        case MessageButtons::YesNoCancel:
            break;
    }
    return IDCANCEL;
}

int Answer(QMessageBox::StandardButton button, MessageButtons buttons) {
    switch (button) {
        case QMessageBox::Ok:
            return IDOK;
        case QMessageBox::Cancel:
            return IDCANCEL;
        case QMessageBox::Yes:
            return IDYES;
        case QMessageBox::No:
            return IDNO;
        default:
            break;
    }
    return EscapeAnswer(buttons);
}

}  // namespace

void QtMessageBoxService::SetMainWindow(QWidget* window) {
    std::lock_guard guard(lock_);
    mainWindow_ = window;
}

int QtMessageBoxService::Show(const MessageBoxRequest& request) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr) {
        // Nothing can be shown without an application; say it where someone may see it.
        std::cerr << UnattendedMessageBoxService::OneLine(request) << std::endl;
        return DefaultAnswer(request.buttons);
    }
    if (QThread::currentThread() == application->thread()) return ShowOnGuiThread(request);
    // The request goes over and the answer comes back through Qt's event queue, whose locking
    // happens inside Qt's library, where ThreadSanitizer cannot see it order the two threads. Two
    // atomics of our own state that order to it: what this thread wrote before `asked` is seen by
    // the user-interface thread once it has loaded `asked`, and the same for `answer` on the way
    // back. A call that Qt drops unrun leaves the answer Escape would give.
    std::atomic<bool> asked = false;
    std::atomic<int> answer = EscapeAnswer(request.buttons);
    asked.store(true, std::memory_order_release);
    QMetaObject::invokeMethod(
        application,
        [this, &request, &asked, &answer] {
            static_cast<void>(asked.load(std::memory_order_acquire));
            answer.store(ShowOnGuiThread(request), std::memory_order_release);
        },
        Qt::BlockingQueuedConnection);
    return answer.load(std::memory_order_acquire);
}

int QtMessageBoxService::ShowOnGuiThread(const MessageBoxRequest& request) {
    QWidget* owner = nullptr;
    if (request.ownedByMainWindow) {
        std::lock_guard guard(lock_);
        owner = mainWindow_.data();
    }
    const bool canEscape = request.buttons != MessageButtons::YesNo;
    // Plain text: a path or a record holding "<" must show as written, not as markup.
    ModalBox box(QtIcon(request.icon), QString::fromUtf8(request.caption),
                 QString::fromUtf8(request.text), QtButtons(request.buttons), owner, canEscape);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(DefaultAnswer(request.buttons) == IDYES ? QMessageBox::Yes
                                                                 : QMessageBox::Ok);
    if (request.buttons == MessageButtons::OkCancel ||
        request.buttons == MessageButtons::YesNoCancel) {
        box.setEscapeButton(QMessageBox::Cancel);
    }
    box.exec();
    return Answer(box.standardButton(box.clickedButton()), request.buttons);
}

}  // namespace sondrel
