/*
 * Keeps one process-wide service pointer behind a lock and passes each request to the service it
 * points to. ShowMessageBox copies the pointer under that lock and calls Show after releasing it,
 * so a box waiting for its answer does not hold up an installation or another caller's look-up.
 * The two services here guard their own state with their own locks: one writes a line and answers
 * at once, the other records requests and plays back queued answers. Both fall back on
 * DefaultAnswer.
 */
#include "routines/message_box_service.h"

#include <iostream>
#include <utility>

namespace sondrel {
namespace {

std::mutex& ServiceLock() {
    static std::mutex lock;
    return lock;
}

// Returns a reference to the shared pointer itself, so callers must hold ServiceLock while they
// use it.
std::shared_ptr<MessageBoxService>& InstalledService() {
    static std::shared_ptr<MessageBoxService> service;
    return service;
}

std::shared_ptr<MessageBoxService> CurrentService() {
    std::lock_guard guard(ServiceLock());
    auto& service = InstalledService();
    // Made on first use, and again after nullptr was installed, so the pointer returned is not
    // null.
    if (!service) service = std::make_shared<UnattendedMessageBoxService>(std::cerr);
    return service;
}

const char* ButtonsName(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok:
            return "Ok";
        case MessageButtons::OkCancel:
            return "OkCancel";
        case MessageButtons::YesNo:
            return "YesNo";
        case MessageButtons::YesNoCancel:
            return "YesNoCancel";
    }
    return "?";
}

const char* IconName(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None:
            return "None";
        case MessageIcon::Exclamation:
            return "Exclamation";
        case MessageIcon::Information:
            return "Information";
        case MessageIcon::Question:
            return "Question";
        case MessageIcon::Stop:
            return "Stop";
    }
    return "?";
}

}  // namespace

std::ostream& operator<<(std::ostream& out, const MessageBoxRequest& request) {
    return out << "{caption=\"" << request.caption << "\", text=\"" << request.text
               << "\", buttons=" << ButtonsName(request.buttons)
               << ", icon=" << IconName(request.icon)
               << ", owned=" << (request.ownedByMainWindow ? "yes" : "no") << "}";
}

int DefaultAnswer(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel:
            return IDYES;
        case MessageButtons::Ok:
        case MessageButtons::OkCancel:
            break;
    }
    return IDOK;
}

std::shared_ptr<MessageBoxService> InstallMessageBoxService(
    std::shared_ptr<MessageBoxService> service) {
    std::lock_guard guard(ServiceLock());
    // The result is null when no service was installed and no box has yet caused the unattended
    // one to be made.
    return std::exchange(InstalledService(), std::move(service));
}

int ShowMessageBox(const MessageBoxRequest& request) {
    // The service is held by a copy of its pointer, so a box shown on a worker thread survives
    // a service being replaced meanwhile.
    return CurrentService()->Show(request);
}

// Only a reference is kept, so the stream must outlive the service.
UnattendedMessageBoxService::UnattendedMessageBoxService(std::ostream& out) : out_(out) {}

std::string UnattendedMessageBoxService::OneLine(const MessageBoxRequest& request) {
    std::string line = request.caption + ": ";
    const std::string& text = request.text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Drops the CR of a CR LF pair so that the pair gives one separator: "a\r\nb" becomes "a /
        // b", just as with a lone CR or LF.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\r' || text[i] == '\n') {
            line += " / ";
        } else {
            line += text[i];
        }
    }
    return line;
}

int UnattendedMessageBoxService::Show(const MessageBoxRequest& request) {
    std::lock_guard guard(lock_);
    out_ << OneLine(request) << std::endl;
    return DefaultAnswer(request.buttons);
}

int ScriptedMessageBoxService::Show(const MessageBoxRequest& request) {
    std::lock_guard guard(lock_);
    // Recorded before the answer is chosen, so boxes answered by default are listed too.
    shown_.push_back(request);
    if (answers_.empty()) return DefaultAnswer(request.buttons);
    const int answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void ScriptedMessageBoxService::QueueAnswer(int answer) {
    std::lock_guard guard(lock_);
    answers_.push_back(answer);
}

std::vector<MessageBoxRequest> ScriptedMessageBoxService::Shown() const {
    std::lock_guard guard(lock_);
    return shown_;
}

void ScriptedMessageBoxService::Clear() {
    std::lock_guard guard(lock_);
    shown_.clear();
    answers_.clear();
}

}  // namespace sondrel
