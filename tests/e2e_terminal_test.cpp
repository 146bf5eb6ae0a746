// The built program on a pseudo-terminal: what the operator's terminal is
// sent, the key wait, the terminal's mode afterwards, interrupts, ending
// signals and job control.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/pty_session.h"
#include "support/run_program.h"

namespace {

using namespace std::chrono_literals;
using warnet_test::PtyEnding;
using warnet_test::PtyOptions;
using warnet_test::PtySession;

const std::string kBanner =
    "\t\t===============================\t\r\n"
    "\t\tPROGRAM MENGHITUNG BIAYA WARNET\t\r\n"
    "\t\t===============================\t\r\n"
    "\r\n";
const std::string kComputerPrompt = "Nama Urut Komputer: \t\t   ";
const std::string kUserPrompt = "Nama Pengguna:\t\t\t   ";
const std::string kHoursPrompt = "Lama Pemakaian Komputer (Per Jam): ";
const std::string kClear = "\x1b[H\x1b[2J\x1b[3J";

std::string billLines(const std::string& first, const std::string& further,
                      const std::string& total) {
  return "1 Jam Pertama  \t\t  Rp." + first + "\r\n" + "Jam Berikutnya \t\t  Rp." + further +
         "\r\n" + "Total yang harus dibayar: Rp." + total + "\r\n" + "\r\n\r\n";
}

bool isRaw(const termios& mode) {
  return (mode.c_lflag & (ICANON | ECHO | ISIG | IEXTEN)) == 0 && (mode.c_iflag & IXON) == 0 &&
         mode.c_cc[VMIN] == 1;
}

#define START_OR_SKIP(session)                                                \
  if (!(session).started()) {                                                 \
    GTEST_SKIP() << "this machine gives no pseudo-terminal (forkpty failed)"; \
  }

// Answers each question once its prompt is on the terminal.
void answer(PtySession& session, const std::string& computer, const std::string& user,
            const std::string& hours) {
  ASSERT_TRUE(session.waitForOutput(kComputerPrompt)) << session.shown();
  session.type(computer + "\r");
  ASSERT_TRUE(session.waitForOutput(kUserPrompt)) << session.shown();
  session.type(user + "\r");
  ASSERT_TRUE(session.waitForOutput(kHoursPrompt)) << session.shown();
  session.type(hours + "\r");
}

void expectEndedNormally(const std::optional<PtyEnding>& ending, const PtySession& session) {
  ASSERT_TRUE(ending.has_value()) << "the program did not end";
  EXPECT_TRUE(ending->exited) << "ended by signal " << ending->signal;
  EXPECT_EQ(ending->exitStatus, 0);
  EXPECT_TRUE(warnet_test::sameMode(ending->modeAfter, session.modeBefore()))
      << "the terminal's mode was not restored";
  EXPECT_EQ(ending->leftover, "") << "input was left for the shell";
}

// The wait is raw and goes on without a key; then `key` ends the run.
void keyEndsTheWait(PtySession& session, const std::string& key) {
  ASSERT_TRUE(session.waitForMode(isRaw)) << "the key wait did not go raw";
  EXPECT_FALSE(session.waitForEnd(300ms).has_value()) << "ended without a key";
  session.type(key);
  expectEndedNormally(session.waitForEnd(), session);
}

TEST(terminal, shows_each_prompt_before_its_answer_then_the_bill_on_a_cleared_screen) {
  PtySession session;
  START_OR_SKIP(session);
  answer(session, "5", "Tamu 7", "3");
  ASSERT_TRUE(session.waitForOutput(billLines("3500", "6000", "9500"))) << session.shown();
  ASSERT_TRUE(session.waitForMode(isRaw)) << "the key wait did not go raw";
  // Everything the terminal was sent, the echo of the typed answers included.
  EXPECT_EQ(session.shown(), kBanner + kComputerPrompt + "5\r\n" + kUserPrompt + "Tamu 7\r\n" +
                                 kHoursPrompt + "3\r\n" + kClear +
                                 billLines("3500", "6000", "9500"));
  EXPECT_FALSE(session.waitForEnd(300ms).has_value()) << "ended without a key";
  session.type("x");
  expectEndedNormally(session.waitForEnd(), session);
}

TEST(terminal, any_key_ends_the_wait_whole) {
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
    START_OR_SKIP(session);
    answer(session, "1", "A", "2");
    const std::string bill = billLines("3500", "3000", "6500");
    ASSERT_TRUE(session.waitForOutput(bill));
    ASSERT_TRUE(session.waitForMode(isRaw));
    session.type(key);
    expectEndedNormally(session.waitForEnd(), session);
    session.collectShown(100ms);  // an echo would be on its way by now
    EXPECT_TRUE(session.shown().ends_with(bill)) << "the key was echoed";
  }
}

