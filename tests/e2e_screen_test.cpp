// The operator's screen, as a real terminal (tmux at 80x24) shows it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/tmux_session.h"

namespace {

using namespace std::chrono_literals;
using warnet_test::expandTabs;
using warnet_test::TmuxSession;

// Runs one whole session per key name: it answers the three questions, each only after its prompt
// shows, compares the full screen with the bill, then sends the key and checks the exit status and
// terminal mode.
class operator_screen : public testing::TestWithParam<const char*> {};

TEST_P(operator_screen, shows_the_bill_alone_at_the_top_until_a_key_is_pressed) {
  TmuxSession session;
  if (!session.started()) {
    GTEST_SKIP() << "tmux is not installed or cannot start a session";
  }
  ASSERT_TRUE(session.waitForScreenText("PROGRAM MENGHITUNG BIAYA WARNET"));
  ASSERT_TRUE(session.waitForScreenText("Nama Urut Komputer:"));
  session.sendKeys("5", true);
  session.sendKeys("Enter");
  ASSERT_TRUE(session.waitForScreenText("Nama Pengguna:"));
  session.sendKeys("Tamu 7", true);
  session.sendKeys("Enter");
  ASSERT_TRUE(session.waitForScreenText("Lama Pemakaian Komputer (Per Jam):"));
  session.sendKeys("3", true);
  session.sendKeys("Enter");
  // Three hours cost 3500 for the first and 6000 for the other two, 9500 in all.
  ASSERT_TRUE(session.waitForScreenText("Total yang harus dibayar: Rp.9500"));
  // The two empty lines below the total come last: the cursor tells they are done.
  EXPECT_TRUE(session.waitForPane("#{cursor_x},#{cursor_y}", "0,5"))
      << "cursor at " << session.paneFormat("#{cursor_x},#{cursor_y}");

  // One string for each of the 24 rows; those not set below stay empty, so any leftover prompt
  // fails the comparison.
  std::vector<std::string> expected(24);
  expected[0] = expandTabs("1 Jam Pertama  \t\t  Rp.3500");
  expected[1] = expandTabs("Jam Berikutnya \t\t  Rp.6000");
  expected[2] = "Total yang harus dibayar: Rp.9500";
  EXPECT_EQ(session.screen(), expected);
  EXPECT_EQ(session.paneFormat("#{history_size}"), "0") << "the scrollback was kept";

  EXPECT_FALSE(session.waitForProgramEnd(300ms)) << "ended without a key";
  session.sendKeys(GetParam());
  ASSERT_TRUE(session.waitForProgramEnd());
  EXPECT_EQ(session.exitStatus(), "0");
  // Two empty strings would compare equal below, so the mode must really have been read.
  EXPECT_FALSE(session.modeBefore().empty());
  EXPECT_EQ(session.modeAfter(), session.modeBefore());
}

// The key doubles as the test's name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(key, operator_screen, testing::Values("q", "Up"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
