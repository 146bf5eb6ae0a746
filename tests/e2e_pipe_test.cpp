// The built program run the way a script or a redirection runs it: answers
// from a pipe or a file, the bill to a file, no terminal at all.
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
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
using warnet_test::InputKind;
using warnet_test::OutputKind;
using warnet_test::RunOptions;
using warnet_test::runProgram;
using warnet_test::RunResult;

using warnet_test::billCase;

const char* const k3Hours = "one answer a line";

// AddressSanitizer's runtime writes to a pipe of its own as it checks
// memory, so in that build the kernel's count of bytes written holds more
// than the program's own writes.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BIAYA_TEST_SANITIZED
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define BIAYA_TEST_SANITIZED
#endif
#if defined(BIAYA_TEST_SANITIZED)
constexpr bool kWritesCounted = false;
#else
constexpr bool kWritesCounted = true;
#endif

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
    EXPECT_EQ(result.out, c.output);
    // Every byte it wrote is the bill's: it writes no file of its own.
    if (kWritesCounted) {
      EXPECT_EQ(result.bytesWritten, static_cast<long>(result.out.size()));
    }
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
  EXPECT_EQ(result.out, billCase("no answers at all").output);
}

TEST(dialogue, leaves_unused_input_in_a_file_for_what_runs_next) {
  const std::pair<std::string, std::string> cases[] = {
      {"5\nTamu\n3\n", "next customer\n"},
      {"5\nTamu\n3\n", "X"},
      {"5 3\nTamu\n", "next customer\n"},
      {"5" + std::string(600, ' ') + "\nTamu\n3\n", "next customer\n"},
      // Long hours lines, the last past a read: the rest of each goes with the run.
      {"5\nTamu\n3 " + std::string(513 - 3, 'n') + "\n", "NEXT\n"},
      {"5\nTamu\n3 " + std::string(600 - 3, 'n') + "\n", "NEXT\n"},
      {"5\nTamu\n3 " + std::string(5000 - 3, 'n') + "\n", "NEXT\n"},
      {"5\nTamu\n3 " + std::string(70000 - 3, 'n') + "\n", "NEXT\n"},
      // The hours never read: the lines read are the number's and the name's.
      {"5abc\n" + std::string(600, 'n') + "\n", "3\nNEXT\n"},
      {"5abc" + std::string(600, ' ') + "\nTamu\n", "3\nNEXT\n"},
      {"5 3\n" + std::string(600, 'n') + "\n", "next\n"},
      // Carriage returns are out of a line before it is counted or cut.
      {"5\nTamu" + std::string(600, '\r') + "\n3\n", "NEXT\n"},
      {"5\n" + std::string(600, '\r') + "Tamu\n3\n", "NEXT\n"},
      {"5\r\nAni" + std::string(509, '\r') + "\r\n4\r\n", "NEXT\r\n"},
      {"5 3\nTamu" + std::string(600, '\r') + "\n", "7\nBudi\n4\n"},
  };
  for (const auto& [answers, unused] : cases) {
    SCOPED_TRACE(testing::PrintToString(answers.substr(0, 16)) + ", " +
                 std::to_string(answers.size()) + " bytes");
    RunOptions options;
    options.input = answers + unused;
    options.inputKind = InputKind::file;
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.inputOffsetAfter, static_cast<long>(answers.size()));
  }
}

// Each run ends with the line of its last answer, so a second run of the
// same file starts at the next customer's first answer.
TEST(dialogue, a_second_run_of_the_same_file_bills_the_next_customer) {
  const warnet_test::BillCase& first = billCase("a long hours line, then a second customer");
  const warnet_test::BillCase& second = billCase("four hours");
  ASSERT_TRUE(first.answers.ends_with(second.answers));
  RunOptions options;
  options.input = first.answers;
  options.inputKind = InputKind::file;
  const RunResult firstRun = runProgram(options);
  EXPECT_TRUE(cleanRun(firstRun));
  EXPECT_EQ(firstRun.out, first.output);
  EXPECT_EQ(firstRun.inputOffsetAfter,
            static_cast<long>(first.answers.size() - second.answers.size()));
  options.inputStartsAt = firstRun.inputOffsetAfter;
  const RunResult secondRun = runProgram(options);
  EXPECT_TRUE(cleanRun(secondRun));
  EXPECT_EQ(secondRun.out, second.output);
}

// Writes `text`, then keeps the pipe open until the program has closed its
// end, at most 10 s.
std::function<void(int)> keptOpenAfter(std::string text) {
  return [text = std::move(text)](int fd) {
    if (!warnet_test::writeAll(fd, text)) {
      return;
    }
    warnet_test::pollUntil(
        [fd] {
          pollfd end{fd, 0, 0};
          return ::poll(&end, 1, 0) == 1 && (end.revents & POLLERR) != 0;
        },
        10s, warnet_test::sleeping(5ms));
  };
}

// The bill comes once the hours are read, though the writer keeps the pipe
// open: neither the rest of a read nor the rest of the hours line is
// waited for.
TEST(dialogue, bills_without_waiting_for_a_pipe_its_writer_keeps_open) {
  constexpr std::size_t kReadSize = std::size_t{64} * 1024;  // the program's read of a pipe
  const std::string cases[] = {
      "5\nTamu\n3" + std::string(511, ' '),            // blanks after the hours, no line feed
      "5\nTamu\n3" + std::string(kReadSize - 8, ' '),  // exactly a read
      "5\nTamu\n3 " + std::string(640, 'n'),
      "5\nTamu\n3\n",
  };
  for (const std::string& answers : cases) {
    SCOPED_TRACE(testing::PrintToString(answers.substr(0, 12)));
    RunOptions options;
    options.feed = keptOpenAfter(answers);
    options.timeLimit = 5s;
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.out, billCase(k3Hours).output);
  }
}