// Types `atTheHours` in one go once the hours are asked: the bill shows and
// the run waits on for a key pressed while it is shown.
void typeAheadThenWait(const std::string& atTheHours) {
  PtySession session;
  START_OR_SKIP(session);
  ASSERT_TRUE(session.waitForOutput(kComputerPrompt));
  session.type("5\rTamu\r");
  ASSERT_TRUE(session.waitForOutput(kHoursPrompt));
  session.type(atTheHours);
  ASSERT_TRUE(session.waitForOutput(kClear + billLines("3500", "6000", "9500"))) << session.shown();
  ASSERT_FALSE(session.waitForEnd(1s).has_value()) << "a key typed ahead ended the wait";
  ASSERT_TRUE(session.waitForMode(isRaw)) << "the key wait did not go raw";
  session.type("k");
  expectEndedNormally(session.waitForEnd(), session);
}

// Keys typed before the wait began are discarded as it begins, so the bill
// stays until it has been seen.
TEST(terminal, keys_typed_ahead_of_the_wait_do_not_end_it) {
  const std::pair<const char*, std::string> cases[] = {
      {"3, Enter, Enter", "3\r\r"},
      {"a key after the hours, not yet a line", "3\rqz"},
  };
  for (const auto& [what, atTheHours] : cases) {
    SCOPED_TRACE(what);
    typeAheadThenWait(atTheHours);
  }
}

TEST(terminal, end_of_input_at_a_question_still_shows_the_bill_and_waits) {
  PtySession session;
  START_OR_SKIP(session);
  ASSERT_TRUE(session.waitForOutput(kComputerPrompt));
  session.type("\x04");  // Ctrl+D: end of input for this read
  ASSERT_TRUE(session.waitForOutput(kUserPrompt));
  session.type("Tamu\r");
  // The hours read fails at once, without a line of its own.
  ASSERT_TRUE(session.waitForOutput(kHoursPrompt + kClear + billLines("3500", "0", "3500")))
      << session.shown();
  keyEndsTheWait(session, "k");
}

TEST(terminal, end_of_input_right_after_the_digits_lets_the_next_answer_wait_for_its_line) {
  PtySession session;
  START_OR_SKIP(session);
  ASSERT_TRUE(session.waitForOutput(kComputerPrompt));
  session.type("5\x04\x04");  // 5, Ctrl+D (the 5 without a line end), Ctrl+D (the end)
  ASSERT_TRUE(session.waitForOutput(kUserPrompt));
  session.type("Tamu\r");
  ASSERT_TRUE(session.waitForOutput(kHoursPrompt));
  session.type("3\r");
  ASSERT_TRUE(session.waitForOutput(kClear + billLines("3500", "6000", "9500"))) << session.shown();
  keyEndsTheWait(session, "k");
}

TEST(terminal, ctrl_c_at_a_question_ends_the_program_without_a_bill) {
  PtySession session;
  START_OR_SKIP(session);
  answer(session, "5", "Tamu", "");
  session.type("\x03");
  const std::optional<PtyEnding> ending = session.waitForEnd();
  ASSERT_TRUE(ending.has_value());
  EXPECT_EQ(ending->signal, SIGINT);
  EXPECT_TRUE(warnet_test::sameMode(ending->modeAfter, session.modeBefore()));
  EXPECT_EQ(session.shown().find("Rp."), std::string::npos);
  EXPECT_EQ(session.shown().find(kClear), std::string::npos);
}

