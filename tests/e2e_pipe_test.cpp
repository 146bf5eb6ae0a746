// The built program run the way a script or a redirection runs it: answers
// from a pipe or a file, the bill to a file, no terminal at all.
#include <gtest/gtest.h>
#include <sys/ioctl.h>

#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "support/bounded_poll.h"
#include "support/run_program.h"
#include "support/run_text.h"

namespace warnet_test {

// Names for the test list and its messages, instead of raw values.
const char* nameOf(InputKind kind) {
  switch (kind) {
    case InputKind::pipe:
      return "pipe";
    case InputKind::file:
      return "file";
    default:
      return "closed";
  }
}
const char* nameOf(OutputKind kind) {
  switch (kind) {
    case OutputKind::file:
      return "file";
    case OutputKind::closed:
      return "closed";
    case OutputKind::full:
      return "full_disk";
    case OutputKind::pipeWithoutReader:
      return "pipe_without_reader";
    case OutputKind::characterDevice:
      return "character_device";
    default:
      return "slow_pipe";
  }
}
void PrintTo(InputKind kind, std::ostream* out) { *out << nameOf(kind); }
void PrintTo(OutputKind kind, std::ostream* out) { *out << nameOf(kind); }

}  // namespace warnet_test

namespace {

using namespace std::chrono_literals;
using warnet_test::Amounts;
using warnet_test::InputKind;
using warnet_test::OutputKind;
using warnet_test::pipedOutput;
using warnet_test::RunOptions;
using warnet_test::runProgram;
using warnet_test::RunResult;

const Amounts k3Hours{"3500", "6000", "9500"};

// The run ended by itself, with status 0, and wrote nothing to standard
// error.
testing::AssertionResult cleanRun(const RunResult& result) {
  if (result.timedOut) {
    return testing::AssertionFailure() << "the program hung";
  }
  testing::AssertionResult normal = warnet_test::endedNormally(result);
  if (normal && !result.err.empty()) {
    return testing::AssertionFailure() << "wrote to standard error: " << result.err;
  }
  return normal;
}

class bill_from_redirected_answers : public testing::TestWithParam<InputKind> {};

TEST_P(bill_from_redirected_answers, matches_byte_for_byte) {
  ASSERT_FALSE(warnet_test::billCases().empty());
  for (const warnet_test::BillCase& c : warnet_test::billCases()) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.input = c.answers;
    options.inputKind = GetParam();
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.out, pipedOutput(c.amounts));
  }
}

INSTANTIATE_TEST_SUITE_P(input, bill_from_redirected_answers,
                         testing::Values(InputKind::pipe, InputKind::file),
                         [](const auto& info) { return warnet_test::nameOf(info.param); });

TEST(dialogue, ignores_arguments_and_closed_input) {
  RunOptions options;
  options.inputKind = InputKind::closed;
  options.arguments = {"--help", "-x", "7"};
  const RunResult result = runProgram(options);
  EXPECT_TRUE(cleanRun(result));
  EXPECT_EQ(result.out, pipedOutput({"3500", "0", "3500"}));
}

TEST(dialogue, leaves_unused_input_in_a_file_for_what_runs_next) {
  const std::pair<std::string, std::string> cases[] = {
      {"5\nTamu\n3\n", "next customer\n"},
      {"5\nTamu\n3\n", "X"},
      {"5 3\nTamu\n", "next customer\n"},
      {"5" + std::string(600, ' ') + "\nTamu\n3\n", "next customer\n"},
  };
  for (const auto& [answers, unused] : cases) {
    SCOPED_TRACE(testing::PrintToString(answers + unused));
    RunOptions options;
    options.input = answers + unused;
    options.inputKind = InputKind::file;
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.inputOffsetAfter, static_cast<long>(answers.size()));
  }
}

// Writes each piece once the program has read everything before it, so
// that every piece is a read of its own.
std::function<void(int)> inPieces(std::vector<std::string> pieces) {
  return [pieces = std::move(pieces)](int fd) {
    for (const std::string& piece : pieces) {
      int unread = 0;
      const bool drained =
          warnet_test::pollUntil([&] { return ::ioctl(fd, FIONREAD, &unread) == 0 && unread == 0; },
                                 10s, warnet_test::sleeping(1ms));
      if (!drained || !warnet_test::writeAll(fd, piece)) {
        return;
      }
    }
  };
}

