#include "raw_mode_posix.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>

namespace warnet::console {

namespace {

// Every signal whose default action ends the process or dumps core, but
// the uncatchable SIGKILL. The real-time signals are added at run time.
constexpr std::array kEndingSignals = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE, SIGUSR1,   SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ, SIGPROF, SIGSYS, SIGVTALRM,
#if defined(__linux__)
    SIGPOLL, SIGPWR,  SIGSTKFLT,
#endif
};

// What the handlers act on. Written before they go in, only read by them.
int gFd = -1;
termios gSavedMode{};
termios gRawMode{};
struct sigaction gStopAction {};

void setMode(const termios& mode) { static_cast<void>(::tcsetattr(gFd, TCSANOW, &mode)); }

extern "C" void restoreModeAndEnd(int signal) {
  setMode(gSavedMode);
  // SA_RESETHAND put the default action back on entry, and the signal stays
  // blocked until the handler returns: then it ends the process.
  static_cast<void>(::raise(signal));
}

extern "C" void restoreModeAndStop(int /*signal*/) {
  const int savedErrno = errno;
  setMode(gSavedMode);
  static_cast<void>(::signal(SIGTSTP, SIG_DFL));
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, SIGTSTP);
  static_cast<void>(::sigprocmask(SIG_UNBLOCK, &stop, nullptr));
  static_cast<void>(::raise(SIGTSTP));  // stops here until continued
  static_cast<void>(::sigaction(SIGTSTP, &gStopAction, nullptr));
  // Also SIGCONT's handler does this; but in an orphaned process group the
  // stop is discarded and no SIGCONT comes, and SIGCONT may be ignored.
  setMode(gRawMode);
  errno = savedErrno;
}

extern "C" void reapplyRawMode(int /*signal*/) {
  const int savedErrno = errno;
  setMode(gRawMode);
  errno = savedErrno;
}

// The signals the wait handles, and what they did before.
class SignalHandlers {
 public:
  SignalHandlers() {
    sigemptyset(&all_);
    for (const int signal : kEndingSignals) {
      sigaddset(&all_, signal);
    }
#if defined(SIGRTMIN)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) {
      sigaddset(&all_, signal);
    }
#endif
    sigaddset(&all_, SIGTSTP);
    sigaddset(&all_, SIGCONT);
  }

  // Blocks them all, so that none arrives while the mode is changing.
  void block() { ::sigprocmask(SIG_BLOCK, &all_, &maskBefore_); }
  void unblock() { ::sigprocmask(SIG_SETMASK, &maskBefore_, nullptr); }

  void install() {
    for (int signal = 1; signal < kSignalLimit; ++signal) {
      if (sigismember(&all_, signal) == 1) {
        ::sigaction(signal, nullptr, &before_[signal]);
        if (before_[signal].sa_handler != SIG_IGN) {
          const struct sigaction action = actionFor(signal);
          if (signal == SIGTSTP) {
            gStopAction = action;
          }
          ::sigaction(signal, &action, nullptr);
        }
      }
    }
  }

  void putBack() {
    for (int signal = 1; signal < kSignalLimit; ++signal) {
      if (sigismember(&all_, signal) == 1) {
        ::sigaction(signal, &before_[signal], nullptr);
      }
    }
  }

 private:
  static constexpr int kSignalLimit = NSIG;

  struct sigaction actionFor(int signal) const {
    struct sigaction action {};
    action.sa_mask = all_;  // one handler at a time
    if (signal == SIGTSTP) {
      action.sa_handler = restoreModeAndStop;
    } else if (signal == SIGCONT) {
      action.sa_handler = reapplyRawMode;
      action.sa_flags = SA_RESTART;
    } else {
      action.sa_handler = restoreModeAndEnd;
      action.sa_flags = SA_RESETHAND;
    }
    return action;
  }

  sigset_t all_{};
  sigset_t maskBefore_{};
  std::array<struct sigaction, kSignalLimit> before_{};
};

SignalHandlers gHandlers;

}  // namespace

termios rawModeOf(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

RawMode::RawMode(int fd, const termios& saved) {
  gFd = fd;
  gSavedMode = saved;
  gRawMode = rawModeOf(saved);
  gHandlers.block();
  gHandlers.install();
  active_ = ::tcsetattr(fd, TCSANOW, &gRawMode) == 0;
  gHandlers.unblock();
}

RawMode::~RawMode() {
  gHandlers.block();
  setMode(gSavedMode);
  gHandlers.putBack();
  gHandlers.unblock();
}

}  // namespace warnet::console