// Starts a run and answers it, up to the key wait in raw mode.
#define START_AND_REACH_THE_WAIT(session)                                                   \
  START_OR_SKIP(session);                                                                   \
  answer(session, "5", "Tamu", "3");                                                        \
  ASSERT_TRUE(session.waitForOutput(billLines("3500", "6000", "9500"))) << session.shown(); \
  ASSERT_TRUE(session.waitForMode(isRaw)) << "the key wait did not go raw"

TEST(terminal, an_ending_signal_during_the_wait_restores_the_mode_then_ends_by_it) {
  const int signals[] = {SIGINT,  SIGTERM, SIGHUP,    SIGQUIT, SIGUSR1,      SIGUSR2, SIGALRM,
                         SIGABRT, SIGSEGV, SIGVTALRM, SIGXCPU, SIGRTMIN + 2, SIGRTMAX};
  for (const int signal : signals) {
    SCOPED_TRACE(strsignal(signal));
    PtySession session;
    START_AND_REACH_THE_WAIT(session);
    ::kill(session.programPid(), signal);
    const std::optional<PtyEnding> ending = session.waitForEnd();
    ASSERT_TRUE(ending.has_value());
    EXPECT_EQ(ending->signal, signal) << "did not end by the signal it was sent";
    EXPECT_TRUE(warnet_test::sameMode(ending->modeAfter, session.modeBefore()))
        << "the terminal was left raw";
  }
}

TEST(terminal, a_signal_started_ignored_stays_ignored_during_the_wait) {
  PtyOptions options;
  options.ignoredSignals = {SIGHUP, SIGTERM, SIGQUIT};
  PtySession session(options);
  START_AND_REACH_THE_WAIT(session);
  for (const int signal : options.ignoredSignals) {
    ::kill(session.programPid(), signal);
  }
  EXPECT_FALSE(session.waitForEnd(300ms).has_value()) << "an ignored signal ended the run";
  EXPECT_TRUE(isRaw(session.currentMode()));
  session.type("x");
  expectEndedNormally(session.waitForEnd(), session);
}

// While a job is stopped its shell puts the terminal back in its own mode;
// on `fg` the program must make it raw again and wait on.
TEST(terminal, a_stopped_wait_gives_the_terminal_back_and_goes_on_when_continued) {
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
    START_AND_REACH_THE_WAIT(session);
    ::kill(session.programPid(), c.signal);
    const std::optional<termios> modeWhileStopped = session.waitForStop();
    ASSERT_TRUE(modeWhileStopped.has_value()) << "the program did not stop";
    EXPECT_EQ(warnet_test::sameMode(*modeWhileStopped, session.modeBefore()), c.modeGivenBack);
    session.setMode(session.modeBefore());  // what the shell does
    session.type(c.typedWhileStopped);
    ::kill(session.programPid(), SIGCONT);
    if (c.typedWhileStopped.empty()) {
      keyEndsTheWait(session, "q");
    } else {
      expectEndedNormally(session.waitForEnd(), session);
    }
  }
}

// Stops the waiting program by `signal` and, unless it is the uncatchable
// SIGSTOP, checks that the terminal was given back while it was stopped.
testing::AssertionResult stopsGivingTheTerminalBack(PtySession& session, int signal = SIGTSTP) {
  ::kill(session.programPid(), signal);
  const std::optional<termios> modeWhileStopped = session.waitForStop();
  if (!modeWhileStopped.has_value()) {
    return testing::AssertionFailure() << "the program did not stop";
  }
  if (signal != SIGSTOP && !warnet_test::sameMode(*modeWhileStopped, session.modeBefore())) {
    return testing::AssertionFailure() << "the terminal was left raw while stopped";
  }
  return testing::AssertionSuccess();
}

