// The shared module's operator-message wrappers. Each shows a modal box without an owner
// window, caption first and text second, and returns when the operator has answered.
#pragma once

#include <string>

namespace sondrel {

void WarningBox(std::string caption, std::string text);  // OK, exclamation icon
void InfoBox(std::string caption, std::string text);     // OK, information icon
bool YesNoBox(std::string caption, std::string text);    // Yes/No, question; true for Yes
int YesNoCancelBox(std::string caption,
                   std::string text);  // Yes/No/Cancel: IDYES, IDNO or IDCANCEL

}  // namespace sondrel
