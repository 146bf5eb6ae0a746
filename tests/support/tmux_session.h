// Runs the built program inside tmux at 80x24, so a test sees the screen as
// the operator does: cells and cursor after the terminal has acted on every
// escape sequence. A shell wrapper records the terminal's mode before and
// after the program and its exit status.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace warnet_test {

using namespace std::chrono_literals;

class TmuxSession {
 public:
  TmuxSession();
  TmuxSession(const TmuxSession&) = delete;
  TmuxSession& operator=(const TmuxSession&) = delete;
  ~TmuxSession();

  // Whether tmux is installed and the session runs.
  bool started() const { return started_; }

  // Keys in tmux's send-keys notation: "Enter", "Up", "C-c", or plain text
  // when `literal`.
  void sendKeys(const std::string& keys, bool literal = false);
  // The visible screen, a line each, blanks at the line ends dropped.
  std::vector<std::string> screen();
  bool waitForScreenText(const std::string& text, std::chrono::milliseconds limit = 10s);
  // A tmux format such as "#{cursor_x},#{cursor_y}", filled in for the pane.
  std::string paneFormat(const std::string& format);
  // Waits until `format` fills in as `expected`, at most `limit`.
  bool waitForPane(const std::string& format, const std::string& expected,
                   std::chrono::milliseconds limit = 10s);
  bool waitForProgramEnd(std::chrono::milliseconds limit = 10s);

  // What the wrapper recorded once the program ended.
  std::string exitStatus() const;
  std::string modeBefore() const;
  std::string modeAfter() const;

 private:
  std::string tmux(const std::vector<std::string>& arguments);
  std::string recorded(const char* name) const;

  std::string folder_;
  std::string socket_;
  bool started_ = false;
};

// Expands tabs to the terminal's stops every eight columns.
std::string expandTabs(const std::string& text);

}  // namespace warnet_test
