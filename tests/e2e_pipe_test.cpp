// The built program run the way a script or a redirection runs it: answers
// from a pipe or a file, the bill to a file, no terminal at all.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <thread>

#include "support/run_program.h"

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
    default:
      return "slow_pipe";
  }
}
void PrintTo(InputKind kind, std::ostream* out) { *out << nameOf(kind); }
void PrintTo(OutputKind kind, std::ostream* out) { *out << nameOf(kind); }

}  // namespace warnet_test

namespace {

using warnet_test::InputKind;
using warnet_test::OutputKind;
using warnet_test::RunOptions;
using warnet_test::runProgram;
using warnet_test::RunResult;

// Everything standard output holds after a run: the banner, the three prompts
// run together (the answers typed are never echoed to it), then the bill.
std::string expectedOutput(const std::string& first, const std::string& further,
                           const std::string& total) {
  return "\t\t===============================\t\n"
         "\t\tPROGRAM MENGHITUNG BIAYA WARNET\t\n"
         "\t\t===============================\t\n"
         "\n"
         "Nama Urut Komputer: \t\t   "
         "Nama Pengguna:\t\t\t   "
         "Lama Pemakaian Komputer (Per Jam): "
         "1 Jam Pertama  \t\t  Rp." +
         first +
         "\n"
         "Jam Berikutnya \t\t  Rp." +
         further +
         "\n"
         "Total yang harus dibayar: Rp." +
         total +
         "\n"
         "\n\n";
}

void expectCleanRun(const RunResult& result) {
  EXPECT_FALSE(result.timedOut) << "the program hung";
  EXPECT_TRUE(result.exited) << "ended by signal " << result.signal;
  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.err, "");
}

struct BillCase {
  const char* what;
  std::string answers;
  const char* first;
  const char* further;
  const char* total;
};

const BillCase kBillCases[] = {
    {"one answer a line", "5\nTamu 7\n3\n", "3500", "6000", "9500"},
    {"hours on the number's line", "5 3\nTamu\n", "3500", "6000", "9500"},
    {"text after the number fails the hours", "5abc\nTamu\n3\n", "3500", "0", "3500"},
    {"a fraction fails the hours", "2.5\nTamu\n3\n", "3500", "0", "3500"},
    {"08 leaves 8 for the hours", "08\nTamu\n", "3500", "21000", "24500"},
    {"carriage returns", "5\r\nTamu\r\n3\r\n", "3500", "6000", "9500"},
    {"blank lines before a number", "\n\n5\nTamu\n\n \t\n3\n", "3500", "6000", "9500"},
    {"hexadecimal hours", "1\nA\n0x1F\n", "3500", "90000", "93500"},
    {"octal hours", "1\nA\n010\n", "3500", "21000", "24500"},
    {"one hour", "1\nA\n1\n", "3500", "0", "3500"},
    {"no hours", "1\nA\n0\n", "3500", "0", "3500"},
    {"negative hours", "1\nA\n-5\n", "3500", "0", "3500"},
    {"largest exact 32-bit bill", "1\nA\n715827\n", "3500", "2147478000", "2147481500"},
    {"total beyond 32 bits", "1\nA\n715828\n", "3500", "2147481000", "2147484500"},
    {"most hours there are", "1\nA\n2147483647\n", "3500", "6442450938000", "6442450941500"},
    {"hours wrapped past 32 bits", "1\nA\n4294967297\n", "3500", "0", "3500"},
    {"name longer than its room", "5\n" + std::string(600, 'n') + "\n3\n", "3500", "6000", "9500"},
    {"name longer than a fill", "5\n" + std::string(5000, 'n') + "\n7\n", "3500", "18000", "21500"},
    {"no answers at all", "", "3500", "0", "3500"},
    {"input ends after the name", "5\nTamu", "3500", "0", "3500"},
    {"last answer without a line feed", "5\nTamu\n3", "3500", "6000", "9500"},
    {"no number at the first question", "Tamu\nTamu\n3\n", "3500", "0", "3500"},
};

class bill_from_redirected_answers : public testing::TestWithParam<InputKind> {};

TEST_P(bill_from_redirected_answers, matches_byte_for_byte) {
  for (const BillCase& c : kBillCases) {
    SCOPED_TRACE(c.what);
    RunOptions options;
    options.input = c.answers;
    options.inputKind = GetParam();
    const RunResult result = runProgram(options);
    expectCleanRun(result);
    EXPECT_EQ(result.out, expectedOutput(c.first, c.further, c.total));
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
  expectCleanRun(result);
  EXPECT_EQ(result.out, expectedOutput("3500", "0", "3500"));
}

TEST(dialogue, leaves_unused_input_in_a_file_for_what_runs_next) {
  const std::string answers = "5\nTamu\n3\n";
  RunOptions options;
  options.input = answers + "next customer\n";
  options.inputKind = InputKind::file;
  const RunResult result = runProgram(options);
  expectCleanRun(result);
  EXPECT_EQ(result.inputOffsetAfter, static_cast<long>(answers.size()));
}

class unwritable_output : public testing::TestWithParam<OutputKind> {};

TEST_P(unwritable_output, is_dropped_and_the_run_ends_normally) {
  RunOptions options;
  options.input = "5\nTamu\n3\n";
  options.outputKind = GetParam();
  expectCleanRun(runProgram(options));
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
  expectCleanRun(result);
  EXPECT_EQ(result.out, expectedOutput("3500", "6000", "9500"));
  EXPECT_LT(result.cpuSeconds, 0.25) << "the program spun while it waited";
}

TEST(busy_descriptors, a_full_non_blocking_output_gets_every_byte_of_the_bill) {
  RunOptions options;
  options.input = "5\nTamu\n3\n";
  options.outputKind = OutputKind::slowPipe;
  const RunResult result = runProgram(options);
  expectCleanRun(result);
  EXPECT_EQ(result.out, expectedOutput("3500", "6000", "9500"));
}

// Writes `size` bytes of `fill` in large pieces, then `after`.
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
    expectCleanRun(result);
    EXPECT_EQ(result.out, expectedOutput("3500", c.further, c.total));
    EXPECT_LT(result.maxResidentKiB, baselineKiB + 8 * 1024) << "memory grew with the input";
  }
}

}  // namespace
