// A real terminal for a program under test: a detached tmux session on a server of its own (its
// socket in a test directory), running one shell script in its pane. The test types keys into the
// pane and reads its screen back as a user would see it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace sondrel::test {

class TmuxPane {
  public:
    // Starts `sh script` in a 120x30 pane; the server's socket is made in `directory`. Throws
    // when tmux cannot start.
    TmuxPane(const std::filesystem::path& directory, const std::filesystem::path& script);
    ~TmuxPane();  // ends the server and everything in its pane
    TmuxPane(const TmuxPane&) = delete;
    TmuxPane& operator=(const TmuxPane&) = delete;

    // Types keys as tmux names them ("Space", "Right", "q", "C-c").
    void SendKeys(const std::vector<std::string>& keys) const;
    // The pane's screen as text, a line per row.
    std::string Screen() const;
    // The device of the pane's terminal ("/dev/pts/7").
    const std::string& Device() const { return device_; }

  private:
    // Runs tmux with `arguments` on this server; its standard output, or what it said on failure.
    std::string Tmux(const std::vector<std::string>& arguments, bool* ok = nullptr) const;

    std::filesystem::path socket_;
    std::string device_;
};

}  // namespace sondrel::test
