// The key wait's raw mode on POSIX, and the signal handlers that put the
// terminal's mode back before a signal ends or stops the program.
#include "raw_mode_posix.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>

#include "posix_io.h"

namespace warnet::console {

namespace {

// Every signal whose default action ends the process or dumps core, but
// the uncatchable SIGKILL and the real-time signals, which follow.
constexpr std::array kEndingSignals = {
    SIGHUP,  SIGINT,  SIGQUIT,   SIGILL,  SIGTRAP, SIGABRT, SIGBUS,  SIGFPE, SIGUSR1,   SIGSEGV,
    SIGUSR2, SIGPIPE, SIGALRM,   SIGTERM, SIGXCPU, SIGXFSZ, SIGPROF, SIGSYS, SIGVTALRM,
#if defined(__linux__)
    SIGPOLL, SIGPWR,  SIGSTKFLT,
#endif
};

// The real-time signals, SIGRTMIN to SIGRTMAX. On Linux they are numbered
// from 32 to NSIG - 1, and its C libraries (glibc, musl) keep the first two
// or three for themselves, refusing a handler or a mask for them: walking
// 32 to NSIG - 1 there handles exactly SIGRTMIN to SIGRTMAX without asking
// the library where they start, a call the dynamic loader would have to
// bind at every start of the program. Elsewhere the library is asked.
#if defined(__linux__)
constexpr int kLinuxFirstRealTimeSignal = 32;
constexpr int firstRealTimeSignal() { return kLinuxFirstRealTimeSignal; }
constexpr int lastRealTimeSignal() { return NSIG - 1; }
#else
int firstRealTimeSignal() { return SIGRTMIN; }
int lastRealTimeSignal() { return SIGRTMAX; }
#endif

// Every signal whose default action stops the process, but the uncatchable
// SIGSTOP.
constexpr std::array kStopSignals = {SIGTSTP, SIGTTIN, SIGTTOU};

// What the handlers act on: written by RawMode with every handled signal
// blocked, read by the handlers, which run one at a time.
int gFd = -1;
termios gSavedMode{};
termios gRawMode{};
// Whether the saved mode is the program's to put back: it made the terminal
// raw and has not been continued in the background since.
volatile sig_atomic_t gMadeRaw = 0;

// Whether the program may change the terminal's mode without being stopped
// for it: its process group owns the terminal, or the terminal is not the
// program's controlling one (no /dev/tty, the key read on standard input),
// where no job control applies.
bool isForeground() {
  const pid_t owner = ::tcgetpgrp(gFd);
  return owner == ::getpgrp() || (owner < 0 && errno == ENOTTY);
}

// Puts raw mode in, unless another process group owns the terminal (a
// change from the background would stop the program, or with SIGTTOU
// ignored or blocked take the terminal from its shell). In the background
// the mode is no longer the program's to give back: the terminal's owner
// has put in its own, as a job-control shell does when a job stops, even
// one stopped raw by SIGSTOP. False only if the terminal refused raw mode.
// The change takes effect at once and keeps what was typed: the key wait
// decides which keys count.
bool applyRawModeInForeground() {
  if (!isForeground()) {
    gMadeRaw = 0;
    return true;
  }
  const bool applied = posix::systemCalls().tcsetattr(gFd, TCSANOW, &gRawMode) == 0;
  gMadeRaw = applied ? 1 : 0;
  return applied;
}

// Puts the saved mode back if the program had changed it. Every caller has
// SIGTTOU blocked, the handlers by their mask and ~RawMode by blocking
// every handled signal, and with it blocked a process in the background may
// change the mode without being stopped for it.
void restoreSavedMode() {
  if (gMadeRaw == 0) {
    return;
  }
  static_cast<void>(posix::systemCalls().tcsetattr(gFd, TCSANOW, &gSavedMode));
  gMadeRaw = 0;
}

extern "C" void restoreModeAndEnd(int signal) {
  const int savedErrno = errno;
  restoreSavedMode();
  // SA_RESETHAND put the default action back on entry, and the signal stays
  // blocked until the handler returns: then it ends the process.
  static_cast<void>(::raise(signal));
  errno = savedErrno;
}

extern "C" void restoreModeAndStop(int signal) {
  const int savedErrno = errno;
  restoreSavedMode();
  struct sigaction stopByDefault {};
  stopByDefault.sa_handler = SIG_DFL;
  struct sigaction own {};
  static_cast<void>(::sigaction(signal, &stopByDefault, &own));
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, signal);
  static_cast<void>(::sigprocmask(SIG_UNBLOCK, &stop, nullptr));
  static_cast<void>(::raise(signal));  // stops here until continued
  static_cast<void>(::sigprocmask(SIG_BLOCK, &stop, nullptr));
  static_cast<void>(::sigaction(signal, &own, nullptr));
  // Also SIGCONT's handler does this; but in an orphaned process group the
  // stop is discarded and no SIGCONT comes, and SIGCONT may be ignored.
  static_cast<void>(applyRawModeInForeground());
  errno = savedErrno;
}

extern "C" void reapplyRawMode(int /*signal*/) {
  const int savedErrno = errno;
  static_cast<void>(applyRawModeInForeground());
  errno = savedErrno;
}

bool isStopSignal(int signal) {
  return std::ranges::find(kStopSignals, signal) != kStopSignals.end();
}

struct sigaction actionFor(int signal, const sigset_t& handled) {
  struct sigaction action {};
  action.sa_mask = handled;  // one handler at a time
  if (isStopSignal(signal)) {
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

// Calls `act` with every signal the wait handles.
template <typename Act>
void forEachHandledSignal(Act act) {
  for (const int signal : kEndingSignals) {
    act(signal);
  }
  for (int signal = firstRealTimeSignal(); signal <= lastRealTimeSignal(); ++signal) {
    act(signal);
  }
  for (const int signal : kStopSignals) {
    act(signal);
  }
  act(SIGCONT);
}

sigset_t handledSignals() {
  sigset_t handled;
  sigemptyset(&handled);
  forEachHandledSignal([&](int signal) { sigaddset(&handled, signal); });
  return handled;
}

}  // namespace

// Only what the key wait needs is changed. The output's processing (OPOST,
// which turns a line feed into CR LF) and the character size stay as the
// terminal has them: nothing is written during the wait, and a terminal
// set for 7 bits or with parity is the operator's business.
termios rawModeOf(termios mode) {
  // BRKINT: a break is read as a NUL byte, a key, rather than sent as SIGINT.
  // ICRNL: Enter comes as the CR it sends, not turned into a line feed.
  // INPCK: no parity check, which could turn a key into other bytes.
  // ISTRIP: all eight bits of each byte, so a UTF-8 letter stays whole.
  // IXON: Ctrl+S and Ctrl+Q are keys, not a stop and a start of the output.
  mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  // ECHO: the key is not shown over the bill.
  // ICANON: a key is read as it is pressed, not once a line is done.
  // IEXTEN: Ctrl+V and Ctrl+O are keys, not line-editing commands.
  // ISIG: Ctrl+C, Ctrl+Z and Ctrl+\ are keys, not signals.
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  // VMIN 1, VTIME 0: a read waits for at least one byte, for as long as it
  // takes; poll() bounds the waits that must end.
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

RawMode::RawMode(int fd) : handled_(handledSignals()) {
  blockHandled();  // so that none arrives while the mode is changing
  gFd = fd;
  gMadeRaw = 0;
  if (::tcgetattr(fd, &gSavedMode) == 0) {
    gRawMode = rawModeOf(gSavedMode);
    installHandlers();
    installed_ = true;
    refused_ = !applyRawModeInForeground();
  }
  static_cast<void>(::sigprocmask(SIG_SETMASK, &maskBefore_, nullptr));
}

RawMode::~RawMode() {
  blockHandled();
  restoreSavedMode();
  if (installed_) {
    putBackHandlers();
  }
  static_cast<void>(::sigprocmask(SIG_SETMASK, &maskBefore_, nullptr));
}

RawMode::Hold RawMode::hold() {
  if (!installed_ || refused_) {
    return Hold::refused;
  }
  sigset_t mask;
  static_cast<void>(::sigprocmask(SIG_BLOCK, &handled_, &mask));  // gMadeRaw is the handlers' too
  Hold hold = Hold::background;
  if (isForeground()) {
    // Not raw by the program's hand: a stop gave the mode back, or it was
    // continued in the background.
    refused_ = gMadeRaw == 0 && !applyRawModeInForeground();
    hold = refused_ ? Hold::refused : Hold::raw;
  }
  static_cast<void>(::sigprocmask(SIG_SETMASK, &mask, nullptr));
  return hold;
}

void RawMode::blockHandled() {
  static_cast<void>(::sigprocmask(SIG_BLOCK, &handled_, &maskBefore_));
}

// A signal the program was started with ignored stays ignored (nohup);
// SIGPIPE and SIGXFSZ, which the program itself ignores for its writes, end
// the wait like the others unless they were ignored at its start. The
// actions found are put back by putBackHandlers().
void RawMode::installHandlers() {
  forEachHandledSignal([this](int signal) {
    ::sigaction(signal, nullptr, &before_[signal]);
    const bool ignoredAtStart =
        before_[signal].sa_handler == SIG_IGN && !posix::ignoredOnlyForWrites(signal);
    if (!ignoredAtStart) {
      const struct sigaction action = actionFor(signal, handled_);
      ::sigaction(signal, &action, nullptr);
    }
  });
}

void RawMode::putBackHandlers() {
  forEachHandledSignal([this](int signal) { ::sigaction(signal, &before_[signal], nullptr); });
}

}  // namespace warnet::console
