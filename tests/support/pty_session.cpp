#include "pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "poll.h"
#include "run_program.h"

namespace warnet_test {

namespace {

struct StartReport {
  pid_t program;
  termios before;
};

struct EndReport {
  int status;
  termios after;
  int leftoverSize;
  char leftover[64];
};

void redirect(const std::string& path, int fd, int flags) {
  if (!path.empty()) {
    const int opened = ::open(path.c_str(), flags, 0600);
    ::dup2(opened, fd);
    ::close(opened);
  }
}

// Whatever input is waiting on the terminal, read without waiting.
int drainInput(char* buffer, std::size_t size) {
  termios mode{};
  ::tcgetattr(STDIN_FILENO, &mode);
  mode.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  mode.c_cc[VMIN] = 0;
  mode.c_cc[VTIME] = 0;
  ::tcsetattr(STDIN_FILENO, TCSANOW, &mode);
  const ssize_t got = ::read(STDIN_FILENO, buffer, size);
  return got > 0 ? static_cast<int>(got) : 0;
}

// The forked supervisor, session leader of the new terminal.
[[noreturn]] void supervise(int reportFd, const PtyOptions& options, char** argv, char** envp) {
  StartReport start{};
  ::tcgetattr(STDIN_FILENO, &start.before);
  // The terminal's Ctrl+C must reach the program alone.
  ::signal(SIGINT, SIG_IGN);
  ::signal(SIGQUIT, SIG_IGN);
  start.program = ::fork();
  if (start.program == 0) {
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGQUIT, SIG_DFL);
    ::close(reportFd);
    redirect(options.standardInputFrom, STDIN_FILENO, O_RDONLY);
    redirect(options.standardOutputTo, STDOUT_FILENO, O_WRONLY | O_CREAT | O_TRUNC);
    ::execve(argv[0], argv, envp);
    ::_exit(127);
  }
  ::write(reportFd, &start, sizeof start);
  EndReport end{};
  ::waitpid(start.program, &end.status, 0);
  ::tcgetattr(STDIN_FILENO, &end.after);
  end.leftoverSize = drainInput(end.leftover, sizeof end.leftover);
  ::write(reportFd, &end, sizeof end);
  ::_exit(0);
}

bool readReport(int fd, void* report, std::size_t size, std::chrono::milliseconds limit) {
  pollfd ready{fd, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) {
    return false;
  }
  return ::read(fd, report, size) == static_cast<ssize_t>(size);
}

}  // namespace

PtySession::PtySession(const PtyOptions& options) {
  std::vector<std::string> args{programPath()};
  std::vector<std::string> env = environmentWith(options.environment);
  std::vector<char*> argv = pointersTo(args);
  std::vector<char*> envp = pointersTo(env);

  int reportPipe[2];
  if (::pipe2(reportPipe, O_CLOEXEC) != 0) {
    return;
  }
  winsize size{};
  size.ws_row = 24;
  size.ws_col = 80;
  supervisorPid_ = ::forkpty(&master_, nullptr, nullptr, &size);
  if (supervisorPid_ == 0) {
    ::close(reportPipe[0]);
    supervise(reportPipe[1], options, argv.data(), envp.data());
  }
  ::close(reportPipe[1]);
  reports_ = reportPipe[0];
  if (supervisorPid_ < 0) {
    return;
  }
  ::fcntl(master_, F_SETFL, O_NONBLOCK);
  StartReport start{};
  if (readReport(reports_, &start, sizeof start, 10s)) {
    programPid_ = start.program;
    modeBefore_ = start.before;
  }
}

PtySession::~PtySession() {
  if (supervisorPid_ > 0) {
    if (programPid_ > 0) {
      ::kill(programPid_, SIGKILL);
    }
    ::kill(supervisorPid_, SIGKILL);
    ::waitpid(supervisorPid_, nullptr, 0);
  }
  ::close(master_);
  ::close(reports_);
}

void PtySession::type(std::string_view keys) { writeAll(master_, std::string(keys)); }

void PtySession::readShown(std::chrono::milliseconds wait) {
  pollfd ready{master_, POLLIN, 0};
  if (::poll(&ready, 1, static_cast<int>(wait.count())) <= 0) {
    return;
  }
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(master_, buffer, sizeof buffer);
    if (got <= 0) {
      return;
    }
    shown_.append(buffer, static_cast<std::size_t>(got));
  }
}

bool PtySession::waitForOutput(std::string_view text, std::chrono::milliseconds limit) {
  return pollUntil([&] { return shown_.find(text) != std::string::npos; }, limit,
                   [&] { readShown(10ms); });
}

termios PtySession::currentMode() const {
  termios mode{};
  ::tcgetattr(master_, &mode);  // a master reports its terminal's mode
  return mode;
}

std::optional<PtyEnding> PtySession::waitForEnd(std::chrono::milliseconds limit) {
  EndReport end{};
  const auto reported = [&] {
    readShown(0ms);  // keep the terminal's output from filling up
    return readReport(reports_, &end, sizeof end, 10ms);
  };
  if (!pollUntil(reported, limit, [] {})) {
    return std::nullopt;
  }
  readShown(0ms);
  PtyEnding ending;
  ending.exited = WIFEXITED(end.status);
  ending.exitStatus = ending.exited ? WEXITSTATUS(end.status) : -1;
  ending.signal = WIFSIGNALED(end.status) ? WTERMSIG(end.status) : 0;
  ending.modeAfter = end.after;
  ending.leftover.assign(end.leftover, static_cast<std::size_t>(end.leftoverSize));
  return ending;
}

bool sameMode(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

}  // namespace warnet_test
