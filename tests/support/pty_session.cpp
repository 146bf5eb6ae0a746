// The pseudo-terminal driver and its job-control supervisor (pty_session.h).
#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>

#include "bounded_poll.h"
#include "process.h"
#include "program_under_test.h"

namespace warnet_test {

// Three processes work together: the test, a supervisor that forkpty puts in charge of a new 24x80
// terminal, and the program the supervisor forks. Reports come back to the test as whole structs
// through one pipe, and single-byte commands go out through another. The supervisor loops between
// a non-blocking waitpid and a short poll for commands, so it notices stops while still obeying
// the test. On the test's side, the waiting calls also read the master, since a program blocked on
// a full terminal would never reach the awaited state. BashSession needs no supervisor, because
// bash does the job control itself.
enum ReportKind { kStarted, kStopped, kEnded };

// What the test tells the supervisor, one byte each.
constexpr char kBackground = 'b';
constexpr char kForeground = 'f';
constexpr char kTakeTerminal = 't';

// Crosses the pipe as raw bytes between two forks of the same binary, so it must stay trivially
// copyable: no strings or pointers. It is also well under PIPE_BUF, so each write arrives in one
// piece.
struct PtySession::Report {
  int kind;
  pid_t program;
  int status;
  termios mode;
  int leftoverSize;
  char leftover[256];
};

namespace {

// The descriptor `path` opens as, or `otherwise` when no path is given.
int opened(const std::string& path, int flags, int otherwise) {
  // The mode 0600 counts only when the flags include O_CREAT; a plain read ignores it.
  return path.empty() ? otherwise : ::open(path.c_str(), flags | O_CLOEXEC, 0600);
}

// Whatever input is waiting on the terminal, read without waiting.
int drainInput(char* buffer, std::size_t size) {
  termios mode{};
  ::tcgetattr(STDIN_FILENO, &mode);
  // In canonical mode a read gives nothing until a line is complete, so a half-typed line would go
  // unnoticed.
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  // With both VMIN and VTIME at 0, read returns at once even when nothing is waiting.
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  const ssize_t got = ::read(STDIN_FILENO, buffer, size);
  return got > 0 ? static_cast<int>(got) : 0;
}

// The forked program, in a process group of its own that owns the terminal,
// as a job-control shell starts a job; or in a session of its own.
[[noreturn]] void startJob(const PtyOptions& options, char** argv, char** envp) {
  // A new session has no controlling terminal, though the inherited descriptors still lead to the
  // terminal. Otherwise the group must exist before tcsetpgrp can name it.
  if (options.withoutControllingTerminal) {
    ::setsid();
  } else {
    ::setpgid(0, 0);
    if (!options.startInBackground) {
      ::tcsetpgrp(STDIN_FILENO, ::getpgrp());  // SIGTTOU is still ignored here
    }
  }
  if (options.fileSizeLimit.has_value()) {
    // Soft and hard limit are the same, so an ordinary process cannot raise it again.
    const rlimit limit{*options.fileSizeLimit, *options.fileSizeLimit};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  ChildSetup setup;
  // A closed standard input wins over a path given in standardInputFrom.
  setup.in = options.standardInputClosed ? kClosed
                                         : opened(options.standardInputFrom, O_RDONLY, kInherited);
  setup.out = opened(options.standardOutputTo, O_WRONLY | O_CREAT | O_TRUNC, kInherited);
  setup.err = opened(options.standardErrorTo, O_WRONLY | O_CREAT | O_TRUNC, kInherited);
  setup.ignoredSignals = options.ignoredSignals;
  setup.blockedSignals = options.blockedSignals;
  becomeProgram(setup, argv, envp);
}

// Carries out a command from the test, if one comes within a moment.
void obeyCommand(int commandFd, pid_t program) {
  // The 10 ms wait is also the pause of supervise's loop, whose waitpid does not block.
  pollfd ready{commandFd, POLLIN, 0};
  char command = 0;
  if (::poll(&ready, 1, 10) <= 0 || ::read(commandFd, &command, 1) != 1) {
    return;
  }
  // The program is still running here, so only the terminal changes hands and no SIGCONT is sent.
  if (command == kTakeTerminal) {
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    return;
  }
  // The terminal is handed over before SIGCONT; a job resumed first could touch the terminal from
  // the background and stop again. For kBackground only the signal below is sent, to the whole
  // group, whose number is the program's pid.
  if (command == kForeground) {
    ::tcsetpgrp(STDIN_FILENO, program);
  }
  ::kill(-program, SIGCONT);
}

// Sends a report to the test; a supervisor that cannot is of no use.
void send(int reportFd, const PtySession::Report& report) {
  if (::write(reportFd, &report, sizeof report) != static_cast<ssize_t>(sizeof report)) {
    ::_exit(1);
  }
}

// What a job-control shell does when its job stops.
void takeTerminalBack(const termios& shellMode) {
  ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  ::tcsetattr(STDIN_FILENO, TCSANOW, &shellMode);
}

// The forked supervisor, session leader of the new terminal.
[[noreturn]] void supervise(int reportFd, int commandFd, const PtyOptions& options, char** argv,
                            char** envp) {
  // It takes the terminal back when the program is done, from the background.
  ::signal(SIGTTOU, SIG_IGN);
  // The mode is read before the fork, so it cannot already carry a change made by the program.
  PtySession::Report report{};
  report.kind = kStarted;
  ::tcgetattr(STDIN_FILENO, &report.mode);
  const termios shellMode = report.mode;
  report.program = ::fork();
  if (report.program == 0) {
    ::close(reportFd);
    ::close(commandFd);
    startJob(options, argv, envp);
  }
  const pid_t program = report.program;
  // Set on both sides of the fork, so the group exists whichever process runs first.
  if (!options.withoutControllingTerminal) {
    ::setpgid(program, program);  // the child's setsid would fail after this
  }
  // This tells that the fork was made, not that the program's exec succeeded.
  send(reportFd, report);
  bool broughtToForeground = false;
  for (;;) {
    // Cleared each round, so no status or mode from an earlier stop is carried into the next
    // report.
    report = {};
    report.program = program;
    // WUNTRACED makes stops visible as well as endings; WNOHANG returns 0 when nothing changed,
    // which leaves time for a command.
    const pid_t changed = ::waitpid(program, &report.status, WUNTRACED | WNOHANG);
    if (changed == 0) {
      obeyCommand(commandFd, program);
      continue;
    }
    if (changed != program) {
      ::_exit(1);
    }
    ::tcgetattr(STDIN_FILENO, &report.mode);
    if (!WIFSTOPPED(report.status)) {
      break;
    }
    report.kind = kStopped;
    // Sent with the mode read just above, before the terminal is taken back, so the test sees what
    // the program left in place.
    send(reportFd, report);
    // Only the first stop of a background start is answered here. A second stop, or any stop of a
    // job started in the foreground, leaves the program stopped until the test sends a command.
    if (options.startInBackground && !broughtToForeground && !options.shellTakesTerminalOnStop) {
      broughtToForeground = true;
      ::tcsetpgrp(STDIN_FILENO, program);
      ::kill(-program, SIGCONT);
    } else if (options.shellTakesTerminalOnStop) {
      takeTerminalBack(shellMode);
    }
  }
  ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
  report.kind = kEnded;
  // The supervisor's group must own the terminal by now, or this read would be one from the
  // background. The final mode was saved earlier, because draining changes it.
  report.leftoverSize = drainInput(report.leftover, sizeof report.leftover);
  send(reportFd, report);
  ::_exit(0);
}

}  // namespace

PtySession::PtySession(const PtyOptions& options) {
  ExecArguments exec(programCommand(), options.environment);
  int reportPipe[2];
  int commandPipe[2];
  // Close-on-exec keeps the pipes out of the program, while the supervisor, which never calls
  // exec, keeps its ends.
  if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
    notStarted_ = "no pipe for the supervisor's reports";
    return;
  }
  if (::pipe2(commandPipe, O_CLOEXEC) != 0) {
    ::close(reportPipe[0]);
    ::close(reportPipe[1]);
    notStarted_ = "no pipe for the commands to the supervisor";
    return;
  }
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  // The child has the terminal as its standard streams and controlling terminal, and it never
  // returns from supervise.
  supervisorPid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (supervisorPid_ == 0) {
    ::close(reportPipe[0]);
    ::close(commandPipe[1]);
    supervise(reportPipe[1], commandPipe[0], options, exec.argv(), exec.envp());
  }
  ::close(reportPipe[1]);
  ::close(commandPipe[0]);
  // Stored before the failure check, so the destructor closes them in either case.
  reports_ = reportPipe[0];
  commands_ = commandPipe[1];
  if (supervisorPid_ < 0) {
    notStarted_ = std::string("forkpty failed: ") + std::strerror(errno);
    return;
  }
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
  Report start{};
  if (!waitForReport(kStarted, start, 10s)) {
    notStarted_ = "the supervisor did not report the program's start within 10 s";
    return;
  }
  programPid_ = start.program;
  modeBefore_ = start.mode;
}

bool PtySession::machineHasTerminals() {
  // O_NOCTTY keeps this probe from becoming the test's controlling terminal.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master < 0) {
    return false;
  }
  ::close(master);
  return true;
}

