// Carrying an operation out on the user-interface thread while a worker waits for it.
//
// A worker may not touch widgets, so it hands the operation to the thread of `context` (a queued
// call) and waits until it has run: the worker's view of the list stays exactly as if it had
// changed the list itself. The wait also ends as soon as the worker's stop signal is raised,
// because Stop and Exit raise it on the user-interface thread and Exit then joins the worker:
// waiting on for the user-interface thread there would deadlock. An operation the worker has
// given up on before it started is never run; one already running finishes on its own, so every
// operation must own (capture by value) whatever it uses.
//
// Whoever raises a stop signal calls WakeWaiters afterwards, so waiting workers look at it again.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/stop_signal.h"

class QObject;

namespace sondrel {

class GuiThreadCaller {
  public:
    explicit GuiThreadCaller(QObject* context);

    // Runs `operation` on the context's thread and waits for it. False when `stop` was raised
    // first (the operation then runs not at all, or finishes without being waited for). Called on
    // the context's own thread it simply runs the operation.
    bool Call(std::function<void()> operation, const StopSignal& stop);

    // Makes every waiting Call look at its stop signal again.
    void WakeWaiters();

  private:
    struct Hub {
        std::mutex lock;
        std::condition_variable changed;
    };
    QObject* context_;
    std::shared_ptr<Hub> hub_ = std::make_shared<Hub>();
};

}  // namespace sondrel
