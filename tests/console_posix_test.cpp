// The key wait seen from inside, as a caller that goes on after it: on a
// pseudo-terminal that is the calling process's controlling terminal, the
// code it gives for the key, and what it leaves behind: no descriptor on
// /dev/tty, the terminal's mode, and the signal actions and the signal mask
// as they were. Then the raw mode's fields, and a RawMode on what is no
// terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>

#include "console.h"
#include "posix_io.h"
#include "raw_mode_posix.h"
#include "support/bounded_poll.h"
#include "support/process.h"

namespace {

using namespace std::chrono_literals;

struct AfterTheWait {
  int key = 0;
  int ttyDescriptors = -1;
  bool actionsAsBefore = false;
  bool maskAsBefore = false;
};

extern "C" void ignoreSignal(int /*signal*/) {}

struct SignalState {
  SignalState() {
    for (int signal = 1; signal < NSIG; ++signal) {
      struct sigaction action {};
      ::sigaction(signal, nullptr, &action);
      handlers[signal] = action.sa_handler;
    }
    ::sigprocmask(SIG_BLOCK, nullptr, &mask);
  }
  bool sameActions(const SignalState& other) const {
    for (int signal = 1; signal < NSIG; ++signal) {
      if (handlers[signal] != other.handlers[signal]) {
        return false;
      }
    }
    return true;
  }
  bool sameMask(const SignalState& other) const {
    for (int signal = 1; signal < NSIG; ++signal) {
      if (sigismember(&mask, signal) != sigismember(&other.mask, signal)) {
        return false;
      }
    }
    return true;
  }
  void (*handlers[NSIG])(int) = {};
  sigset_t mask{};
};

// In the forked child: the wait, then what it left, to the parent.
[[noreturn]] void waitAndReport(int reportFd) {
  const SignalState before;
  AfterTheWait after;
  after.key = warnet::console::waitForKey();
  const SignalState now;
  after.ttyDescriptors = warnet_test::openTtyDescriptors(::getpid());
  after.actionsAsBefore = now.sameActions(before);
  after.maskAsBefore = now.sameMask(before);
  ::_exit(::write(reportFd, &after, sizeof after) == sizeof after ? 0 : 1);
}

// Some signals handled, some ignored, some blocked, as a caller may have
// them. SIGHUP ignored also keeps the child going when its terminal hangs up.
void asACallerHasThem() {
  ::signal(SIGUSR1, ignoreSignal);
  ::signal(SIGHUP, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
}

bool isRaw(int master) {
  termios mode{};
  return ::tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
}

// What a child waiting for a key on a pseudo-terminal of its own reported,
// and how long after the test acted on the wait.
struct WaitOutcome {
  bool wentRaw = false;
  bool reported = false;
  AfterTheWait after;
  std::chrono::milliseconds took{};
  bool rawAfter = true;
};

// The child does `inTheChild`, then waits; once the wait has gone raw, the
// test does `atRaw` with the master (which it may close, leaving -1).
template <typename InTheChild, typename AtRaw>
WaitOutcome runWait(InTheChild inTheChild, AtRaw atRaw) {
  WaitOutcome outcome;
  int reports[2];
  if (::pipe(reports) != 0) {
    return outcome;
  }
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    ::close(reports[0]);
    warnet_test::cleanStart();
    asACallerHasThem();
    inTheChild();
    waitAndReport(reports[1]);
  }
  ::close(reports[1]);
  if (child < 0) {
    ::close(reports[0]);
    return outcome;
  }
  outcome.wentRaw =
      warnet_test::pollUntil([&] { return isRaw(master); }, 10s, warnet_test::sleeping(1ms));
  const auto acted = std::chrono::steady_clock::now();
  atRaw(master);
  pollfd ready{reports[0], POLLIN, 0};
  outcome.reported =
      ::poll(&ready, 1, 10000) > 0 &&
      ::read(reports[0], &outcome.after, sizeof outcome.after) == sizeof outcome.after;
  outcome.took = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - acted);
  outcome.rawAfter = master >= 0 && isRaw(master);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  if (master >= 0) {
    ::close(master);
  }
  ::close(reports[0]);
  return outcome;
}