testing::AssertionResult PtySession::started() const {
  if (programPid_ > 0) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the program was not started: " << notStarted_;
}

PtySession::~PtySession() {
  // Only the supervisor is the test's own child, so only it can be reaped here. The master is
  // closed afterwards by the base destructor.
  if (supervisorPid_ > 0) {
    if (programPid_ > 0) {
      ::kill(programPid_, SIGKILL);
    }
    ::kill(supervisorPid_, SIGKILL);
    ::waitpid(supervisorPid_, nullptr, 0);
  }
  ::close(reports_);
  ::close(commands_);
}

PtyTerminal::~PtyTerminal() { ::close(master_); }

void PtyTerminal::type(std::string_view keys) { writeAll(master_, std::string(keys)); }

void PtyTerminal::readShown(std::chrono::milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  // Waits at most `wait` for the first bytes, then takes all that is there; 0 ms takes only what
  // has already arrived.
  if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
    return;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    // The master is non-blocking, so an empty terminal ends the loop with an error instead of
    // hanging.
    if (got <= 0) {
      return;
    }
    shown_.append(buffer, static_cast<std::size_t>(got));
  }
}

bool PtyTerminal::waitForOutput(std::string_view text, std::chrono::milliseconds limit) {
  // Searches everything shown since the start, so text that appeared before the call satisfies it
  // at once.
  return pollUntil([&] { return shown_.find(text) != std::string::npos; }, limit,
                   [&] { readShown(10ms); });
}

