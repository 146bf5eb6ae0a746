// The built program on a pseudo-terminal that an earlier program left in
// character mode with MIN 0, as one that crashed can: a read then gives
// nothing when nothing was typed yet, which is no end of the input.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <string_view>

#include "console.h"
#include "support/pty_session.h"
#include "support/run_text.h"

namespace {

using namespace std::chrono_literals;
using warnet_test::billCase;
using warnet_test::PtySession;
using warnet_test::runText;

// Nothing of the bill shows within a second of the question.
testing::AssertionResult waitsAtTheQuestion(PtySession& session) {
  session.collectShown(1s);
  if (session.shown().find(runText("first_hour_label")) != std::string::npos) {
    return testing::AssertionFailure() << "billed before the answers were typed";
  }
  return testing::AssertionSuccess();
}

TEST(character_mode_terminal, waits_for_answers_typed_a_second_later) {
  if (!PtySession::machineHasTerminals()) {
    GTEST_SKIP() << "no pseudo-terminals on this machine";
  }
  const warnet_test::BillCase& bill = billCase("one answer a line");
  for (const cc_t tenths : {0, 5}) {  // stty -icanon min 0 time 0, and time 5
    SCOPED_TRACE("time " + std::to_string(tenths));
    PtySession session;
    ASSERT_TRUE(session.started());
    termios characterMode = session.modeBefore();
    characterMode.c_lflag &= ~static_cast<tcflag_t>(ICANON);
    characterMode.c_cc[VMIN] = 0;
    characterMode.c_cc[VTIME] = tenths;
    session.setMode(characterMode);
    ASSERT_TRUE(session.waitForOutput(runText("computer_prompt")));
    // The answers one line at a time, each a second after its question.
    const std::string prompts[] = {runText("user_prompt"), runText("hours_prompt")};
    std::string_view answers = bill.answers;
    for (const std::string& prompt : prompts) {
      const std::size_t lineEnd = answers.find('\n') + 1;
      session.type(answers.substr(0, lineEnd));
      answers.remove_prefix(lineEnd);
      ASSERT_TRUE(session.waitForOutput(prompt));
      ASSERT_TRUE(waitsAtTheQuestion(session));
    }
    session.type(answers);
    EXPECT_TRUE(session.waitForOutput(warnet_test::onTerminal(bill.bill)));
    // Typed only once the key wait has set its mode and its first half
    // second is over, as keys before that are dropped.
    ASSERT_TRUE(
        session.waitForMode([](const termios& mode) { return (mode.c_lflag & ECHO) == 0; }));
    ASSERT_FALSE(
        session
            .waitForEnd(std::chrono::milliseconds(warnet::console::kBillGuardMilliseconds) + 150ms)
            .has_value())
        << "ended without a key";
    session.type("x");
    const std::optional<warnet_test::PtyEnding> ending = session.waitForEnd();
    ASSERT_TRUE(ending.has_value()) << "the program did not end";
    EXPECT_TRUE(warnet_test::endedNormally(*ending));
    EXPECT_TRUE(warnet_test::sameMode(ending->modeAfter, characterMode));
  }
}

}  // namespace