TEST(terminal, three_stops_in_one_wait_each_give_the_terminal_back) {
  PtyOptions options;
  options.shellTakesTerminalOnStop = true;
  PtySession session(options);
  START_AND_REACH_THE_WAIT(session);
  for (int round = 1; round <= 3; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(stopsGivingTheTerminalBack(session));
    session.continueInForeground();
    ASSERT_TRUE(session.waitForMode(isRaw)) << "not raw again after fg";
  }
  keyEndsTheWait(session, "q");
}

struct BackgroundCase {
  const char* what;
  int stopSignal;
  std::vector<int> ignoredSignals;
  int endingSignal;  // sent in the background; 0: `fg`, then a key
};

// The mode after `stty -echo` at the shell's prompt.
termios withoutEcho(termios mode) {
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO);
  return mode;
}

void continueInTheBackgroundThenEnd(const BackgroundCase& c) {
  PtyOptions options;
  options.ignoredSignals = c.ignoredSignals;
  options.shellTakesTerminalOnStop = true;
  PtySession session(options);
  START_AND_REACH_THE_WAIT(session);
  ASSERT_TRUE(stopsGivingTheTerminalBack(session, c.stopSignal));
  session.continueInBackground();
  EXPECT_FALSE(session.waitForStop(300ms).has_value()) << "stopped again in the background";
  EXPECT_TRUE(warnet_test::sameMode(session.currentMode(), session.modeBefore()))
      << "the shell's mode was changed from the background";
  if (c.endingSignal == 0) {
    session.continueInForeground();
    keyEndsTheWait(session, "q");
    return;
  }
  // The terminal's mode is the shell's now: a job in the background has no
  // business with it.
  const termios shellMode = withoutEcho(session.modeBefore());
  session.setMode(shellMode);
  ::kill(session.programPid(), c.endingSignal);
  const std::optional<PtyEnding> ending = session.waitForEnd(2s);
  ASSERT_TRUE(ending.has_value()) << "not ended by the signal";
  EXPECT_EQ(ending->signal, c.endingSignal);
  EXPECT_TRUE(warnet_test::sameMode(ending->modeAfter, shellMode));
}

// `bg` in the key wait: the shell keeps the terminal and its own mode, the
// job waits on without being stopped for it, and is ended by `kill` at once
// or goes raw again with `fg`.
TEST(terminal, a_wait_continued_in_the_background_leaves_the_terminal_to_the_shell) {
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
    continueInTheBackgroundThenEnd(c);
  }
}

// Another process group takes the terminal while the wait runs on, raw:
// the saved mode still goes back, from the background, without a stop.
TEST(terminal, an_ending_signal_in_the_background_puts_the_mode_back_without_a_stop) {
  PtySession session;
  START_AND_REACH_THE_WAIT(session);
  session.takeTerminal();
  ASSERT_TRUE(
      warnet_test::pollUntil([&] { return session.foregroundGroup() != session.programPid(); }, 10s,
                             [] { std::this_thread::sleep_for(5ms); }));
  ASSERT_TRUE(isRaw(session.currentMode()));
  ::kill(session.programPid(), SIGTERM);
  const std::optional<PtyEnding> ending = session.waitForEnd(2s);
  ASSERT_TRUE(ending.has_value()) << "not ended by the signal";
  EXPECT_EQ(ending->signal, SIGTERM);
  EXPECT_TRUE(warnet_test::sameMode(ending->modeAfter, session.modeBefore()));
}

TEST(terminal, a_signal_blocked_at_start_stays_blocked_during_and_after_the_wait) {
  PtyOptions options;
  options.blockedSignals = {SIGUSR1};
  PtySession session(options);
  START_AND_REACH_THE_WAIT(session);
  ::kill(session.programPid(), SIGUSR1);  // stays pending, or ends the run once unblocked
  keyEndsTheWait(session, "q");
}

