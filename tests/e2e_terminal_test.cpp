// The built program on a pseudo-terminal: what the operator's terminal is
// sent, the key wait, the terminal's mode afterwards, interrupts, ending
// signals and job control.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console.h"
#include "support/bounded_poll.h"
#include "support/program_under_test.h"
#include "support/pty_session.h"
#include "support/run_text.h"
#include "support/temp_file.h"

namespace {

using namespace std::chrono_literals;
using warnet_test::BashSession;
using warnet_test::BillCase;
using warnet_test::onTerminal;
using warnet_test::PtyEnding;
using warnet_test::PtyOptions;
using warnet_test::PtySession;
using warnet_test::runText;
using warnet_test::sameMode;
using warnet_test::sleeping;
using warnet_test::underEmulator;

const std::string kClear = "\x1b[H\x1b[2J\x1b[3J";

// Keys pressed this soon after the bill are dropped; a test waits this
// long, and a little more for the program to get going, before a key.
constexpr auto kGuard = std::chrono::milliseconds(warnet::console::kBillGuardMilliseconds);
constexpr auto kPastTheGuard = kGuard + 150ms;

// The bill for the answers these tests type, 5, Tamu and 3, and the one
// when no answer can be read.
const BillCase& threeHours() { return warnet_test::billCase("one answer a line"); }
const BillCase& minimum() { return warnet_test::billCase("no answers at all"); }

// The bill as a terminal is sent it.
std::string billShown(const BillCase& run) { return onTerminal(run.bill); }

bool isRaw(const termios& mode) {
  return (mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (mode.c_iflag & IXON) == 0 &&
         mode.c_cc[VMIN] == 1;
}

// Every test here runs on a pseudo-terminal; without any, there is nothing
// to run on. Any other failure to start the program fails the test.
class terminal : public testing::Test {
 protected:
  void SetUp() override {
    if (!PtySession::machineHasTerminals()) {
      GTEST_SKIP() << "this machine gives no pseudo-terminal";
    }
  }
};

// Whether `text` came on the terminal in time.
testing::AssertionResult shows(PtySession& session, const std::string& text) {
  if (session.waitForOutput(text)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "not shown: " << testing::PrintToString(text)
                                     << "\nshown: " << testing::PrintToString(session.shown());
}

// Types `typed` at a question once its prompt is on the terminal.
testing::AssertionResult answers(PtySession& session, const char* prompt,
                                 const std::string& typed) {
  testing::AssertionResult prompted = shows(session, runText(prompt));
  if (prompted) {
    session.type(typed);
  }
  return prompted;
}

// Answers each question once its prompt is on the terminal, each with Enter.
testing::AssertionResult answered(PtySession& session, const std::string& computer,
                                  const std::string& user, const std::string& hours) {
  testing::AssertionResult result = answers(session, "computer_prompt", computer + "\r");
  if (result) {
    result = answers(session, "user_prompt", user + "\r");
  }
  if (result) {
    result = answers(session, "hours_prompt", hours + "\r");
  }
  return result;
}

// Whether the terminal went raw for the key wait.
testing::AssertionResult goesRaw(PtySession& session) {
  if (session.waitForMode(isRaw)) {
    return testing::AssertionSuccess();
  }
  return testing::AssertionFailure() << "the key wait did not go raw";
}

// A started run, answered 5, Tamu, 3, up to the key wait in raw mode,
// the bill just shown.
testing::AssertionResult showsTheBill(PtySession& session) {
  testing::AssertionResult result = session.started();
  if (result) {
    result = answered(session, "5", "Tamu", "3");
  }
  if (result) {
    result = shows(session, billShown(threeHours()));
  }
  return result ? goesRaw(session) : result;
}

// The wait goes on past the half second in which keys are dropped.
testing::AssertionResult waitsPastTheGuard(PtySession& session) {
  if (session.waitForEnd(kPastTheGuard).has_value()) {
    return testing::AssertionFailure() << "ended without a key";
  }
  return testing::AssertionSuccess();
}

// The same, and on past the half second: a key typed now counts.
testing::AssertionResult reachesTheWait(PtySession& session) {
  testing::AssertionResult result = showsTheBill(session);
  return result ? waitsPastTheGuard(session) : result;
}

// The run ends with status 0, the terminal's mode as it was, no input left.
testing::AssertionResult endsNormally(PtySession& session,
                                      std::optional<termios> modeAfter = std::nullopt) {
  const std::optional<PtyEnding> ending = session.waitForEnd();
  if (!ending.has_value()) {
    return testing::AssertionFailure() << "the program did not end";
  }
  testing::AssertionResult normal = warnet_test::endedNormally(*ending);
  if (!normal) {
    return normal;
  }
  if (!sameMode(ending->modeAfter, modeAfter.value_or(session.modeBefore()))) {
    return testing::AssertionFailure() << "the terminal's mode was not restored";
  }
  if (!ending->leftover.empty()) {
    return testing::AssertionFailure()
           << "input was left for the shell: " << testing::PrintToString(ending->leftover);
  }
  return testing::AssertionSuccess();
}

// The wait is raw and goes on without a key, past the half second.
testing::AssertionResult waitsForAKey(PtySession& session) {
  testing::AssertionResult raw = goesRaw(session);
  return raw ? waitsPastTheGuard(session) : raw;
}

// The wait is raw and goes on without a key; then `key` ends the run.
testing::AssertionResult keyEndsTheWait(PtySession& session, const std::string& key) {
  testing::AssertionResult waiting = waitsForAKey(session);
  if (!waiting) {
    return waiting;
  }
  session.type(key);
  return endsNormally(session);
}

// Whether the program ended by `signal`, the terminal in `mode`.
testing::AssertionResult endsBy(PtySession& session, int signal, const termios& mode,
                                std::chrono::milliseconds limit = 10s) {
  const std::optional<PtyEnding> ending = session.waitForEnd(limit);
  if (!ending.has_value()) {
    return testing::AssertionFailure() << "not ended by " << strsignal(signal);
  }
  if (ending->signal != signal) {
    return testing::AssertionFailure()
           << "ended by signal " << ending->signal << ", not " << strsignal(signal);
  }
  if (!sameMode(ending->modeAfter, mode)) {
    return testing::AssertionFailure() << "the terminal was left in another mode";
  }
  return testing::AssertionSuccess();
}

TEST_F(terminal, shows_each_prompt_before_its_answer_then_the_bill_on_a_cleared_screen) {
  PtySession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(answered(session, "5", "Tamu 7", "3"));
  ASSERT_TRUE(shows(session, billShown(threeHours())));
  ASSERT_TRUE(goesRaw(session));
  // Everything the terminal was sent, the echo of the typed answers included.
  EXPECT_EQ(session.shown(),
            warnet_test::typedAtTerminal("5", "Tamu 7", "3") + kClear + billShown(threeHours()));
  EXPECT_TRUE(keyEndsTheWait(session, "x"));
}

TEST_F(terminal, any_key_ends_the_wait_whole) {
  const std::pair<const char*, std::string> keys[] = {
      {"letter", "x"},
      {"Enter", "\r"},
      {"Up", "\x1b[A"},
      {"F1", "\x1bOP"},
      {"F5", "\x1b[15~"},
      {"Escape", "\x1b"},
      {"Ctrl+C", "\x03"},
      {"Ctrl+Z", "\x1a"},
      {"Ctrl+\\", "\x1c"},
      {"Ctrl+S", "\x13"},
      {"accented letter", "\xc3\xa9"},
  };
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    PtySession session;
    ASSERT_TRUE(reachesTheWait(session));
    session.type(key);
    EXPECT_TRUE(endsNormally(session));
    session.collectShown(100ms);  // an echo would be on its way by now
    EXPECT_TRUE(session.shown().ends_with(billShown(threeHours()))) << "the key was echoed";
  }
}

// Keys typed before the wait began are read and dropped as it begins, in
// its first half second, so the bill stays until it has been seen: the run
// waits on for a key pressed while it is shown.
TEST_F(terminal, keys_typed_ahead_of_the_wait_do_not_end_it) {
  const std::pair<const char*, std::string> cases[] = {
      {"3, Enter, Enter", "3\r\r"},
      {"a key after the hours, not yet a line", "3\rqz"},
  };
  for (const auto& [what, atTheHours] : cases) {
    SCOPED_TRACE(what);
    PtySession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(answers(session, "computer_prompt", "5\rTamu\r"));
    ASSERT_TRUE(answers(session, "hours_prompt", atTheHours));
    ASSERT_TRUE(shows(session, kClear + billShown(threeHours())));
    ASSERT_FALSE(session.waitForEnd(1s).has_value()) << "a key typed ahead ended the wait";
    EXPECT_TRUE(keyEndsTheWait(session, "k"));
  }
}

// Keys typed just after the hours, whenever the terminal takes them in:
// with the hours' Enter, as the screen is cleared (the program is stopped
// there while they are typed), or once the bill is shown. The wait's mode,
// without echo, begins before the clear, so from the clear on the screen
// shows the bill and nothing else; whether they end the wait is the half second's
// business (above).
TEST_F(terminal, keys_typed_around_the_clear_never_show_on_the_bill) {
  enum class Moment : std::uint8_t { withTheHours, atTheClear, atTheBill };
  const std::pair<const char*, Moment> cases[] = {
      {"with the hours' Enter", Moment::withTheHours},
      {"as the screen is cleared", Moment::atTheClear},
      {"once the bill is shown", Moment::atTheBill},
  };
  const std::string keys = "qz\r";
  for (const auto& [what, moment] : cases) {
    SCOPED_TRACE(what);
    PtySession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(answers(session, "computer_prompt", "5\rTamu\r"));
    ASSERT_TRUE(
        answers(session, "hours_prompt", moment == Moment::withTheHours ? "3\r" + keys : "3\r"));
    if (moment == Moment::atTheClear) {
      ASSERT_TRUE(shows(session, kClear));
      ::kill(session.programPid(), SIGSTOP);
      ASSERT_TRUE(session.waitForStop().has_value());
      session.type(keys);
      ::kill(session.programPid(), SIGCONT);
    }
    ASSERT_TRUE(shows(session, billShown(threeHours())));
    if (moment == Moment::atTheBill) {
      session.type(keys);
    }
    if (!session.waitForEnd(kPastTheGuard).has_value()) {
      session.type("k");
    }
    const std::optional<PtyEnding> ending = session.waitForEnd();
    ASSERT_TRUE(ending.has_value()) << "the program did not end";
    EXPECT_TRUE(warnet_test::endedNormally(*ending));
    session.collectShown(100ms);  // an echo would be on its way by now
    const std::size_t clear = session.shown().find(kClear);
    ASSERT_NE(clear, std::string::npos);
    EXPECT_EQ(session.shown().substr(clear), kClear + billShown(threeHours()));
  }
}

// A second Enter tapped just after the hours', as a quick operator does,
// comes once the bill is shown and the wait has begun: it falls in the
// half second in which keys are dropped, and the bill stays.
TEST_F(terminal, a_second_enter_tapped_after_the_hours_does_not_end_the_wait) {
  for (const auto tap : {60ms, 150ms, 300ms}) {
    SCOPED_TRACE(std::to_string(tap.count()) + " ms after the hours");
    PtySession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(answered(session, "5", "Tamu", "3"));
    std::this_thread::sleep_for(tap);  // the operator's finger, not a synchronisation
    session.type("\r");
    ASSERT_TRUE(shows(session, kClear + billShown(threeHours())));
    ASSERT_FALSE(session.waitForEnd(1s).has_value()) << "the second Enter ended the wait";
    EXPECT_TRUE(keyEndsTheWait(session, "k"));
  }
}

// Past the half second, the first key ends the wait as soon as it is typed.
TEST_F(terminal, a_key_typed_after_the_half_second_ends_the_wait_at_once) {
  PtySession session;
  ASSERT_TRUE(showsTheBill(session));
  const auto shown = std::chrono::steady_clock::now();
  ASSERT_FALSE(session.waitForEnd(700ms).has_value()) << "ended without a key";
  std::this_thread::sleep_until(shown + 700ms);
  const auto typed = std::chrono::steady_clock::now();
  session.type("k");
  EXPECT_TRUE(endsNormally(session));
  EXPECT_LT(std::chrono::steady_clock::now() - typed, 150ms) << "the key did not end it at once";
}

// One key ends the wait, at once, and whatever was typed after it is left
// for the shell, as it came.
TEST_F(terminal, one_key_ends_the_wait_and_the_rest_is_left_for_the_shell) {
  struct OneKeyCase {
    const char* what;
    std::string typed;  // in one write
    std::string left;
  };
  const OneKeyCase cases[] = {
      {"x, y", "xy", "y"},
      {"Up, twice", "\x1b[A\x1b[A", "\x1b[A"},
      {"a hundred q", std::string(100, 'q'), std::string(99, 'q')},
      {"é, x", "\xc3\xa9x", "x"},
  };
  for (const OneKeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session;
    ASSERT_TRUE(reachesTheWait(session));
    const auto typed = std::chrono::steady_clock::now();
    session.type(c.typed);
    const std::optional<PtyEnding> ending = session.waitForEnd();
    ASSERT_TRUE(ending.has_value()) << "the program did not end";
    // Well before the wait for the rest of a key would give up.
    EXPECT_LT(std::chrono::steady_clock::now() - typed, 75ms) << "the wait read on";
    EXPECT_TRUE(warnet_test::endedNormally(*ending));
    EXPECT_TRUE(sameMode(ending->modeAfter, session.modeBefore()));
    EXPECT_EQ(ending->leftover, c.left);
  }
}

// Ctrl+D ends the input for the read it is typed at; after text it hands
// that text over as it stands, and ends its line for the name and for the
// rest kept for the hours. Enter alone at a number's question is an empty
// line, passed over: the question goes on waiting.
TEST_F(terminal, enter_and_ctrl_d_typed_at_a_question_still_lead_to_the_bill_and_the_wait) {
  struct EndOfInputCase {
    const char* what;
    std::string atComputer;
    std::string atUser;
    std::string atHours;  // empty: the hours are not waited for
    std::string hoursEcho;
    const BillCase& bill;
  };
  const EndOfInputCase cases[] = {
      {"Ctrl+D alone at the computer number", "\x04", "Tamu\r", "", "", minimum()},
      {"Ctrl+D alone at the name", "5\r", "\x04", "3\r", "3\r\n", threeHours()},
      // The hours come from the rest of that line, and only from it.
      {"5 3, then Ctrl+D", "5 3\x04", "Tamu\r", "", "", threeHours()},
      {"5, a blank, then Ctrl+D", "5 \x04", "Tamu\r", "3\r", "3\r\n", threeHours()},
      // One read gives the mark, the next the end of the input.
      {"a byte order mark, Ctrl+D, then Ctrl+D alone", "\xEF\xBB\xBF\x04\x04", "Tamu\r", "", "",
       minimum()},
      // The 5 without a line end, then the end: the name still waits for its line.
      {"a number, then Ctrl+D twice", "5\x04\x04", "Tamu\r", "3\r", "3\r\n", threeHours()},
      {"Enter alone at the computer number, then 5", "\r5\r", "Tamu\r", "3\r", "3\r\n",
       threeHours()},
      {"Enter alone at the hours, then 3", "5\r", "Tamu\r", "\r3\r", "\r\n3\r\n", threeHours()},
      {"7, Ctrl+D, 5 Enter at the hours", "5\r", "Tamu\r",
       "7\x04"
       "5\r",
       "75\r\n", warnet_test::billCase("seventy-five hours")},
  };
  for (const EndOfInputCase& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session;
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(answers(session, "computer_prompt", c.atComputer));
    ASSERT_TRUE(answers(session, "user_prompt", c.atUser));
    if (!c.atHours.empty()) {
      ASSERT_TRUE(answers(session, "hours_prompt", c.atHours));
    }
    ASSERT_TRUE(shows(session, runText("hours_prompt") + c.hoursEcho + kClear + billShown(c.bill)));
    EXPECT_TRUE(keyEndsTheWait(session, "k"));
  }
}

TEST_F(terminal, ctrl_c_at_a_question_ends_the_program_without_a_bill) {
  PtySession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(answered(session, "5", "Tamu", ""));
  session.type("\x03");
  EXPECT_TRUE(endsBy(session, SIGINT, session.modeBefore()));
  EXPECT_EQ(session.shown().find(runText("first_hour_label")), std::string::npos);
  EXPECT_EQ(session.shown().find(kClear), std::string::npos);
}

// At once, even in the half second after the bill in which keys are
// dropped. SIGPIPE and SIGXFSZ too, though the program ignores them for its
// own writes.
TEST_F(terminal, an_ending_signal_during_the_wait_restores_the_mode_then_ends_by_it) {
  const int signals[] = {
    SIGINT,
    SIGTERM,
    SIGHUP,
    SIGQUIT,
    SIGUSR1,
    SIGUSR2,
    SIGALRM,
    SIGABRT,
    SIGSEGV,
    SIGBUS,
    SIGFPE,
    SIGILL,
    SIGTRAP,
    SIGSYS,
    SIGPROF,
    SIGPIPE,
    SIGXFSZ,
    SIGVTALRM,
    SIGXCPU,
    SIGRTMIN,
    SIGRTMIN + 2,
    SIGRTMAX,
#if defined(__linux__)
    SIGPOLL,
    SIGPWR,
    SIGSTKFLT,
#endif
  };
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    PtySession session;
    ASSERT_TRUE(showsTheBill(session));
    // qemu-user keeps the last two real-time signals for itself and
    // refuses to send them (EINVAL), here and to the program alike: under
    // it alone, SIGRTMAX's row is left out, saying so.
    if (::kill(session.programPid(), signal) != 0 && errno == EINVAL && underEmulator()) {
      std::cout << "left out: " << strsignal(signal) << ", which the emulator cannot send\n";
      continue;
    }
    EXPECT_TRUE(endsBy(session, signal, session.modeBefore(), kGuard / 2));
  }
}

// SIGKILL, and the signals below SIGRTMIN that the C library keeps for
// itself (32 and 33 with glibc), which it lets no program catch: the
// program ends by them, the terminal left raw.
TEST_F(terminal, a_signal_no_program_can_catch_ends_the_wait_with_the_terminal_raw) {
  std::vector<int> signals = {SIGKILL};
#if defined(__linux__)
  for (int signal = 32; signal < SIGRTMIN; ++signal) {
    signals.push_back(signal);
  }
#endif
  for (const int signal : signals) {
    SCOPED_TRACE(signal);
    PtySession session;
    ASSERT_TRUE(showsTheBill(session));
    const termios raw = session.currentMode();
    ::kill(session.programPid(), signal);
    EXPECT_TRUE(endsBy(session, signal, raw));
  }
}

// A signal the program was started ignoring (nohup) or with blocked stays
// so during the wait: sent then, it ends nothing, and a key still ends the
// run normally.
TEST_F(terminal, a_signal_ignored_or_blocked_at_start_stays_so_during_the_wait) {
  struct StartedWithCase {
    const char* what;
    std::vector<int> ignored;
    std::vector<int> blocked;
    std::vector<int> sent;
  };
  const StartedWithCase cases[] = {
      {"ignored",
       {SIGHUP, SIGTERM, SIGQUIT, SIGPIPE, SIGXFSZ},
       {},
       {SIGHUP, SIGTERM, SIGQUIT, SIGPIPE, SIGXFSZ}},
      // Stays pending, or ends the run once unblocked.
      {"blocked", {}, {SIGUSR1}, {SIGUSR1}},
  };
  for (const StartedWithCase& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.ignoredSignals = c.ignored;
    options.blockedSignals = c.blocked;
    PtySession session(options);
    ASSERT_TRUE(reachesTheWait(session));
    for (const int signal : c.sent) {
      ::kill(session.programPid(), signal);
    }
    EXPECT_TRUE(keyEndsTheWait(session, "q"));
  }
}

// Stops the waiting program by `signal` and, unless it is the uncatchable
// SIGSTOP, gives whether the terminal was given back while it was stopped.
testing::AssertionResult stopsGivingTheTerminalBack(PtySession& session, int signal = SIGTSTP) {
  ::kill(session.programPid(), signal);
  const std::optional<termios> modeWhileStopped = session.waitForStop();
  if (!modeWhileStopped.has_value()) {
    return testing::AssertionFailure() << "the program did not stop";
  }
  if (signal != SIGSTOP && !sameMode(*modeWhileStopped, session.modeBefore())) {
    return testing::AssertionFailure() << "the terminal was left raw while stopped";
  }
  return testing::AssertionSuccess();
}

// While a job is stopped its shell puts the terminal back in its own mode;
// on `fg` the program must make it raw again and wait on.
TEST_F(terminal, a_stopped_wait_gives_the_terminal_back_and_goes_on_when_continued) {
  struct StopCase {
    const char* what;
    int signal;
    bool modeGivenBack;  // SIGSTOP cannot be caught, so the mode stays raw
    std::string typedWhileStopped;
    std::vector<int> ignoredSignals;
  };
  const StopCase cases[] = {
      {"SIGTSTP", SIGTSTP, true, "", {}},
      {"SIGTSTP, a key typed while stopped", SIGTSTP, true, "q", {}},
      {"SIGTTIN", SIGTTIN, true, "", {}},
      {"SIGTTOU", SIGTTOU, true, "", {}},
      {"SIGSTOP", SIGSTOP, false, "", {}},
      // No SIGCONT handler: the stop handler itself goes raw again.
      {"SIGTSTP, started with SIGCONT ignored", SIGTSTP, true, "", {SIGCONT}},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.ignoredSignals = c.ignoredSignals;
    PtySession session(options);
    ASSERT_TRUE(reachesTheWait(session));
    ::kill(session.programPid(), c.signal);
    const std::optional<termios> modeWhileStopped = session.waitForStop();
    ASSERT_TRUE(modeWhileStopped.has_value()) << "the program did not stop";
    EXPECT_EQ(sameMode(*modeWhileStopped, session.modeBefore()), c.modeGivenBack);
    session.setMode(session.modeBefore());  // what the shell does
    session.type(c.typedWhileStopped);
    ::kill(session.programPid(), SIGCONT);
    if (c.typedWhileStopped.empty()) {
      EXPECT_TRUE(keyEndsTheWait(session, "q"));
    } else {
      EXPECT_TRUE(endsNormally(session));
    }
  }
}

TEST_F(terminal, three_stops_in_one_wait_each_give_the_terminal_back) {
  PtyOptions options;
  options.shellTakesTerminalOnStop = true;
  PtySession session(options);
  ASSERT_TRUE(reachesTheWait(session));
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(stopsGivingTheTerminalBack(session));
    session.continueInForeground();
    ASSERT_TRUE(goesRaw(session)) << "not raw again after fg";
  }
  EXPECT_TRUE(keyEndsTheWait(session, "q"));
}

