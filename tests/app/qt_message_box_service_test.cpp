/*
 * Exercises the message box service with real Qt boxes, answered by the test itself. Show returns
 * only once its box is answered, so each test first sets up a BoxAnswerer, whose timer fires
 * inside the box's event loop, inspects the box and presses a button or key; the test then
 * compares what Show returned. In the worker tests Show runs on other threads while the test's
 * thread handles events, and results cross back through atomics.
 */
#include "app/qt_message_box_service.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace sondrel {
namespace {

// The box now showing, if any.
QMessageBox* ShowingBox() {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) return box;
    // Covers a box that is visible without being the active modal widget.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box != nullptr && box->isVisible()) return box;
    }
    return nullptr;
}

// Hands the next box that shows to `answer`, on the user-interface thread, from a timer that
// looks for it while the box's own event loop runs. `answer` is called once per box.
class BoxAnswerer {
  public:
    explicit BoxAnswerer(std::function<void(QMessageBox*)> answer) : answer_(std::move(answer)) {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            QMessageBox* box = ShowingBox();
            // The timer keeps firing while a box is up, so a box already handed out is skipped.
            // Since last_ is a QPointer, it turns null when that box is destroyed, and a later box
            // at the same address still counts as new.
            if (box == nullptr || box == last_) return;
            // Recorded before the call, so that a tick arriving while `answer_` itself handles
            // events does not answer the box twice.
            last_ = box;
            answer_(box);
        });
        timer_.start(5);
    }

  private:
    std::function<void(QMessageBox*)> answer_;
    QPointer<QMessageBox> last_;
    QTimer timer_;
};

// A worker's call returns only while this thread handles events, so they are handled here until
// `answered` holds, for a bounded time. A worker still blocked in its call can neither be joined
// nor left behind, running on with the test's objects gone and its box turning up in a later
// test: the run ends there, failed, instead of hanging.
void HandleEventsUntilAnswered(const std::function<bool()>& answered) {
    if (QTest::qWaitFor(answered, 30000)) return;
    ADD_FAILURE() << "a worker's box did not come back within 30 s";
    // _Exit need not flush the stdio buffers, so the failure message is pushed out first. It also
    // runs no destructors, which would otherwise take objects away from the worker still using
    // them.
    std::fflush(stdout);
    std::_Exit(EXIT_FAILURE);
}

void Click(QMessageBox* box, QMessageBox::StandardButton button) {
    QAbstractButton* pressed = box->button(button);
    // ASSERT_NE returns from the function it stands in, which must therefore return void; a box
    // lacking the button fails here instead of crashing on a null pointer.
    ASSERT_NE(pressed, nullptr);
    pressed->click();
}

