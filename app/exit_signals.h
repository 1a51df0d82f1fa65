// SIGINT and SIGTERM as a request to exit, delivered on the user-interface thread.
//
// A rig's supervisor stops Sondrel with SIGTERM (an operator at a terminal with Ctrl+C); either
// must take the same way out as the Exit button, so the port is closed and every worker ended
// and joined. A signal handler may do next to nothing, so it only writes one byte to a pipe; a
// QSocketNotifier on the other end emits `requested` from the event loop. While one object of
// this class exists the two signals are caught; its destructor puts the previous handlers back.
#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <memory>

#include "platform/unique_fd.h"

namespace sondrel {

class ExitSignals : public QObject {
    Q_OBJECT
  public:
    explicit ExitSignals(QObject* parent = nullptr);
    ~ExitSignals() override;

    // False when the pipe could not be made (the signals then keep their previous handling).
    bool Installed() const { return installed_; }

  signals:
    void requested();

  private:
    void Drain();
    UniqueFd readEnd_;
    UniqueFd writeEnd_;
    std::unique_ptr<QSocketNotifier> notifier_;
    bool installed_ = false;
};

}  // namespace sondrel
