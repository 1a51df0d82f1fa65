// Save Selections and the replay of a launch argument.
#include "sondreldlg.h"

namespace sondrel {

// Nothing is replayed yet: the program starts for the operator as usual.
bool CSondrelDlg::ProcessBatchCommandLine() {
    return true;
}

void CSondrelDlg::OnSaveSelections() {}

}  // namespace sondrel
