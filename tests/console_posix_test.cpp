// The key wait seen from inside, as a caller that goes on after it: on a
// pseudo-terminal that is the calling process's controlling terminal, the
// code it gives for the key, and what it leaves behind: no descriptor on
// /dev/tty, and the signal actions and the signal mask as they were.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

#include "console.h"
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

// The forked child, on a terminal of its own: some signals handled, some
// blocked, as a caller may have them, then the wait.
[[noreturn]] void waitAndReport(int reportFd) {
  warnet_test::cleanStart();
  ::signal(SIGUSR1, ignoreSignal);
  ::signal(SIGHUP, SIG_IGN);
  sigset_t blocked;
  sigemptyset(&blocked);
  sigaddset(&blocked, SIGUSR2);
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
  const SignalState before;
  AfterTheWait after;
  after.key = warnet::console::waitForKey();
  const SignalState now;
  after.ttyDescriptors = warnet_test::openTtyDescriptors(::getpid());
  after.actionsAsBefore = now.sameActions(before);
  after.maskAsBefore = now.sameMask(before);
  ::write(reportFd, &after, sizeof after);
  ::_exit(0);
}

bool isRaw(int master) {
  termios mode{};
  return ::tcgetattr(master, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
}

TEST(key_wait, gives_the_keys_first_byte_and_leaves_nothing_behind) {
  int reports[2];
  ASSERT_EQ(::pipe(reports), 0);
  int master = -1;
  const pid_t child = ::forkpty(&master, nullptr, nullptr, nullptr);
  if (child == 0) {
    ::close(reports[0]);
    waitAndReport(reports[1]);
  }
  ::close(reports[1]);
  if (child < 0) {
    ::close(reports[0]);
    GTEST_SKIP() << "this machine gives no pseudo-terminal (forkpty failed)";
  }
  EXPECT_TRUE(
      warnet_test::pollUntil([&] { return isRaw(master); }, 10s, warnet_test::sleeping(5ms)))
      << "the key wait did not go raw";
  EXPECT_TRUE(warnet_test::writeAll(master, "\xc3\xa9"));  // é
  AfterTheWait after;
  pollfd ready{reports[0], POLLIN, 0};
  const bool reported =
      ::poll(&ready, 1, 10000) > 0 && ::read(reports[0], &after, sizeof after) == sizeof after;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  ::close(master);
  ::close(reports[0]);
  ASSERT_TRUE(reported) << "the key did not end the wait";
  EXPECT_EQ(after.key, 0xc3);
  EXPECT_EQ(after.ttyDescriptors, 0) << "a descriptor on /dev/tty is left open";
  EXPECT_TRUE(after.actionsAsBefore) << "the signal actions were not put back";
  EXPECT_TRUE(after.maskAsBefore) << "the signal mask was not put back";
}

}  // namespace
