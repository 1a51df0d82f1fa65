#include "app/minimised_start.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace sondrel {

namespace {

// A window manager maps a new window within moments; an operator who restores it from the task
// bar does so later than this.
constexpr qint64 kFirstShowingMs = 3000;

}  // namespace

MinimisedStart::MinimisedStart(QWidget& window) : QObject(&window), window_(window) {
    sinceStart_.start();
    window_.winId();  // the native window, so that its showing can be watched
    if (QWindow* handle = window_.windowHandle()) handle->installEventFilter(this);
}

bool MinimisedStart::eventFilter(QObject* watched, QEvent* event) {
    if (!done_ && event->type() == QEvent::Expose) {
        auto* handle = static_cast<QWindow*>(watched);
        if (handle->isExposed()) {
            done_ = true;
            handle->removeEventFilter(this);
            if (sinceStart_.elapsed() < kFirstShowingMs) {
                // Queued: the window manager's own handling of the map comes first. The state is
                // set to normal before, as the mapped window is: minimising then asks the window
                // manager to iconify it.
                QTimer::singleShot(0, &window_, [this] {
                    window_.setWindowState(window_.windowState() & ~Qt::WindowMinimized);
                    window_.showMinimized();
                });
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace sondrel