TEST(terminal, started_in_the_background_it_stops_and_works_normally_after_fg) {
  PtyOptions options;
  options.startInBackground = true;
  PtySession session(options);
  START_OR_SKIP(session);
  ASSERT_TRUE(session.waitForStop().has_value()) << "read the terminal from the background";
  answer(session, "5", "Tamu", "3");
  ASSERT_TRUE(session.waitForOutput(billLines("3500", "6000", "9500"))) << session.shown();
  keyEndsTheWait(session, "q");
}

TEST(terminal, a_key_whose_bytes_arrive_apart_is_still_taken_whole) {
  PtySession session;
  START_AND_REACH_THE_WAIT(session);
  for (const char byte : std::string("\x1b[")) {  // Up, over a slow link
    session.type(std::string(1, byte));
    std::this_thread::sleep_for(30ms);
    ASSERT_FALSE(session.waitForEnd(0ms).has_value()) << "ended on part of the key";
  }
  session.type("A");
  expectEndedNormally(session.waitForEnd(), session);
}

TEST(terminal, a_key_that_may_go_on_ends_the_wait_after_a_moment) {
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
    START_AND_REACH_THE_WAIT(session);
    if (c.stoppedFirst) {
      ::kill(session.programPid(), SIGTSTP);
      ASSERT_TRUE(session.waitForStop().has_value());
      ::kill(session.programPid(), SIGCONT);
      ASSERT_TRUE(session.waitForMode(isRaw));
    }
    const auto typed = std::chrono::steady_clock::now();
    session.type(c.key);
    expectEndedNormally(session.waitForEnd(), session);
    EXPECT_LT(std::chrono::steady_clock::now() - typed, 1s) << "the key wait lingered";
  }
}

TEST(terminal, a_dumb_terminal_is_sent_no_escape_sequence) {
  PtyOptions options;
  options.environment = {"TERM=dumb"};
  PtySession session(options);
  START_OR_SKIP(session);
  answer(session, "5", "Tamu", "3");
  ASSERT_TRUE(session.waitForOutput("3\r\n" + billLines("3500", "6000", "9500")));
  keyEndsTheWait(session, "x");
  EXPECT_EQ(session.shown().find('\x1b'), std::string::npos);
}

// How many descriptors process `pid` has open on /dev/tty itself.
int openTtyDescriptors(pid_t pid) {
  int count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code unreadable;
    count += std::filesystem::read_symlink(entry.path(), unreadable) == "/dev/tty" ? 1 : 0;
  }
  return count;
}

TEST(terminal, waits_for_its_key_when_started_with_standard_input_closed) {
  PtyOptions options;
  options.standardInputClosed = true;
  PtySession session(options);
  START_OR_SKIP(session);
  ASSERT_TRUE(session.waitForOutput(kClear + billLines("3500", "0", "3500"))) << session.shown();
  ASSERT_TRUE(session.waitForMode(isRaw));
  // The screen's /dev/tty, opened as descriptor 0, was closed again.
  EXPECT_EQ(openTtyDescriptors(session.programPid()), 1);
  keyEndsTheWait(session, "k");
}

TEST(terminal, holds_one_descriptor_on_the_terminal_during_the_wait) {
  PtySession session;
  START_AND_REACH_THE_WAIT(session);
  EXPECT_EQ(openTtyDescriptors(session.programPid()), 1);
  keyEndsTheWait(session, "k");
}

TEST(terminal, is_cleared_and_read_even_when_the_answers_and_the_bill_are_redirected) {
  const warnet_test::TempFile bill;
  PtyOptions options;
  options.standardInputFrom = "/dev/null";
  options.standardOutputTo = bill.path();
  PtySession session(options);
  START_OR_SKIP(session);
  ASSERT_TRUE(session.waitForOutput(kClear));
  ASSERT_TRUE(session.waitForMode(isRaw));
  EXPECT_EQ(session.shown(), kClear);
  session.type("k");
  expectEndedNormally(session.waitForEnd(), session);
  EXPECT_NE(bill.contents().find("Total yang harus dibayar: Rp.3500\n\n\n"), std::string::npos)
      << bill.contents();
}