pid_t PtyTerminal::foregroundGroup() const { return ::tcgetpgrp(master_); }

termios PtyTerminal::currentMode() const {
  termios mode{};
  ::tcgetattr(master_, &mode);  // a master reports its terminal's mode
  return mode;
}

void PtyTerminal::setMode(const termios& mode) { ::tcsetattr(master_, TCSANOW, &mode); }

std::string PtyTerminal::terminalPath() const {
  const char* path = ::ptsname(master_);
  return path != nullptr ? path : "";
}

// Reports come in order; one of another kind than awaited is kept for later.
bool PtySession::waitForReport(int kind, Report& report, std::chrono::milliseconds limit) {
  const auto arrived = [&] {
    readShown(0ms);  // keep the terminal's output from filling up
    // Kept reports are looked at first, oldest first. If kEnded is awaited and a kStopped arrives,
    // the stop goes into pending_ and a later waitForStop still finds it. A report read below is
    // matched on the next round.
    const auto kept = std::find_if(pending_.begin(), pending_.end(),
                                   [&](const Report& r) { return r.kind == kind; });
    if (kept != pending_.end()) {
      report = *kept;
      pending_.erase(kept);
      return true;
    }
    pollfd ready{reports_, POLLIN, 0};
    Report next{};
    if (::poll(&ready, 1, 10) > 0 && ::read(reports_, &next, sizeof next) == sizeof next) {
      pending_.push_back(next);
    }
    return false;
  };
  // The poll inside `arrived` already waits, so no further pause is needed between tries.
  return pollUntil(arrived, limit, [] {});
}

