/*
 * Each function sets one signal's disposition to SIG_IGN, which also survives exec.
 */
#include "platform/ignored_signals.h"

#include <signal.h>

namespace sondrel {

void IgnoreBrokenPipe() {
    ::signal(SIGPIPE, SIG_IGN);
}

void IgnoreFileSizeLimit() {
    ::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace sondrel