// The OkCancel and YesNo rows press a button other than the default: YesNo has Yes as default but
// No is pressed, so IDNO can only come from the button pressed.
TEST(QtMessageBoxService, ShowsCaptionTextButtonsAndIconAndReportsTheButtonPressed) {
    struct Case {
        MessageButtons buttons;
        MessageIcon icon;
        QMessageBox::StandardButtons expectedButtons;
        QMessageBox::Icon expectedIcon;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton pressed;
        int answer;
    } cases[] = {
        {MessageButtons::Ok, MessageIcon::None, QMessageBox::Ok, QMessageBox::NoIcon,
         QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MessageButtons::Ok, MessageIcon::Exclamation, QMessageBox::Ok, QMessageBox::Warning,
         QMessageBox::Ok, QMessageBox::Ok, IDOK},
        {MessageButtons::OkCancel, MessageIcon::Information, QMessageBox::Ok | QMessageBox::Cancel,
         QMessageBox::Information, QMessageBox::Ok, QMessageBox::Cancel, IDCANCEL},
        {MessageButtons::YesNo, MessageIcon::Question, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question, QMessageBox::Yes, QMessageBox::No, IDNO},
        {MessageButtons::YesNoCancel, MessageIcon::Stop,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Critical,
         QMessageBox::Yes, QMessageBox::Yes, IDYES},
    };
    QtMessageBoxService service;
    for (const auto& c : cases) {
        // The line break and the tags must come back unchanged, and the PlainText check keeps Qt
        // from rendering the tags as bold.
        const MessageBoxRequest request{"DWK - File Read Error", "first line\n<b>C:\\ZYL40.CFG</b>",
                                        c.buttons, c.icon, false};
        // The checks on the box run only inside the callback; without this flag, a Show that
        // returned the right number and showed nothing would pass.
        bool seen = false;
        BoxAnswerer answerer([&](QMessageBox* box) {
            seen = true;
            EXPECT_EQ(box->windowTitle().toStdString(), request.caption);
            EXPECT_EQ(box->text().toStdString(), request.text);
            EXPECT_EQ(box->textFormat(), Qt::PlainText);
            EXPECT_EQ(box->icon(), c.expectedIcon);
            EXPECT_EQ(box->standardButtons(), c.expectedButtons);
            // The cast gives both sides one pointer type: defaultButton() returns a QPushButton,
            // button() a QAbstractButton.
            EXPECT_EQ(static_cast<QAbstractButton*>(box->defaultButton()),
                      box->button(c.defaultButton));
            EXPECT_TRUE(box->isModal());
            EXPECT_EQ(box->parentWidget(), nullptr);
            Click(box, c.pressed);
        });
        EXPECT_EQ(service.Show(request), c.answer) << request;
        EXPECT_TRUE(seen) << request;
    }
}

// The key goes to the box, not to a button, so the box has to choose: with OkCancel, Escape gives
// IDCANCEL and Return gives IDOK. YesNo has no row for Escape, as the next test covers it.
TEST(QtMessageBoxService, EscapePressesCancelOrTheOnlyButtonAndEnterTheDefault) {
    struct Case {
        MessageButtons buttons;
        int key;
        int answer;
    } cases[] = {
        {MessageButtons::Ok, Qt::Key_Escape, IDOK},
        {MessageButtons::OkCancel, Qt::Key_Escape, IDCANCEL},
        {MessageButtons::YesNoCancel, Qt::Key_Escape, IDCANCEL},
        {MessageButtons::OkCancel, Qt::Key_Return, IDOK},
        {MessageButtons::YesNoCancel, Qt::Key_Return, IDYES},
    };
    QtMessageBoxService service;
    for (const auto& c : cases) {
        BoxAnswerer answerer([&](QMessageBox* box) { QTest::keyClick(box, Qt::Key(c.key)); });
        EXPECT_EQ(service.Show({"Sondrel", "text", c.buttons, MessageIcon::None, false}), c.answer)
            << static_cast<int>(c.buttons) << " key " << c.key;
    }
}

TEST(QtMessageBoxService, YesNoBoxIgnoresEscapeAndTheCloseButton) {
    QtMessageBoxService service;
    bool stillShowing = false;
    BoxAnswerer answerer([&](QMessageBox* box) {
        QTest::keyClick(box, Qt::Key_Escape);
        box->close();
        // Read before the click, which ends the box. Both attempts to dismiss it must have failed
        // by now, and only No lets Show return.
        stillShowing = box->isVisible();
        Click(box, QMessageBox::No);
    });
    EXPECT_EQ(
        service.Show({"Sondrel", "Go on?", MessageButtons::YesNo, MessageIcon::Question, false}),
        IDNO);
    EXPECT_TRUE(stillShowing);
}

