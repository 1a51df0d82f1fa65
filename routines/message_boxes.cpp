/*
 * Wraps the message-box service in calls with fixed buttons and icons, which go through the local
 * Show, so callers pass just a caption and a text.
 */
#include "routines/message_boxes.h"

#include <utility>

#include "routines/message_box_service.h"

namespace sondrel {
namespace {

int Show(std::string caption, std::string text, MessageButtons buttons, MessageIcon icon) {
    // The final false marks the box as having no owner window; the service's answer is passed back
    // unchanged.
    return ShowMessageBox({std::move(caption), std::move(text), buttons, icon, false});
}

}  // namespace

void WarningBox(std::string caption, std::string text) {
    Show(std::move(caption), std::move(text), MessageButtons::Ok, MessageIcon::Exclamation);
}

void InfoBox(std::string caption, std::string text) {
    Show(std::move(caption), std::move(text), MessageButtons::Ok, MessageIcon::Information);
}

bool YesNoBox(std::string caption, std::string text) {
    // An answer other than IDYES counts as false.
    return Show(std::move(caption), std::move(text), MessageButtons::YesNo,
                MessageIcon::Question) == IDYES;
}

int YesNoCancelBox(std::string caption, std::string text) {
    return Show(std::move(caption), std::move(text), MessageButtons::YesNoCancel,
                MessageIcon::Question);
}

}  // namespace sondrel