// No large buffer lives on the stack.
TEST(dialogue, runs_to_the_bill_on_a_32_KiB_stack) {
  const warnet_test::BillCase& bill = billCase("a long hours line, then a second customer");
  for (const InputKind kind : {InputKind::pipe, InputKind::file}) {
    SCOPED_TRACE(warnet_test::nameOf(kind));
    RunOptions options;
    options.input = bill.answers;
    options.inputKind = kind;
    options.stackLimitKiB = 32;
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.out, bill.output);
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

// A line is one answer however its writer cuts it into pieces: each row
// of the bill table cut where the reads of the program must not matter.
TEST(dialogue, answers_the_same_when_a_line_comes_in_pieces) {
  const struct {
    const char* billCase;
    std::vector<std::size_t> cuts;  // where each piece after the first starts
  } cases[] = {
      {"hours on the number's line", {2}},
      {"one answer a line", {1, 4, 8, 9}},
      {"text after the number fails the hours", {1}},
      {"the number's long rest kept over the name", {1, 513, 514}},
      {"a name of 600 characters after both numbers", {4, 516}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.billCase);
    const warnet_test::BillCase& bill = billCase(c.billCase);
    std::vector<std::string> pieces;
    std::size_t from = 0;
    for (const std::size_t cut : c.cuts) {
      pieces.push_back(bill.answers.substr(from, cut - from));
      from = cut;
    }
    pieces.push_back(bill.answers.substr(from));
    RunOptions options;
    options.feed = inPieces(pieces);
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.out, bill.output);
  }
}

// To a file or a pipe the output is held back until a line break or until
// a question waits for its answer, so it takes no more write calls than
// the output has lines and the dialogue questions; to a character device
// each piece of text goes out at once, in more calls than that. The counts
// leave out what the run itself writes besides (a sanitizer's runtime
// does): that is what a run to a full disk makes beyond its one failed
// write.
TEST(dialogue, holds_its_output_back_unless_it_goes_to_a_character_device) {
  const warnet_test::BillCase& bill = billCase(k3Hours);
  const auto writeCalls = [&](OutputKind kind) {
    RunOptions options;
    options.input = bill.answers;
    options.outputKind = kind;
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    return result.writeCalls;
  };
  const long besides = writeCalls(OutputKind::full) - 1;
  ASSERT_GE(besides, 0) << "the kernel's count of write calls cannot be read";
  const std::string output = bill.output;
  const long lines = std::count(output.begin(), output.end(), '\n');
  constexpr long kQuestions = 3;
  const long held = writeCalls(OutputKind::file) - besides;
  EXPECT_GE(held, 1);
  EXPECT_LE(held, lines + kQuestions) << "held output went out in pieces";
  EXPECT_GT(writeCalls(OutputKind::characterDevice) - besides, lines + kQuestions)
      << "output to a character device was held";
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
  EXPECT_EQ(result.out, billCase(k3Hours).output);
  EXPECT_LT(result.cpuSeconds, 0.25) << "the program spun while it waited";
}

TEST(busy_descriptors, a_full_non_blocking_output_gets_every_byte_of_the_bill) {
  RunOptions options;
  options.input = "5\nTamu\n3\n";
  options.outputKind = OutputKind::slowPipe;
  const RunResult result = runProgram(options);
  EXPECT_TRUE(cleanRun(result));
  EXPECT_EQ(result.out, billCase(k3Hours).output);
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
  const char* sameBillAs;  // a row of bill_cases.txt of the same shape, only shorter
  InputKind kind = InputKind::pipe;
};

TEST(huge_input, keeps_memory_flat_and_the_bill_right) {
  // Four times the growth allowed below: a reader that kept what it passed
  // over would show, and the run stays short under an emulator too.
  constexpr std::size_t k32MiB = std::size_t{32} << 20;
  RunOptions small;
  small.input = "5\nTamu\n3\n";
  const long baselineKiB = runProgram(small).maxResidentKiB;
  const HugeCase cases[] = {
      {"name line", hugeRun(k32MiB, 'n', "5\n", "\n3\n"), "name longer than its room"},
      {"blanks before the hours", hugeRun(k32MiB, ' ', "5\nTamu\n", "4\n"),
       "four hours after blanks"},
      {"digits of the hours", hugeRun(k32MiB, '0', "5\nTamu\n", "2\n"),
       "two hours after leading zeros"},
      // Passed over to its end, to leave the file at the next line.
      {"notes after the hours, from a file", hugeRun(k32MiB, 'n', "5\nTamu\n3 ", "\n"),
       "one answer a line", InputKind::file},
  };
  for (const HugeCase& c : cases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.feed = c.feed;
    options.inputKind = c.kind;
    options.timeLimit = std::chrono::minutes(3);
    const RunResult result = runProgram(options);
    EXPECT_TRUE(cleanRun(result));
    EXPECT_EQ(result.out, billCase(c.sameBillAs).output);
    EXPECT_LT(result.maxResidentKiB, baselineKiB + 8 * 1024) << "memory grew with the input";
  }
}

}  // namespace