TEST(QtMessageBoxService, OnlyBoxesAskedForAsOwnedHaveTheMainWindowAsOwner) {
    QWidget mainWindow;
    mainWindow.show();
    QtMessageBoxService service;
    service.SetMainWindow(&mainWindow);
    for (const bool owned : {true, false}) {
        QWidget* owner = &mainWindow;
        BoxAnswerer answerer([&](QMessageBox* box) {
            // The parent is noted while the box exists and compared after Show has returned. The
            // window is set once on the service, so only the request's last field differs between
            // the two rounds.
            owner = box->parentWidget();
            Click(box, QMessageBox::Ok);
        });
        EXPECT_EQ(service.Show({"Sondrel", "text", MessageButtons::Ok, MessageIcon::None, owned}),
                  IDOK);
        EXPECT_EQ(owner, owned ? &mainWindow : nullptr) << owned;
    }
}

TEST(QtMessageBoxService, BoxAskedForOnAWorkerIsShownOnTheGuiThreadWhileTheWorkerWaits) {
    QtMessageBoxService service;
    std::atomic<bool> answered = false;
    std::atomic<bool> workerDone = false;
    std::atomic<bool> answeredBeforeReturn = false;
    std::atomic<int> answer = 0;
    QThread* guiThread = QThread::currentThread();
    bool shownOnGuiThread = false;
    BoxAnswerer answerer([&](QMessageBox* box) {
        shownOnGuiThread = QThread::currentThread() == guiThread && box->thread() == guiThread;
        EXPECT_FALSE(workerDone.load());
        EXPECT_EQ(box->windowTitle(), QString("ZYL Error"));
        // Set before the click that releases the worker, so the worker must find it true when Show
        // returns; a Show that did not wait could return while it is still false.
        answered = true;
        Click(box, QMessageBox::Yes);
    });
    std::thread worker([&] {
        answer = service.Show(
            {"ZYL Error", "from a worker", MessageButtons::YesNo, MessageIcon::Question, false});
        answeredBeforeReturn = answered.load();
        // Stored last: once the waiting thread sees it, the answer and answeredBeforeReturn are
        // already in place.
        workerDone = true;
    });
    // Joining straight away would block the very thread that has to show the box, and neither side
    // could go on.
    HandleEventsUntilAnswered([&] { return workerDone.load(); });
    worker.join();
    EXPECT_TRUE(shownOnGuiThread);
    EXPECT_TRUE(answeredBeforeReturn);
    EXPECT_EQ(answer, IDYES);
}

TEST(QtMessageBoxService, BoxesAskedForOnSeveralWorkersAtOnceEachBringTheirOwnAnswer) {
    QtMessageBoxService service;
    // Each worker's text says which answer it must get back.
    BoxAnswerer answerer([&](QMessageBox* box) {
        // The boxes may come up in any order, so the answer follows the text: "second worker: no"
        // gets No, and its worker must receive IDNO. Answers swapped between workers would show up
        // below.
        Click(box, box->text().endsWith("yes") ? QMessageBox::Yes : QMessageBox::No);
    });
    const std::vector<std::pair<std::string, int>> asked = {{"first worker: yes", IDYES},
                                                            {"second worker: no", IDNO},
                                                            {"third worker: yes", IDYES},
                                                            {"fourth worker: no", IDNO}};
    // Sized once and never grown, because atomics can be neither copied nor moved.
    std::vector<std::atomic<int>> answers(asked.size());
    std::atomic<std::size_t> done = 0;
    std::vector<std::thread> workers;
    for (std::size_t i = 0; i < asked.size(); ++i) {
        // `i` is captured by value, since the loop moves on while the worker runs; the rest is
        // shared by reference and outlives the joined threads.
        workers.emplace_back([&, i] {
            answers[i] = service.Show(
                {"ZYL Error", asked[i].first, MessageButtons::YesNo, MessageIcon::Question, false});
            ++done;
        });
    }
    HandleEventsUntilAnswered([&] { return done.load() == asked.size(); });
    for (std::thread& worker : workers) worker.join();
    for (std::size_t i = 0; i < asked.size(); ++i) {
        EXPECT_EQ(answers[i].load(), asked[i].second) << asked[i].first;
    }
}

}  // namespace
}  // namespace sondrel
