/*
 * Runs an operation on the thread of context_ and keeps the calling thread waiting until it is
 * done or the stop signal is raised. The waiter and the queued call share the hub's lock and a
 * PendingCall. Raising the stop signal does not itself notify the hub, so WakeWaiters has to
 * follow it.
 */
#include "app/gui_thread_call.h"

#include <QMetaObject>
#include <QObject>
#include <QThread>

namespace sondrel {

namespace {

struct PendingCall {
    std::function<void()> operation;
    bool abandoned = false;  // the worker stopped waiting before it started
    bool done = false;
};

}  // namespace

GuiThreadCaller::GuiThreadCaller(QObject* context) : context_(context) {}

bool GuiThreadCaller::Call(std::function<void()> operation, const StopSignal& stop) {
    // On that thread already, waiting for a queued call would block the event loop that has to run
    // it.
    if (QThread::currentThread() == context_->thread()) {
        operation();
        return true;
    }
    if (stop.Raised()) return false;
    // Shared, because the queued call can outlive the Call that made it.
    auto pending = std::make_shared<PendingCall>();
    pending->operation = std::move(operation);
    QMetaObject::invokeMethod(
        context_,
        [hub = hub_, pending] {
            {
                const std::lock_guard guard(hub->lock);
                if (pending->abandoned) return;
            }
            pending->operation();
            {
                const std::lock_guard guard(hub->lock);
                pending->done = true;
            }
            hub->changed.notify_all();
        },
        Qt::QueuedConnection);

    std::unique_lock wait(hub_->lock);
    hub_->changed.wait(wait, [&] { return pending->done || stop.Raised(); });
    // Looked at before giving up, so a finished operation returns true even with the stop signal
    // raised.
    if (pending->done) return true;
    pending->abandoned = true;
    return false;
}

void GuiThreadCaller::WakeWaiters() {
    {
        // Taking the lock orders the wake after any waiter's look at its stop signal.
        const std::lock_guard guard(hub_->lock);
    }
    hub_->changed.notify_all();
}

}  // namespace sondrel
