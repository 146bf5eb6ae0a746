/*
 * Runs the program in a tmux server of its own, on a socket in a temporary folder, and works it
 * from outside: keys go in, the screen and the pane's state are read back. Each request is a
 * separate tmux process run to its end, and the waiting methods repeat requests until the answer
 * fits or time runs out. A shell wrapper around the program records the terminal's mode before and
 * after it, and its exit status, in files in that folder. These can be read only once the wrapper
 * has got that far, and before the destructor removes them.
 */
#include "tmux_session.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <thread>

#include "poll.h"
#include "process.h"
#include "run_program.h"

namespace warnet_test {

namespace {

// Runs a command and gives what it printed, or nullopt if it could not run
// or failed. A command that leaves a daemon behind (the tmux server) must not
// be captured: the daemon would hold the pipe open.
std::optional<std::string> capture(std::vector<std::string> argv, bool printed = true) {
  int out[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    return std::nullopt;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (printed) {
    // The duplicate has no close-on-exec flag, so the command keeps its standard output while the
    // original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  } else {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  }
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  ExecArguments exec(std::move(argv), {});
  pid_t pid = -1;
  // posix_spawnp returns the error number itself, and 0 for success.
  const int failed =
      ::posix_spawnp(&pid, exec.argv()[0], &actions, nullptr, exec.argv(), exec.envp());
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  // The parent's write end is closed by now, so read returns 0 once the command's copies are gone.
  // Reading comes before waitpid because a command blocked on a full pipe would never end.
  std::string output;
  char buffer[4096];
  for (ssize_t got; !failed && (got = ::read(out[0], buffer, sizeof buffer)) > 0;) {
    output.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(out[0]);
  int status = 0;
  if (failed || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
      WEXITSTATUS(status) != 0) {
    return std::nullopt;
  }
  return output;
}

// Does no escaping: a single quote inside the text would end the quoting early.
std::string singleQuoted(const std::string& text) { return "'" + text + "'"; }

}  // namespace

TmuxSession::TmuxSession() {
  std::string folder = temporaryFolder() + "/biaya-warnet-tmux-XXXXXX";
  // Fills in the X's of the local string. On failure folder_ is not set, and the destructor skips
  // the removal.
  if (::mkdtemp(folder.data()) == nullptr) {
    return;
  }
  folder_ = folder;
  socket_ = folder_ + "/socket";
  // Earlier lines scroll into the history first, so the clear has a
  // scrollback to blank.
  const std::string wrapper = "seq 1 40; stty -g > " + singleQuoted(folder_ + "/before") + "; " +
                              singleQuoted(programPath()) + "; echo $? > " +
                              singleQuoted(folder_ + "/status") + "; stty -g > " +
                              singleQuoted(folder_ + "/after");
  // The /dev/null configuration keeps the user's own tmux settings out. The ";" argument separates
  // two tmux commands; remain-on-exit keeps the pane after the wrapper ends, so its last screen
  // and its pane_dead flag can still be read.
  started_ =
      capture(
          {"tmux", "-S",         socket_, "-f",   "/dev/null",      "new-session", "-d", "-x",
           "80",   "-y",         "24",    "-s",   "bill",           "sh",          "-c", wrapper,
           ";",    "set-option", "-t",    "bill", "remain-on-exit", "on"},
          false)
          .has_value();
}

TmuxSession::~TmuxSession() {
  if (started_) {
    capture({"tmux", "-S", socket_, "kill-server"});
  }
  if (!folder_.empty()) {
    // rmdir removes only an empty folder, so a new file made in it must be added to this list.
    // Names that were never created just fail to unlink.
    for (const char* name : {"socket", "before", "after", "status"}) {
      ::unlink((folder_ + "/" + name).c_str());
    }
    ::rmdir(folder_.c_str());
  }
}

std::string TmuxSession::tmux(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv{"tmux", "-S", socket_};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  // A failed command looks like one that printed nothing, so a waiting caller simply asks again.
  return capture(argv).value_or("");
}

void TmuxSession::sendKeys(const std::string& keys, bool literal) {
  // With -l tmux sends the characters as they are; without it, names such as Enter or C-c stand
  // for keys.
  if (literal) {
    tmux({"send-keys", "-t", "bill", "-l", keys});
  } else {
    tmux({"send-keys", "-t", "bill", keys});
  }
}

std::vector<std::string> TmuxSession::screen() {
  std::istringstream captured(tmux({"capture-pane", "-p", "-t", "bill"}));
  std::vector<std::string> lines;
  for (std::string line; std::getline(captured, line);) {
    lines.push_back(line);
  }
  return lines;
}

bool TmuxSession::waitForScreenText(const std::string& text, std::chrono::milliseconds limit) {
  const auto onScreen = [&] {
    const std::vector<std::string> lines = screen();
    // The text must lie within one row: one that wraps at column 80 is not found.
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
      return line.find(text) != std::string::npos;
    });
  };
  return pollUntil(onScreen, limit, [] { std::this_thread::sleep_for(10ms); });
}

std::string TmuxSession::paneFormat(const std::string& format) {
  std::string filled = tmux({"display-message", "-p", "-t", "bill", format});
  // display-message ends its output with a line feed, which would make "1\n" differ from an
  // expected "1".
  while (!filled.empty() && filled.back() == '\n') {
    filled.pop_back();
  }
  return filled;
}

bool TmuxSession::waitForPane(const std::string& format, const std::string& expected,
                              std::chrono::milliseconds limit) {
  return pollUntil([&] { return paneFormat(format) == expected; }, limit,
                   [] { std::this_thread::sleep_for(10ms); });
}

bool TmuxSession::waitForProgramEnd(std::chrono::milliseconds limit) {
  // The pane is dead when the wrapper shell has ended, not just the program, so the wrapper's last
  // record has been written by then.
  return waitForPane("#{pane_dead}", "1", limit);
}

// Gives the first line without its line feed, or an empty string while the file does not exist.
std::string TmuxSession::recorded(const char* name) const {
  std::ifstream file(folder_ + "/" + name);
  std::string line;
  std::getline(file, line);
  return line;
}

std::string TmuxSession::exitStatus() const { return recorded("status"); }
std::string TmuxSession::modeBefore() const { return recorded("before"); }
std::string TmuxSession::modeAfter() const { return recorded("after"); }

std::string expandTabs(const std::string& text) {
  std::string expanded;
  for (const char c : text) {
    if (c == '\t') {
      // Pads to the next multiple of 8: after "ab" a tab adds 6 spaces, after 8 characters it adds
      // 8. The column is counted from the start of the text, so pass one line at a time.
      expanded.append(8 - expanded.size() % 8, ' ');
    } else {
      expanded.push_back(c);
    }
  }
  return expanded;
}

}  // namespace warnet_test
