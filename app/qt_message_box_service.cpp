#include "app/qt_message_box_service.h"

#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QMessageBox>
#include <iostream>
#include <system_error>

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

QtMessageBoxService::QtMessageBoxService() : guiThread_(std::this_thread::get_id()) {
    if (QCoreApplication::instance() == nullptr) return;
    // Another thread's box reaches this one through a descriptor and a queue of our own rather
    // than through Qt's cross-thread calls: no Qt object is made on one thread and used on the
    // other, and every hand-over is one ThreadSanitizer can see.
    try {
        asked_.emplace();
    } catch (const std::system_error&) {
        return;  // boxes asked for on other threads then go to standard error
    }
    askedNotifier_ = std::make_unique<QSocketNotifier>(asked_->Descriptor(), QSocketNotifier::Read);
    QObject::connect(askedNotifier_.get(), &QSocketNotifier::activated, askedNotifier_.get(),
                     [this] { AnswerQuestions(); });
}

void QtMessageBoxService::SetMainWindow(QWidget* window) {
    std::lock_guard guard(lock_);
    mainWindow_ = window;
}

int QtMessageBoxService::Show(const MessageBoxRequest& request) {
    if (QCoreApplication::instance() != nullptr) {
        if (std::this_thread::get_id() == guiThread_) return ShowOnGuiThread(request);
        if (askedNotifier_ != nullptr) return AskTheGuiThread(request);
    }
    // Nothing can be shown without an application, or without a way to its thread; say it where
    // someone may see it.
    std::cerr << UnattendedMessageBoxService::OneLine(request) << std::endl;
    return DefaultAnswer(request.buttons);
}

int QtMessageBoxService::AskTheGuiThread(const MessageBoxRequest& request) {
    Question question{&request, std::nullopt};
    std::unique_lock guard(lock_);
    questions_.push_back(&question);
    asked_->Notify();
    answered_.wait(guard, [&] { return question.answer.has_value(); });
    return *question.answer;
}

void QtMessageBoxService::AnswerQuestions() {
    asked_->Clear();
    // One box at a time from the front; a question asked while a box shows is answered from
    // that box's own event loop, as a box the user interface raises there would be.
    for (;;) {
        Question* question = nullptr;
        {
            std::lock_guard guard(lock_);
            if (questions_.empty()) return;
            question = questions_.front();
            questions_.pop_front();
        }
        const int answer = ShowOnGuiThread(*question->request);
        {
            std::lock_guard guard(lock_);
            question->answer = answer;
        }
        answered_.notify_all();
    }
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