// A line typed at the shell's prompt while the wait is in the background:
// the program reads none of it and is not stopped for it; then the shell
// reads it, and it is gone from the terminal.
testing::AssertionResult lineGoesToTheShell(PtySession& session) {
  const std::string line = "ls\r";
  session.type(line);
  // Long enough for the wait to have looked at the terminal several times.
  if (session.waitForStop(300ms).has_value()) {
    return testing::AssertionFailure() << "a line typed at the shell stopped it";
  }
  const int terminal = ::open(session.terminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (terminal < 0) {
    return testing::AssertionFailure() << "the terminal could not be opened";
  }
  int waiting = -1;
  ::ioctl(terminal, FIONREAD, &waiting);
  ::tcflush(terminal, TCIFLUSH);
  ::close(terminal);
  if (waiting != static_cast<int>(line.size())) {
    return testing::AssertionFailure() << waiting << " bytes of the line were left for the shell";
  }
  return testing::AssertionSuccess();
}

// A stop that falls in the half second after the bill, as a job-control
// shell handles it. The half second runs on the clock, stopped or not: a
// key typed while stopped counts if the job is continued after it, and is
// dropped like any other if it is continued within it.
TEST_F(terminal, a_stop_in_the_half_second_after_the_bill_drops_no_key_typed_after_it) {
  struct StopInTheHalfSecondCase {
    const char* what;
    int signal;
    // From the moment the test sees the bill and the raw mode.
    std::chrono::milliseconds stoppedAt;
    // A key typed while stopped, or in the background a line typed at the
    // shell, which the job leaves to it; 0: nothing.
    std::chrono::milliseconds typedAt;
    bool background;  // `bg` first, then `fg` at continuedAt and a key
    std::chrono::milliseconds continuedAt;
    bool keyCounts;
  };
  const StopInTheHalfSecondCase cases[] = {
      {"SIGTSTP at 0.05 s, a key at 0.85 s", SIGTSTP, 50ms, 850ms, false, 1100ms, true},
      {"SIGTSTP at 0.3 s, a key at 0.85 s", SIGTSTP, 300ms, 850ms, false, 1100ms, true},
      {"SIGSTOP at 0.05 s, a key at 0.85 s", SIGSTOP, 50ms, 850ms, false, 1100ms, true},
      {"SIGSTOP at 0.3 s, a key at 0.85 s", SIGSTOP, 300ms, 850ms, false, 1100ms, true},
      {"SIGTSTP at 0.05 s, bg, fg at 1.2 s", SIGTSTP, 50ms, 0ms, true, 1200ms, true},
      {"SIGTSTP at 0.05 s, bg, a line for the shell at 0.15 s, fg at 1.2 s", SIGTSTP, 50ms, 150ms,
       true, 1200ms, true},
      {"stopped and continued within it, a key between", SIGTSTP, 20ms, 80ms, false, 150ms, false},
  };
  for (const StopInTheHalfSecondCase& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.shellTakesTerminalOnStop = true;
    PtySession session(options);
    ASSERT_TRUE(showsTheBill(session));
    const auto shown = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(shown + c.stoppedAt);  // the times under test
    ::kill(session.programPid(), c.signal);
    ASSERT_TRUE(session.waitForStop().has_value()) << "the program did not stop";
    if (c.background) {
      session.continueInBackground();
    }
    if (c.typedAt > 0ms) {
      std::this_thread::sleep_until(shown + c.typedAt);
      if (c.background) {
        ASSERT_TRUE(lineGoesToTheShell(session));
      } else {
        session.type("z");
      }
    }
    std::this_thread::sleep_until(shown + c.continuedAt);
    session.continueInForeground();
    if (c.background) {
      EXPECT_TRUE(keyEndsTheWait(session, "k"));
    } else if (c.keyCounts) {
      EXPECT_TRUE(endsNormally(session));
    } else {
      ASSERT_TRUE(waitsForAKey(session)) << "a key typed in the half second ended the wait";
      session.type("k");
      EXPECT_TRUE(endsNormally(session));
    }
  }
}

// The mode after `stty -echo` at the shell's prompt.
termios withoutEcho(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  return mode;
}

// `bg` in the key wait: the shell keeps the terminal and its own mode, the
// job waits on without being stopped for it, and is ended by `kill` at once
// or goes raw again with `fg`.
TEST_F(terminal, a_wait_continued_in_the_background_leaves_the_terminal_to_the_shell) {
  struct BackgroundCase {
    const char* what;
    int stopSignal;
    std::vector<int> ignoredSignals;
    int endingSignal;  // sent in the background; 0: `fg`, then a key
  };
  const BackgroundCase cases[] = {
      {"kill", SIGTSTP, {}, SIGTERM},
      {"kill -HUP", SIGTSTP, {}, SIGHUP},
      {"fg, then a key", SIGTSTP, {}, 0},
      // Nothing would stop a change of mode from the background.
      {"started with SIGTTOU ignored, kill", SIGTSTP, {SIGTTOU}, SIGTERM},
      {"started with SIGTTOU ignored, fg, then a key", SIGTSTP, {SIGTTOU}, 0},
      // Stopped raw, and given the shell's mode while stopped.
      {"stopped by SIGSTOP, kill", SIGSTOP, {}, SIGTERM},
      {"stopped by SIGSTOP, fg, then a key", SIGSTOP, {}, 0},
  };
  for (const BackgroundCase& c : cases) {
    SCOPED_TRACE(c.what);
    PtyOptions options;
    options.ignoredSignals = c.ignoredSignals;
    options.shellTakesTerminalOnStop = true;
    PtySession session(options);
    ASSERT_TRUE(reachesTheWait(session));
    ASSERT_TRUE(stopsGivingTheTerminalBack(session, c.stopSignal));
    session.continueInBackground();
    EXPECT_FALSE(session.waitForStop(300ms).has_value()) << "stopped again in the background";
    EXPECT_TRUE(sameMode(session.currentMode(), session.modeBefore()))
        << "the shell's mode was changed from the background";
    if (c.endingSignal == 0) {
      session.continueInForeground();
      EXPECT_TRUE(keyEndsTheWait(session, "q"));
      continue;
    }
    // The terminal's mode is the shell's now: a job in the background has no
    // business with it.
    const termios shellMode = withoutEcho(session.modeBefore());
    session.setMode(shellMode);
    ::kill(session.programPid(), c.endingSignal);
    EXPECT_TRUE(endsBy(session, c.endingSignal, shellMode, 2s));
  }
}

// Another process group takes the terminal while the wait runs on, raw:
// the saved mode still goes back, from the background, without a stop.
TEST_F(terminal, an_ending_signal_in_the_background_puts_the_mode_back_without_a_stop) {
  PtySession session;
  ASSERT_TRUE(reachesTheWait(session));
  session.takeTerminal();
  ASSERT_TRUE(warnet_test::pollUntil(
      [&] { return session.foregroundGroup() != session.programPid(); }, 10s, sleeping(5ms)));
  ASSERT_TRUE(isRaw(session.currentMode()));
  ::kill(session.programPid(), SIGTERM);
  EXPECT_TRUE(endsBy(session, SIGTERM, session.modeBefore(), 2s));
}

// `biaya-warnet < answers &`: the wait begins in the background and waits,
// leaving the terminal and what is typed on it to the shell; after `fg`, a
// key ends it.
TEST_F(terminal, a_wait_begun_in_the_background_waits_until_brought_to_the_foreground) {
  const warnet_test::TempFile answersFile;
  ASSERT_TRUE(warnet_test::writeAll(answersFile.fd(), "5\nTamu\n3\n"));
  PtyOptions options;
  options.startInBackground = true;
  options.shellTakesTerminalOnStop = true;
  options.standardInputFrom = answersFile.path();
  PtySession session(options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(shows(session, kClear + billShown(threeHours())));
  EXPECT_FALSE(session.waitForEnd(1500ms).has_value()) << "ended in the background";
  EXPECT_FALSE(session.waitForStop(0ms).has_value()) << "stopped without a key";
  EXPECT_TRUE(sameMode(session.currentMode(), session.modeBefore()));
  ASSERT_TRUE(lineGoesToTheShell(session));
  session.continueInForeground();
  EXPECT_TRUE(keyEndsTheWait(session, "q"));
}

// The state /proc gives process `pid`: 'S' asleep, 'T' stopped; 0 unknown.
char processState(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(stat, line);
  const std::size_t nameEnd = line.rfind(')');
  return nameEnd != std::string::npos && nameEnd + 2 < line.size() ? line[nameEnd + 2] : '\0';
}

// The process id bash gives for its first job started with &: "[1] 1234".
pid_t firstJobPid(const std::string& shown) {
  const std::size_t at = shown.find("[1] ");
  return at == std::string::npos ? -1 : static_cast<pid_t>(std::atol(shown.c_str() + at + 4));
}

// Lets the shell's `read < fifo` go on: opened once the shell has it open.
testing::AssertionResult release(const std::string& fifo) {
  int writer = -1;
  if (!warnet_test::pollUntil(
          [&] { return (writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
          10s, sleeping(5ms))) {
    return testing::AssertionFailure() << "the shell never opened " << fifo;
  }
  const bool written = warnet_test::writeAll(writer, "\n");
  ::close(writer);
  return written ? testing::AssertionSuccess() : testing::AssertionFailure() << "not written";
}

// bash's `fg` of a job that is running, in the background since it was
// started with & or continued with `bg`, gives it the terminal and sends it
// no SIGCONT: the wait has to find by itself that it is in the foreground,
// then take the terminal raw and its key. The `fg` comes on the line already
// typed, once the test lets a `read` from a named pipe go on, so that no key
// typed on the terminal wakes the wait in the background first.
TEST_F(terminal, a_real_bash_fg_of_the_running_wait_gives_it_the_terminal) {
  if (!BashSession::machineHasBash()) {
    GTEST_SKIP() << "this machine has no /bin/bash";
  }
  const std::pair<const char*, bool> cases[] = {
      {"started with &", true},
      {"stopped in the wait, then bg", false},
  };
  for (const auto& [what, startedInBackground] : cases) {
    SCOPED_TRACE(what);
    const warnet_test::TempFile answersFile;
    ASSERT_TRUE(warnet_test::writeAll(answersFile.fd(), "5\nTamu\n3\n"));
    const std::string fifo =
        warnet_test::temporaryFolder() + "/biaya-warnet-fg-" + std::to_string(::getpid());
    ::unlink(fifo.c_str());  // left by a run that failed
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string program;
    for (const std::string& word : warnet_test::programCommand()) {
      program += "'" + word + "' ";
    }
    program += "< '" + answersFile.path() + "'";
    const std::string thenFg = "read -r REPLY < '" + fifo + "'; fg";
    BashSession bash;
    ASSERT_TRUE(bash.started());
    pid_t job = -1;
    std::chrono::steady_clock::time_point billSeen;
    if (startedInBackground) {
      ASSERT_TRUE(bash.runAtPrompt(1, program + " & " + thenFg));
      ASSERT_TRUE(bash.waitForOutput(kClear + billShown(threeHours())));
      billSeen = std::chrono::steady_clock::now();
      job = firstJobPid(bash.shown());
    } else {
      ASSERT_TRUE(bash.runAtPrompt(1, program));
      ASSERT_TRUE(bash.waitForOutput(kClear + billShown(threeHours())));
      billSeen = std::chrono::steady_clock::now();
      ASSERT_TRUE(bash.waitForMode(isRaw)) << "the wait did not go raw";
      job = bash.foregroundGroup();
      ::kill(job, SIGTSTP);
      ASSERT_TRUE(bash.waitForOutput("Stopped")) << "bash did not see it stop";
      ASSERT_TRUE(bash.runAtPrompt(2, "bg; " + thenFg));
    }
    ASSERT_GT(job, 0);
    // Asleep in the background, the wait continued there.
    ASSERT_TRUE(
        warnet_test::pollUntil([&] { return processState(job) == 'S'; }, 10s, sleeping(5ms)));
    EXPECT_FALSE(isRaw(bash.currentMode())) << "made raw from the background";
    ASSERT_TRUE(release(fifo));
    const auto released = std::chrono::steady_clock::now();
    ::unlink(fifo.c_str());
    ASSERT_TRUE(bash.waitForMode(isRaw)) << "fg did not give the wait the terminal";
    // It looks twenty times a second; the bound leaves room for a busy machine.
    EXPECT_LT(std::chrono::steady_clock::now() - released, 1s) << "taken late";
    // Past the half second after the bill in which keys are dropped.
    std::this_thread::sleep_until(billSeen + kPastTheGuard);
    bash.type("k");
    ASSERT_TRUE(bash.runAtPrompt(startedInBackground ? 2 : 3, "echo \"status $?\""));
    EXPECT_TRUE(bash.waitForOutput("status 0")) << testing::PrintToString(bash.shown());
  }
}

TEST_F(terminal, started_in_the_background_it_stops_and_works_normally_after_fg) {
  PtyOptions options;
  options.startInBackground = true;
  PtySession session(options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(session.waitForStop().has_value()) << "read the terminal from the background";
  ASSERT_TRUE(answered(session, "5", "Tamu", "3"));
  ASSERT_TRUE(shows(session, billShown(threeHours())));
  EXPECT_TRUE(keyEndsTheWait(session, "q"));
}

TEST_F(terminal, a_key_whose_bytes_arrive_apart_is_still_taken_whole) {
  PtySession session;
  ASSERT_TRUE(reachesTheWait(session));
  for (const char byte : std::string("\x1b[")) {  // Up, over a slow link
    session.type(std::string(1, byte));
    std::this_thread::sleep_for(30ms);
    ASSERT_FALSE(session.waitForEnd(0ms).has_value()) << "ended on part of the key";
  }
  session.type("A");
  EXPECT_TRUE(endsNormally(session));
}

TEST_F(terminal, a_key_that_may_go_on_ends_the_wait_after_a_moment) {
  struct LoneKeyCase {
    const char* what;
    std::string key;
    bool stoppedFirst;  // the wait's poll was interrupted before
  };
  const LoneKeyCase cases[] = {
      {"Escape", "\x1b", false},
      {"Alt+[", "\x1b[", false},
      {"Escape after a stop and continue", "\x1b", true},
  };
  for (const LoneKeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session;
    ASSERT_TRUE(reachesTheWait(session));
    if (c.stoppedFirst) {
      ::kill(session.programPid(), SIGTSTP);
      ASSERT_TRUE(session.waitForStop().has_value());
      ::kill(session.programPid(), SIGCONT);
      ASSERT_TRUE(goesRaw(session));
    }
    const auto typed = std::chrono::steady_clock::now();
    session.type(c.key);
    EXPECT_TRUE(endsNormally(session));
    EXPECT_LT(std::chrono::steady_clock::now() - typed, 1s) << "the key wait lingered";
  }
}

TEST_F(terminal, a_dumb_terminal_is_sent_no_escape_sequence) {
  PtyOptions options;
  options.environment = {"TERM=dumb"};
  PtySession session(options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(answered(session, "5", "Tamu", "3"));
  ASSERT_TRUE(shows(session, "3\r\n" + billShown(threeHours())));
  EXPECT_TRUE(keyEndsTheWait(session, "x"));
  EXPECT_EQ(session.shown().find('\x1b'), std::string::npos);
}

// `biaya-warnet <&-`: /dev/tty, opened for the key as the screen is about
// to be cleared, is descriptor 0, and opened again for the screen is the
// terminal for both.
TEST_F(terminal, waits_for_its_key_when_started_with_standard_input_closed) {
  const warnet_test::TempFile bill;
  const std::pair<const char*, bool> cases[] = {
      {"the bill and standard error on the terminal", false},
      {"the bill to a file, standard error to /dev/null", true},
  };
  for (const auto& [what, redirected] : cases) {
    SCOPED_TRACE(what);
    PtyOptions options;
    options.standardInputClosed = true;
    if (redirected) {
      options.standardOutputTo = bill.path();
      options.standardErrorTo = "/dev/null";
    }
    PtySession session(options);
    ASSERT_TRUE(session.started());
    const std::string questions = onTerminal(runText("banner") + runText("computer_prompt") +
                                             runText("user_prompt") + runText("hours_prompt"));
    const std::string onTheTerminal =
        redirected ? kClear : questions + kClear + billShown(minimum());
    ASSERT_TRUE(shows(session, onTheTerminal));
    ASSERT_TRUE(goesRaw(session));
    EXPECT_EQ(session.shown(), onTheTerminal);
    // The screen's /dev/tty was closed again; the key's is descriptor 0.
    EXPECT_EQ(warnet_test::openTtyDescriptors(session.programPid()), 1);
    EXPECT_TRUE(keyEndsTheWait(session, "k"));
    if (redirected) {
      EXPECT_EQ(bill.contents(), minimum().output);
    }
  }
}

TEST_F(terminal, holds_one_descriptor_on_the_terminal_during_the_wait) {
  PtySession session;
  ASSERT_TRUE(reachesTheWait(session));
  EXPECT_EQ(warnet_test::openTtyDescriptors(session.programPid()), 1);
  EXPECT_TRUE(keyEndsTheWait(session, "k"));
}

TEST_F(terminal, is_cleared_and_read_even_when_the_answers_and_the_bill_are_redirected) {
  const warnet_test::TempFile bill;
  PtyOptions options;
  options.standardInputFrom = "/dev/null";
  options.standardOutputTo = bill.path();
  PtySession session(options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(shows(session, kClear));
  ASSERT_TRUE(waitsForAKey(session));
  EXPECT_EQ(session.shown(), kClear);
  session.type("k");
  EXPECT_TRUE(endsNormally(session));
  EXPECT_EQ(bill.contents(), minimum().output);
}

// Started in a session of its own with the terminal on its standard
// streams: /dev/tty cannot be opened, so the screen is cleared on standard
// output and the key read on standard input.
TEST_F(terminal, without_a_controlling_terminal_its_standard_streams_are_the_terminal) {
  PtyOptions options;
  options.withoutControllingTerminal = true;
  PtySession session(options);
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(answered(session, "5", "Tamu", "3"));
  ASSERT_TRUE(shows(session, billShown(threeHours())));
  ASSERT_TRUE(goesRaw(session));
  EXPECT_EQ(session.shown(),
            warnet_test::typedAtTerminal("5", "Tamu", "3") + kClear + billShown(threeHours()));
  EXPECT_FALSE(session.waitForEnd(1s).has_value()) << "ended without a key";
  EXPECT_TRUE(keyEndsTheWait(session, "k"));
}

// The same with the answers from a file and the bill to one: standard error
// is the terminal left, so the screen is cleared there, and with no
// terminal to read a key from the run does not wait.
TEST_F(terminal, without_a_controlling_terminal_or_terminal_input_it_clears_standard_error) {
  const warnet_test::TempFile answersFile;
  ASSERT_TRUE(warnet_test::writeAll(answersFile.fd(), "5\nTamu\n3\n"));
  const warnet_test::TempFile bill;
  PtyOptions options;
  options.withoutControllingTerminal = true;
  options.standardInputFrom = answersFile.path();
  options.standardOutputTo = bill.path();
  PtySession session(options);
  ASSERT_TRUE(session.started());
  EXPECT_TRUE(endsNormally(session));
  EXPECT_EQ(session.shown(), kClear);
  EXPECT_EQ(bill.contents(), threeHours().output);
}

// `ulimit -f`: a write refused for the limit fails like any other; the rest
// of the bill is dropped and the run goes on to its normal end.
TEST_F(terminal, output_past_the_file_size_limit_is_dropped_and_the_run_ends_normally) {
  const std::string answers = "5\nTamu\n3\n";
  for (const rlim_t limit : {rlim_t{0}, rlim_t{100}}) {
    SCOPED_TRACE(std::to_string(limit) + " bytes");
    const warnet_test::TempFile answersFile;
    ASSERT_TRUE(warnet_test::writeAll(answersFile.fd(), answers));
    const warnet_test::TempFile bill;
    PtyOptions options;
    options.standardInputFrom = answersFile.path();
    options.standardOutputTo = bill.path();
    options.fileSizeLimit = limit;
    PtySession session(options);
    ASSERT_TRUE(session.started());
    ASSERT_TRUE(shows(session, kClear));
    EXPECT_TRUE(keyEndsTheWait(session, "k"));
    const std::string whole = threeHours().output;
    ASSERT_GT(whole.size(), limit);
    EXPECT_EQ(bill.contents(), whole.substr(0, limit));
  }
}

// Lines divide the answers at a terminal too: the rest of a line typed
// longer than a read stays with the number, and in character mode a line
// typed in pieces is one answer.
class terminal_lines : public terminal {};

TEST_F(terminal_lines, a_first_line_longer_than_a_read_leaves_the_name_its_own_line) {
  PtySession session;
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(answered(session, "5" + std::string(600, ' '), "Tamu", "3"));
  ASSERT_TRUE(shows(session, billShown(threeHours())));
  EXPECT_TRUE(keyEndsTheWait(session, "x"));
}

// A line of the most a terminal in line mode hands over, 4,095 characters
// and a line end of the terminal's own (stty eol, stty eol2): it ends
// there, like any typed line, and the name is the next line.
TEST_F(terminal_lines, the_longest_line_ended_by_eol_or_eol2_ends_there) {
  for (const int end : {VEOL, VEOL2}) {
    SCOPED_TRACE(end == VEOL ? "eol" : "eol2");
    PtySession session;
    ASSERT_TRUE(session.started());
    termios withSecondEnd = session.modeBefore();
    withSecondEnd.c_cc[end] = ';';
    session.setMode(withSecondEnd);
    ASSERT_TRUE(answers(session, "computer_prompt", "5 3" + std::string(4092, ' ') + ";"));
    ASSERT_TRUE(answers(session, "user_prompt", "Tamu\r"));
    ASSERT_TRUE(shows(session, runText("hours_prompt") + kClear + billShown(threeHours())));
    ASSERT_TRUE(waitsForAKey(session));
    session.type("x");
    EXPECT_TRUE(endsNormally(session, withSecondEnd));
  }
}

TEST_F(terminal_lines, in_character_mode_a_line_typed_in_pieces_is_one_answer) {
  PtySession session;
  ASSERT_TRUE(session.started());
  termios characterMode = session.modeBefore();
  characterMode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  session.setMode(characterMode);
  ASSERT_TRUE(shows(session, runText("computer_prompt")));
  const long readBefore = warnet_test::ioCount(session.programPid(), "rchar:");
  session.type("5 ");
  ASSERT_TRUE(warnet_test::pollUntil(
      [&] { return warnet_test::ioCount(session.programPid(), "rchar:") >= readBefore + 2; }, 10s,
      sleeping(1ms)))
      << "the program did not read what was typed";
  session.type("\r");
  ASSERT_TRUE(answers(session, "user_prompt", "Tamu\r"));
  ASSERT_TRUE(answers(session, "hours_prompt", "3\r"));
  ASSERT_TRUE(shows(session, billShown(threeHours())));
  ASSERT_TRUE(waitsForAKey(session));
  session.type("x");
  EXPECT_TRUE(endsNormally(session, characterMode));
}

// In character mode the hours' line is taken as far as it has been typed,
// never waited on to its end, and nothing of it is left on standard input:
// 3 and 6,000 more bytes, with no Enter, bill 3 hours at once. Standard
// input is the key's terminal, or a second one, where the key wait's half
// second does not drop what is left.
TEST_F(terminal_lines, in_character_mode_the_hours_line_is_taken_as_far_as_it_was_typed) {
  for (const bool secondTerminal : {false, true}) {
    SCOPED_TRACE(secondTerminal ? "a second terminal" : "the key's terminal");
    const int secondMaster = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(secondMaster, 0);
    ASSERT_EQ(::grantpt(secondMaster), 0);
    ASSERT_EQ(::unlockpt(secondMaster), 0);
    const std::string answersPath = ::ptsname(secondMaster);
    const int answersSide = ::open(answersPath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(answersSide, 0);
    PtyOptions options;
    if (secondTerminal) {
      options.standardInputFrom = answersPath;
    }
    PtySession session(options);
    ASSERT_TRUE(session.started());
    termios characterMode = session.modeBefore();
    characterMode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    const std::string typed = "5\rTamu\r3" + std::string(6000, 'n');
    if (secondTerminal) {
      ASSERT_EQ(::tcsetattr(answersSide, TCSANOW, &characterMode), 0);
      ASSERT_TRUE(warnet_test::writeAll(secondMaster, typed));
    } else {
      session.setMode(characterMode);
      ASSERT_TRUE(answers(session, "computer_prompt", typed));
    }
    ASSERT_TRUE(shows(session, billShown(threeHours())));
    int leftOnInput = -1;
    EXPECT_EQ(::ioctl(answersSide, FIONREAD, &leftOnInput), 0);
    EXPECT_EQ(leftOnInput, 0) << "left on the second terminal";
    ASSERT_TRUE(waitsForAKey(session));
    session.type("x");
    EXPECT_TRUE(endsNormally(session, secondTerminal ? session.modeBefore() : characterMode));
    ::close(answersSide);
    ::close(secondMaster);
  }
}

// With the bill redirected, the prompts still held back when the last
// answer fails at once go out before the terminal is cleared: the test
// stops the terminal's output, so the program is held at the clear.
class terminal_held_output : public terminal {};

TEST_F(terminal_held_output, is_written_out_before_the_screen_is_cleared) {
  const std::string fifo =
      warnet_test::temporaryFolder() + "/biaya-warnet-answers-" + std::to_string(::getpid());
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const warnet_test::TempFile bill;
  PtyOptions options;
  options.standardInputFrom = fifo;  // the program waits for its writer
  options.standardOutputTo = bill.path();
  PtySession session(options);
  const int programSide = ::open(session.terminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const bool stopped = programSide >= 0 && ::tcflow(programSide, TCOOFF) == 0;
  // Opened once the program has opened it to read, then closed at once:
  // no answers at all.
  int writer = -1;
  const bool opened = warnet_test::pollUntil(
      [&] { return (writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; }, 10s,
      sleeping(5ms));
  ::close(writer);
  ::unlink(fifo.c_str());
  ASSERT_TRUE(session.started());
  ASSERT_TRUE(stopped) << "the terminal's output could not be stopped";
  ASSERT_TRUE(opened) << "the program never opened its answers";
  const std::string prompts = runText("banner") + runText("computer_prompt") +
                              runText("user_prompt") + runText("hours_prompt");
  const bool promptsOut =
      warnet_test::pollUntil([&] { return bill.contents() == prompts; }, 10s, sleeping(5ms));
  const std::string beforeClear = bill.contents();
  ::tcflow(programSide, TCOON);
  ::close(programSide);
  EXPECT_TRUE(promptsOut) << "the held prompts waited for the clear, or the bill came before it: "
                          << testing::PrintToString(beforeClear);
  ASSERT_TRUE(shows(session, kClear));
  EXPECT_TRUE(keyEndsTheWait(session, "k"));
}

}  // namespace
