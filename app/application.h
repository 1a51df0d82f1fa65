// Application: runs the main dialog once, then the program ends.
//
// The message-box service is chosen first: SONDREL_UNATTENDED=1 writes every box to standard
// error and answers it at once (a rig with nobody at the screen never hangs on a box); otherwise
// boxes are real Qt boxes owned by the dialog. SIGINT and SIGTERM take the Exit path. Once the
// dialog has started up it is offered on the session bus as an MPRIS player (app/remote/).
#pragma once

#include <string>
#include <vector>

namespace sondrel {

class Application {
  public:
    // `launchArguments`: what the QApplication left of the command line, program name removed.
    explicit Application(std::vector<std::string> launchArguments);
    // Runs the dialog (needs a QApplication); returns the process exit status.
    int Run();

  private:
    std::vector<std::string> launchArguments_;
};

}  // namespace sondrel