constexpr auto kGuard = std::chrono::milliseconds(warnet::console::kBillGuardMilliseconds);

// Types `key` once the half second in which keys are dropped is over.
auto typesPastTheGuard(std::string key) {
  return [key](int& master) {
    std::this_thread::sleep_for(kGuard + 100ms);  // the time under test, not a synchronisation
    EXPECT_TRUE(warnet_test::writeAll(master, key));
  };
}

// In the child: SIGCONT raised once, right after the saved mode goes back,
// where its handler would make the terminal raw again if it were not held
// off until the handlers are put back.
int gRestores = 0;
int continueAfterTheRestore(int fd, int when, const termios* mode) {
  const int result = ::tcsetattr(fd, when, mode);
  if ((mode->c_lflag & ICANON) != 0 && gRestores++ == 0) {
    ::raise(SIGCONT);
  }
  return result;
}

class key_wait : public testing::Test {
 protected:
  void SetUp() override {
    const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0) {
      GTEST_SKIP() << "this machine gives no pseudo-terminal";
    }
    ::close(master);
  }
};

TEST_F(key_wait, gives_the_keys_first_byte_and_leaves_nothing_behind) {
  struct KeyCase {
    const char* what;
    void (*inTheChild)();
    std::string key;
    int code;
  };
  const KeyCase cases[] = {
      {"é", [] {}, "\xc3\xa9", 0xc3},
      {"a SIGCONT as the mode goes back",
       [] { warnet::posix::systemCalls().tcsetattr = continueAfterTheRestore; }, "x", 'x'},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const WaitOutcome outcome = runWait(c.inTheChild, typesPastTheGuard(c.key));
    ASSERT_TRUE(outcome.wentRaw) << "the key wait did not go raw";
    ASSERT_TRUE(outcome.reported) << "the key did not end the wait";
    EXPECT_EQ(outcome.after.key, c.code);
    EXPECT_FALSE(outcome.rawAfter) << "the terminal was left raw";
    EXPECT_EQ(outcome.after.ttyDescriptors, 0) << "a descriptor on /dev/tty is left open";
    EXPECT_TRUE(outcome.after.actionsAsBefore) << "the signal actions were not put back";
    EXPECT_TRUE(outcome.after.maskAsBefore) << "the signal mask was not put back";
  }
}

// No key can come any more: -1, and at once, in the half second after the
// bill in which keys are dropped or after it.
TEST_F(key_wait, gives_minus_one_at_once_when_the_terminal_hangs_up) {
  struct HangUpCase {
    const char* what;
    std::chrono::milliseconds after;
  };
  const HangUpCase cases[] = {
      {"in the half second", 0ms},
      {"past the half second", kGuard + 100ms},
  };
  for (const HangUpCase& c : cases) {
    SCOPED_TRACE(c.what);
    const std::chrono::milliseconds hangUpAfter = c.after;
    const WaitOutcome outcome = runWait(
        [] {},
        [hangUpAfter](int& master) {
          std::this_thread::sleep_for(hangUpAfter);  // the time under test, not a synchronisation
          ::close(master);
          master = -1;
        });
    ASSERT_TRUE(outcome.wentRaw) << "the key wait did not go raw";
    ASSERT_TRUE(outcome.reported) << "the wait did not end";
    EXPECT_EQ(outcome.after.key, -1);
    EXPECT_LT(outcome.took, hangUpAfter + kGuard / 2) << "the wait lingered";
  }
}

