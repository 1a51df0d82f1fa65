// MinimisedStart: keeps the dialog's minimised start under a window manager.
//
// The dialog asks to start minimised, but a window manager that is not told so when the window
// is first mapped (Qt on X11 marks the unmapped window hidden, which window managers such as
// openbox ignore) maps it as a normal window. Once the window is first shown on screen it is
// minimised again, now through the window manager (the standard iconify request), so it lands on
// the task bar as a minimised start should. A window manager that honoured the start never shows
// the window before the operator restores it; so only a first showing within a short while of
// the start counts, never the operator's own restore later on.
#pragma once

#include <QElapsedTimer>
#include <QObject>

class QWidget;

namespace sondrel {

class MinimisedStart : public QObject {
  public:
    // Watches `window` (a top-level widget about to be shown minimised) until its first showing.
    explicit MinimisedStart(QWidget& window);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    QElapsedTimer sinceStart_;
    bool done_ = false;
};

}  // namespace sondrel
