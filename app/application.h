// Application: runs the main dialog once, then the program ends.
//
// The message-box service is chosen first: SONDREL_UNATTENDED=1 writes every box to standard
// error and answers it at once (a rig with nobody at the screen never hangs on a box); otherwise
// boxes are real Qt boxes owned by the dialog. SIGINT and SIGTERM, read from the descriptor main()
// opened before the toolkit started, take the Exit path. Once the
// dialog has started up it is offered on the session bus as an MPRIS player (app/remote/).
#pragma once

#include <string>
#include <vector>

#include "platform/exit_request_signals.h"

namespace sondrel {

class Application {
  public:
    // `launchArguments`: what the QApplication left of the command line, program name removed.
    // `exits`: SIGINT and SIGTERM as a descriptor; without one they keep their default action.
    Application(std::vector<std::string> launchArguments, const ExitRequestSignals* exits);
    // Runs the dialog (needs a QApplication); returns the process exit status.
    int Run();

  private:
    std::vector<std::string> launchArguments_;
    const ExitRequestSignals* exits_;
};

}  // namespace sondrel