// A line is one answer however its writer cuts it into pieces.
TEST(dialogue, answers_the_same_when_a_line_comes_in_pieces) {
  const struct {
    std::vector<std::string> pieces;
    const char* further;
    const char* total;
  } cases[] = {
      {{"5 ", "3\nTamu\n"}, "6000", "9500"},
      {{"5 ", " \nTamu\n3\n"}, "6000", "9500"},
      {{"5", "abc\nTamu\n3\n"}, "0", "3500"},  // the hours fail on the pending abc
      {{"5\nTa", "mu\n", "3", "\n"}, "6000", "9500"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.pieces));
    RunOptions options;
    options.feed = inPieces(c.pieces);
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.out, pipedOutput({"3500", c.further, c.total}));
  }
}

// To a file or a pipe the output is held back and written a line at a time
// (the banner's four lines, the prompts before each number is read, the
// three bill lines and the last empty lines: 10 writes); to a character
// device each of the 20 pieces of text goes out at once. The count leaves
// out what the run itself writes besides (a sanitizer's runtime does):
// that is what a run to a full disk makes beyond its one failed write.
TEST(dialogue, holds_its_output_back_unless_it_goes_to_a_character_device) {
  const auto writeCalls = [](OutputKind kind) {
    RunOptions options;
    options.input = "5\nTamu\n3\n";
    options.outputKind = kind;
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    return result.writeCalls;
  };
  const long besides = writeCalls(OutputKind::full) - 1;
  ASSERT_GE(besides, 0) << "the kernel's count of write calls cannot be read";
  EXPECT_EQ(writeCalls(OutputKind::file) - besides, 10);
  EXPECT_EQ(writeCalls(OutputKind::characterDevice) - besides, 20);
}

class unwritable_output : public testing::TestWithParam<OutputKind> {};

TEST_P(unwritable_output, is_dropped_and_the_run_ends_normally) {
  RunOptions options;
  options.input = "5\nTamu\n3\n";
  options.outputKind = GetParam();
  EXPECT_TRUE(cleanRun(runProgram(options)));
}

INSTANTIATE_TEST_SUITE_P(output, unwritable_output,
                         testing::Values(OutputKind::closed, OutputKind::full,
                                         OutputKind::pipeWithoutReader),
                         [](const auto& info) { return warnet_test::nameOf(info.param); });

// Another program may leave a shared pipe or terminal non-blocking.
TEST(busy_descriptors, late_answers_on_a_non_blocking_input_are_waited_for_without_spinning) {
  RunOptions options;
  options.nonBlockingInput = true;
  options.feed = [](int fd) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    warnet_test::writeAll(fd, "5\nTamu\n3\n");
  };
  const RunResult result = runProgram(options);
  EXPECT_TRUE(cleanRun(result));
  EXPECT_EQ(result.out, pipedOutput(k3Hours));
  EXPECT_LT(result.cpuSeconds, 0.25) << "the program spun while it waited";
}

TEST(busy_descriptors, a_full_non_blocking_output_gets_every_byte_of_the_bill) {
  RunOptions options;
  options.input = "5\nTamu\n3\n";
  options.outputKind = OutputKind::slowPipe;
  const RunResult result = runProgram(options);
  EXPECT_TRUE(cleanRun(result));
  EXPECT_EQ(result.out, pipedOutput(k3Hours));
}

// Writes `before`, then `fill` in pieces of 1 MiB until at least `size`
// bytes of it are sent, then `after`.
std::function<void(int)> hugeRun(std::size_t size, char fill, std::string before,
                                 std::string after) {
  return [=](int fd) {
    const std::string piece(1 << 20, fill);
    if (!warnet_test::writeAll(fd, before)) {
      return;
    }
    for (std::size_t sent = 0; sent < size; sent += piece.size()) {
      if (!warnet_test::writeAll(fd, piece)) {
        return;
      }
    }
    warnet_test::writeAll(fd, after);
  };
}

struct HugeCase {
  const char* what;
  std::function<void(int)> feed;
  const char* further;
  const char* total;
};

TEST(huge_input, keeps_memory_flat_and_the_bill_right) {
  constexpr std::size_t k200MiB = std::size_t{200} << 20;
  RunOptions small;
  small.input = "5\nTamu\n3\n";
  const long baselineKiB = runProgram(small).maxResidentKiB;
  const HugeCase cases[] = {
      {"name line", hugeRun(k200MiB, 'n', "5\n", "\n3\n"), "6000", "9500"},
      {"blanks before the hours", hugeRun(k200MiB, ' ', "5\nTamu\n", "4\n"), "9000", "12500"},
      {"digits of the hours", hugeRun(k200MiB, '0', "5\nTamu\n", "2\n"), "3000", "6500"},
  };
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.feed = c.feed;
    options.timeLimit = std::chrono::minutes(3);
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.out, pipedOutput({"3500", c.further, c.total}));
    EXPECT_LT(result.maxResidentKiB, baselineKiB + 8 * 1024) << "memory grew with the input";
  }
}

}  // namespace
