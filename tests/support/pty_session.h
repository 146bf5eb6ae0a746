// Runs the built program on a pseudo-terminal of 80x24, as the operator's
// terminal would, and watches it from the other side: the bytes it shows,
// the terminal's mode, how it ends and what input it leaves behind.
// A BashSession runs an interactive bash there instead, for the program to
// be started and handed the terminal by a real job-control shell.
//
// A small supervisor process owns the terminal, as a job-control shell does:
// it starts the program as a process group of its own, the terminal's
// foreground group unless it is started in the background, waits
// for it, and reports the terminal's mode before and after, the mode each
// time the program stops, and whatever input the program left unread
// (which the shell would otherwise get). Told so, it also hands the terminal
// over as the shell does for `bg` and `fg`.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bounded_poll.h"
#include "process.h"

namespace warnet_test {

using namespace std::chrono_literals;

struct PtyOptions {
  std::vector<std::string> environment{"TERM=xterm"};  // NAME=VALUE, over the test's own
  std::string standardInputFrom;                       // a path; empty: the terminal
  std::string standardOutputTo;                        // a path; empty: the terminal
  std::string standardErrorTo;                         // a path; empty: the terminal
  bool standardInputClosed = false;                    // started with <&-
  std::vector<int> ignoredSignals;                     // started ignoring these, as nohup does
  std::vector<int> blockedSignals;                     // started with these blocked
  // Started as a background job, which the supervisor brings to the
  // foreground (`fg`) the first time it stops, unless the shell takes the
  // terminal on a stop (below).
  bool startInBackground = false;
  // Each time the program stops, the supervisor takes the terminal back
  // and puts its own mode in, as a job-control shell does; the test then
  // continues the job with continueInBackground or continueInForeground.
  bool shellTakesTerminalOnStop = false;
  // Started in a session of its own, as a launcher or a supervisor may
  // start it: the terminal stays on its standard streams but is not its
  // controlling terminal, and /dev/tty cannot be opened.
  bool withoutControllingTerminal = false;
  // The file-size limit it is started with (`ulimit -f`), in bytes.
  std::optional<rlim_t> fileSizeLimit;
};

struct PtyEnding : ProcessEnd {
  termios modeAfter{};
  std::string leftover;
};

// The test's side of a pseudo-terminal: what is typed on it, what it
// shows, its mode and its foreground process group.
class PtyTerminal {
 public:
  PtyTerminal() = default;
  PtyTerminal(const PtyTerminal&) = delete;
  PtyTerminal& operator=(const PtyTerminal&) = delete;
  ~PtyTerminal();

  void type(std::string_view keys);
  // Waits until the terminal has shown `text`, at most `limit`.
  bool waitForOutput(std::string_view text, std::chrono::milliseconds limit = 10s);
  // Takes in whatever the terminal shows within `wait`.
  void collectShown(std::chrono::milliseconds wait) { readShown(wait); }
  // Everything shown so far, escape sequences included.
  const std::string& shown() const { return shown_; }
  // The terminal's foreground process group now.
  pid_t foregroundGroup() const;
  // The terminal's mode now, as the program has set it.
  termios currentMode() const;
  // Sets the terminal's mode from outside, as a shell does for a stopped job.
  void setMode(const termios& mode);
  // The program's side of the terminal, for a test to open.
  std::string terminalPath() const;
  // Waits until the terminal's mode satisfies `test`, at most `limit`.
  template <typename Test>
  bool waitForMode(Test test, std::chrono::milliseconds limit = 10s);

 protected:
  void readShown(std::chrono::milliseconds wait);

  int master_ = -1;

 private:
  std::string shown_;
};

class PtySession : public PtyTerminal {
 public:
  explicit PtySession(const PtyOptions& options = {});
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();

  // Whether this machine gives pseudo-terminals at all; a test without one
  // has nothing to run on.
  static bool machineHasTerminals();
  // Whether the program was started on the terminal and the supervisor
  // said so in time; why not, otherwise.
  testing::AssertionResult started() const;
  pid_t programPid() const { return programPid_; }
  const termios& modeBefore() const { return modeBefore_; }

  // Waits for the program to end, at most `limit`.
  std::optional<PtyEnding> waitForEnd(std::chrono::milliseconds limit = 10s);
  // Waits for the program to stop (job control), at most `limit`, and gives
  // the terminal's mode as the supervisor saw it while the program was
  // stopped.
  std::optional<termios> waitForStop(std::chrono::milliseconds limit = 10s);
  // `bg`: the stopped job goes on while the supervisor keeps the terminal.
  void continueInBackground();
  // `fg`: the job's process group gets the terminal, then goes on.
  void continueInForeground();
  // The supervisor's process group gets the terminal while the program
  // runs on, now in the background.
  void takeTerminal();

  // What the supervisor tells the test, in the order things happen.
  struct Report;

 private:
  bool waitForReport(int kind, Report& report, std::chrono::milliseconds limit);

  int reports_ = -1;
  int commands_ = -1;
  pid_t supervisorPid_ = -1;
  pid_t programPid_ = -1;
  std::string notStarted_;
  termios modeBefore_{};
  std::vector<Report> pending_;
};

// An interactive bash, without start-up files or history, on a
// pseudo-terminal of its own, showing kBashPrompt when it waits for a line.
class BashSession : public PtyTerminal {
 public:
  static constexpr std::string_view kBashPrompt = "<bash ready> ";

  BashSession();
  BashSession(const BashSession&) = delete;
  BashSession& operator=(const BashSession&) = delete;
  // Ends bash and every job it still has on the terminal.
  ~BashSession();

  static bool machineHasBash();
  // Whether bash was started and showed its first prompt in time.
  testing::AssertionResult started();
  // Types `line` and Enter once bash shows its next prompt, its `count`th.
  testing::AssertionResult runAtPrompt(int count, const std::string& line);

 private:
  pid_t bashPid_ = -1;
};

template <typename Test>
bool PtyTerminal::waitForMode(Test test, std::chrono::milliseconds limit) {
  return pollUntil([&] { return test(currentMode()); }, limit, [&] { readShown(5ms); });
}

// Whether two modes are the same in every field that a program can change.
bool sameMode(const termios& a, const termios& b);

}  // namespace warnet_test
