// The one message-box service of the program.
//
// Every operator message goes through ShowMessageBox, from any thread. What answers it is the
// installed service: the Qt service shows a modal QMessageBox on the user-interface thread (the
// caller waits), tests install a ScriptedMessageBoxService that records each box and answers from
// a script, and unattended rigs (SONDREL_UNATTENDED=1) get the UnattendedMessageBoxService, which
// writes the box to standard error and presses its default button. With nothing installed the
// unattended service answers, so plain tools and engine tests never block on a box.
#pragma once

#include <deque>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace sondrel {

// Answers, with the values operators' scripts and callers compare against.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel };
enum class MessageIcon { None, Exclamation, Information, Question, Stop };

struct MessageBoxRequest {
    std::string caption;
    std::string text;
    MessageButtons buttons = MessageButtons::Ok;
    MessageIcon icon = MessageIcon::None;
    // True for the main dialog's own boxes (owned by the dialog); false for boxes without an
    // owner window, such as those of the shared routines.
    bool ownedByMainWindow = false;

    friend bool operator==(const MessageBoxRequest&, const MessageBoxRequest&) = default;
};

std::ostream& operator<<(std::ostream& out, const MessageBoxRequest& request);

// The answer an operator gives by pressing Enter: OK, or Yes.
int DefaultAnswer(MessageButtons buttons);

class MessageBoxService {
  public:
    virtual ~MessageBoxService() = default;
    // Shows the box and returns the button pressed (IDOK, IDCANCEL, IDYES, IDNO).
    virtual int Show(const MessageBoxRequest& request) = 0;
};

// Installs `service` for the whole process (nullptr goes back to the unattended service) and
// returns the one it replaces.
std::shared_ptr<MessageBoxService> InstallMessageBoxService(
    std::shared_ptr<MessageBoxService> service);

// Shows a box through the installed service and waits for the answer.
int ShowMessageBox(const MessageBoxRequest& request);

// Writes "<caption>: <text>" as one line (line breaks shown as " / ") and answers with the
// default button at once.
class UnattendedMessageBoxService : public MessageBoxService {
  public:
    explicit UnattendedMessageBoxService(std::ostream& out);
    int Show(const MessageBoxRequest& request) override;
    static std::string OneLine(const MessageBoxRequest& request);

  private:
    std::mutex lock_;
    std::ostream& out_;
};

// Records every box and answers from a queue of scripted answers, then with the default button.
// Thread-safe, so engine workers can show boxes through it.
class ScriptedMessageBoxService : public MessageBoxService {
  public:
    int Show(const MessageBoxRequest& request) override;
    void QueueAnswer(int answer);
    std::vector<MessageBoxRequest> Shown() const;
    void Clear();

  private:
    mutable std::mutex lock_;
    std::deque<int> answers_;
    std::vector<MessageBoxRequest> shown_;
};

}  // namespace sondrel