std::optional<PtyEnding> PtySession::waitForEnd(std::chrono::milliseconds limit) {
  Report end{};
  if (!waitForReport(kEnded, end, limit)) {
    return std::nullopt;
  }
  // Picks up output the program wrote just before it ended.
  readShown(0ms);
  PtyEnding ending;
  static_cast<ProcessEnd&>(ending) = endingOf(end.status);
  ending.modeAfter = end.mode;
  // Taken by length, since the input may hold zero bytes and the array has no terminator.
  ending.leftover.assign(end.leftover, static_cast<std::size_t>(end.leftoverSize));
  return ending;
}

std::optional<termios> PtySession::waitForStop(std::chrono::milliseconds limit) {
  Report stop{};
  // Each call uses up one stop report, so a second call waits for the second stop.
  if (!waitForReport(kStopped, stop, limit)) {
    return std::nullopt;
  }
  return stop.mode;
}

void PtySession::continueInBackground() { writeAll(commands_, std::string(1, kBackground)); }

void PtySession::continueInForeground() { writeAll(commands_, std::string(1, kForeground)); }

void PtySession::takeTerminal() { writeAll(commands_, std::string(1, kTakeTerminal)); }

BashSession::BashSession() {
  ExecArguments exec({"/bin/bash", "--norc", "--noprofile", "-i"},
                     {"TERM=xterm", "PS1=" + std::string(kBashPrompt), "HISTFILE=/dev/null"});
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  bashPid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (bashPid_ == 0) {
    becomeProgram(ChildSetup{}, exec.argv(), exec.envp());
  }
  if (bashPid_ > 0) {
    ::fcntl(master_, F_SETFL, O_NONBLOCK);
  }
}

BashSession::~BashSession() {
  if (bashPid_ > 0) {
    // As session leader, bash has a group numbered like its own pid; any other foreground group is
    // a job, and is killed before bash.
    const pid_t job = foregroundGroup();
    if (job > 0 && job != bashPid_) {
      ::kill(-job, SIGKILL);
    }
    ::kill(bashPid_, SIGKILL);
    ::waitpid(bashPid_, nullptr, 0);
  }
}

bool BashSession::machineHasBash() { return ::access("/bin/bash", X_OK) == 0; }

testing::AssertionResult BashSession::started() {
  if (bashPid_ > 0 && waitForOutput(kBashPrompt)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure()
         << "bash did not show its prompt: " << testing::PrintToString(shown());
}

testing::AssertionResult BashSession::runAtPrompt(int count, const std::string& line) {
  // Counts prompts over the whole output. With count 2, the line is typed only after the first
  // command has finished and bash has prompted again.
  const auto prompts = [&] {
    int seen = 0;
    for (std::size_t at = shown().find(kBashPrompt); at != std::string::npos;
         at = shown().find(kBashPrompt, at + 1)) {
      ++seen;
    }
    return seen;
  };
  if (!pollUntil([&] { return prompts() >= count; }, 10s, [&] { readShown(10ms); })) {
    return testing::AssertionFailure()
           << "bash did not show prompt " << count << ": " << testing::PrintToString(shown());
  }
  // The Enter key sends a carriage return, not a newline.
  type(line + "\r");
  return testing::AssertionSuccess();
}

bool sameMode(const termios& a, const termios& b) {
  // Compared field by field, since a memcmp of the whole struct would also take in padding bytes.
  // Line speeds are not compared.
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace warnet_test