// Lines divide the answers at a terminal too: the rest of a line typed
// longer than a read stays with the number, and in character mode a line
// typed in pieces is one answer.
TEST(terminal_lines, a_first_line_longer_than_a_read_leaves_the_name_its_own_line) {
  PtySession session;
  START_OR_SKIP(session);
  answer(session, "5" + std::string(600, ' '), "Tamu", "3");
  ASSERT_TRUE(session.waitForOutput(billLines("3500", "6000", "9500"))) << session.shown();
  keyEndsTheWait(session, "x");
}

TEST(terminal_lines, in_character_mode_a_line_typed_in_pieces_is_one_answer) {
  PtySession session;
  START_OR_SKIP(session);
  termios characterMode = session.modeBefore();
  characterMode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
  session.setMode(characterMode);
  ASSERT_TRUE(session.waitForOutput(kComputerPrompt)) << session.shown();
  const long readBefore = warnet_test::ioCount(session.programPid(), "rchar:");
  session.type("5 ");
  ASSERT_TRUE(warnet_test::pollUntil(
      [&] { return warnet_test::ioCount(session.programPid(), "rchar:") >= readBefore + 2; }, 10s,
      [] { std::this_thread::sleep_for(1ms); }))
      << "the program did not read what was typed";
  session.type("\r");
  ASSERT_TRUE(session.waitForOutput(kUserPrompt)) << session.shown();
  session.type("Tamu\r");
  ASSERT_TRUE(session.waitForOutput(kHoursPrompt)) << session.shown();
  session.type("3\r");
  ASSERT_TRUE(session.waitForOutput(billLines("3500", "6000", "9500"))) << session.shown();
  ASSERT_TRUE(session.waitForMode(isRaw)) << "the key wait did not go raw";
  session.type("x");
  const std::optional<PtyEnding> ending = session.waitForEnd();
  ASSERT_TRUE(ending.has_value()) << "the program did not end";
  EXPECT_EQ(ending->exitStatus, 0);
  EXPECT_TRUE(warnet_test::sameMode(ending->modeAfter, characterMode));
}

// With the bill redirected, the prompts still held back when the last
// answer fails at once go out before the terminal is cleared: the test
// stops the terminal's output, so the program is held at the clear.
TEST(terminal_held_output, is_written_out_before_the_screen_is_cleared) {
  const std::string answers =
      warnet_test::temporaryFolder() + "/biaya-warnet-answers-" + std::to_string(::getpid());
  ASSERT_EQ(::mkfifo(answers.c_str(), 0600), 0);
  const warnet_test::TempFile bill;
  PtyOptions options;
  options.standardInputFrom = answers;  // the program waits for its writer
  options.standardOutputTo = bill.path();
  PtySession session(options);
  const int terminal = ::open(session.terminalPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const bool stopped = terminal >= 0 && ::tcflow(terminal, TCOOFF) == 0;
  // Opened once the program has opened it to read, then closed at once:
  // no answers at all.
  int writer = -1;
  const bool opened = warnet_test::pollUntil(
      [&] { return (writer = ::open(answers.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) >= 0; },
      10s, [] { std::this_thread::sleep_for(5ms); });
  ::close(writer);
  ::unlink(answers.c_str());
  START_OR_SKIP(session);
  ASSERT_TRUE(stopped) << "the terminal's output could not be stopped";
  ASSERT_TRUE(opened) << "the program never opened its answers";
  const bool promptsOut = warnet_test::pollUntil(
      [&] { return bill.contents().find(kHoursPrompt) != std::string::npos; }, 10s,
      [] { std::this_thread::sleep_for(5ms); });
  const std::string beforeClear = bill.contents();
  ::tcflow(terminal, TCOON);
  ::close(terminal);
  EXPECT_TRUE(promptsOut) << "the held prompts waited for the clear: " << beforeClear;
  EXPECT_EQ(beforeClear.find("Rp."), std::string::npos) << "the bill came before the clear";
  ASSERT_TRUE(session.waitForOutput(kClear)) << session.shown();
  keyEndsTheWait(session, "k");
}

}  // namespace
