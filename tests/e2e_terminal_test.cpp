// The built program on a pseudo-terminal: what the operator's terminal is
// sent, the key wait, the terminal's mode afterwards, interrupts, ending
// signals and job control.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <thread>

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

TEST(terminal, keys_typed_ahead_count_and_only_one_is_taken) {
  PtySession session;
  START_OR_SKIP(session);
  session.type("5\rTamu\r3\rqz");
  const std::optional<PtyEnding> ending = session.waitForEnd();
  ASSERT_TRUE(ending.has_value()) << "the typed-ahead key did not end the wait";
  EXPECT_EQ(ending->exitStatus, 0);
  EXPECT_TRUE(warnet_test::sameMode(ending->modeAfter, session.modeBefore()));
  EXPECT_EQ(ending->leftover, "z");
  EXPECT_TRUE(session.waitForOutput(kClear + billLines("3500", "6000", "9500")));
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
  const int signals[] = {SIGINT,  SIGTERM, SIGHUP,  SIGQUIT,   SIGUSR1, SIGUSR2,
                         SIGALRM, SIGABRT, SIGSEGV, SIGVTALRM, SIGXCPU, SIGRTMIN + 2};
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
  };
  const StopCase cases[] = {
      {"SIGTSTP", SIGTSTP, true, ""},
      {"SIGTSTP, a key typed while stopped", SIGTSTP, true, "q"},
      {"SIGSTOP", SIGSTOP, false, ""},
  };
  for (const StopCase& c : cases) {
    SCOPED_TRACE(c.what);
    PtySession session;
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
  const std::pair<const char*, std::string> keys[] = {{"Escape", "\x1b"}, {"Alt+[", "\x1b["}};
  for (const auto& [name, key] : keys) {
    SCOPED_TRACE(name);
    PtySession session;
    START_AND_REACH_THE_WAIT(session);
    const auto typed = std::chrono::steady_clock::now();
    session.type(key);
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

TEST(terminal, waits_for_its_key_when_started_with_standard_input_closed) {
  PtyOptions options;
  options.standardInputClosed = true;
  PtySession session(options);
  START_OR_SKIP(session);
  ASSERT_TRUE(session.waitForOutput(kClear + billLines("3500", "0", "3500"))) << session.shown();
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