// A session of its own, standard input on no terminal: no terminal to
// read a key from.
TEST(key_wait_without_a_terminal, gives_minus_one_at_once) {
  int reports[2];
  ASSERT_EQ(::pipe(reports), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(reports[0]);
    warnet_test::cleanStart();
    ::setsid();
    const int nothing = ::open("/dev/null", O_RDWR);
    for (const int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
      ::dup2(nothing, stream);
    }
    waitAndReport(reports[1]);
  }
  ::close(reports[1]);
  AfterTheWait after;
  pollfd ready{reports[0], POLLIN, 0};
  const bool reported =
      ::poll(&ready, 1, 2000) > 0 && ::read(reports[0], &after, sizeof after) == sizeof after;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(reports[0]);
  ASSERT_TRUE(reported) << "the wait did not end";
  EXPECT_EQ(after.key, -1);
  EXPECT_TRUE(after.actionsAsBefore);
}

// Each field the raw mode changes, and that it changes nothing else: from
// a mode with every flag set and every control character at 5.
TEST(raw_mode, clears_exactly_the_flags_the_key_wait_needs_cleared) {
  termios all{};
  all.c_iflag = all.c_oflag = all.c_cflag = all.c_lflag = ~tcflag_t{0};
  for (cc_t& character : all.c_cc) {
    character = 5;
  }
  const termios raw = warnet::console::rawModeOf(all);
  struct FlagCase {
    const char* name;
    tcflag_t termios::*field;
    tcflag_t flag;
    bool kept;
  };
  const FlagCase flags[] = {
      {"BRKINT", &termios::c_iflag, BRKINT, false}, {"ICRNL", &termios::c_iflag, ICRNL, false},
      {"INPCK", &termios::c_iflag, INPCK, false},   {"ISTRIP", &termios::c_iflag, ISTRIP, false},
      {"IXON", &termios::c_iflag, IXON, false},     {"ECHO", &termios::c_lflag, ECHO, false},
      {"ICANON", &termios::c_lflag, ICANON, false}, {"IEXTEN", &termios::c_lflag, IEXTEN, false},
      {"ISIG", &termios::c_lflag, ISIG, false},     {"OPOST", &termios::c_oflag, OPOST, true},
  };
  tcflag_t cleared[4] = {};
  for (const FlagCase& f : flags) {
    SCOPED_TRACE(f.name);
    EXPECT_EQ((raw.*f.field & f.flag) != 0, f.kept);
  }
  for (const FlagCase& f : flags) {
    if (!f.kept) {
      cleared[f.field == &termios::c_iflag ? 0 : 3] |= f.flag;
    }
  }
  EXPECT_EQ(raw.c_iflag, ~cleared[0]) << "another input flag changed";
  EXPECT_EQ(raw.c_oflag, ~tcflag_t{0}) << "an output flag changed";
  EXPECT_EQ(raw.c_cflag, ~tcflag_t{0}) << "a control flag changed";
  EXPECT_EQ(raw.c_lflag, ~cleared[3]) << "another local flag changed";
  for (std::size_t i = 0; i < NCCS; ++i) {
    SCOPED_TRACE(i);
    const int expected = i == VMIN ? 1 : i == VTIME ? 0 : 5;
    EXPECT_EQ(raw.c_cc[i], expected);
  }
}

// On what is no terminal, a RawMode has nothing to hold: it is inactive and
// changes no signal action, not even SIGPIPE ignored by its caller.
TEST(raw_mode, on_what_is_no_terminal_is_inactive_and_leaves_every_signal_alone) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  const int devNull = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  ASSERT_GE(devNull, 0);
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  struct sigaction pipeBefore {};
  ::sigaction(SIGPIPE, &ignore, &pipeBefore);
  for (const int fd : {devNull, pipeEnds[0]}) {
    SCOPED_TRACE(fd == devNull ? "/dev/null" : "a pipe");
    const SignalState before;
    {
      warnet::console::RawMode raw(fd);
      EXPECT_EQ(raw.hold(), warnet::console::RawMode::Hold::refused);
      EXPECT_TRUE(SignalState().sameActions(before)) << "a signal action changed";
    }
    const SignalState after;
    EXPECT_TRUE(after.sameActions(before)) << "a signal action was not put back";
    EXPECT_TRUE(after.sameMask(before)) << "the signal mask was not put back";
  }
  ::sigaction(SIGPIPE, &pipeBefore, nullptr);
  ::close(devNull);
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
}

}  // namespace
