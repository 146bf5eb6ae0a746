// The program's output: written through at once to a terminal, held back
// elsewhere, amounts in plain decimal, and nothing after a failed write.
#include "output.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using warnet::Output;

// Keeps each write as one piece; can be told to fail from some write on.
class RecordingSink final : public warnet::OutputSink {
 public:
  // The number of writes kept so far is the index of the coming one. A refused write is not kept,
  // so the index stands still and every later write is refused too.
  bool write(std::string_view text) override {
    if (failFromWrite >= 0 && static_cast<int>(writes.size()) >= failFromWrite) {
      ++refusedWrites;
      return false;
    }
    writes.emplace_back(text);
    return true;
  }
  std::string all() const {
    std::string joined;
    for (const std::string& w : writes) {
      joined += w;
    }
    return joined;
  }
  std::vector<std::string> writes;
  // Negative means no write fails; 0 would refuse the very first.
  int failFromWrite = -1;
  int refusedWrites = 0;
};

TEST(output, goes_out_piece_by_piece_to_a_terminal) {
  RecordingSink sink;
  Output out(sink, Output::Mode::immediate);
  // This text has no line break and no flush follows, so finding it in the sink shows that a
  // prompt is visible before its answer is awaited.
  out.text("Nama Pengguna:\t\t\t   ");
  EXPECT_EQ(sink.writes, std::vector<std::string>{"Nama Pengguna:\t\t\t   "});
  out.amount(3500);
  out.lineBreak();
  EXPECT_EQ(sink.all(), "Nama Pengguna:\t\t\t   3500\n");
}

TEST(output, is_held_back_elsewhere_until_a_line_break_or_a_flush) {
  RecordingSink sink;
  Output out(sink, Output::Mode::held);
  out.text("a prompt: ");
  EXPECT_TRUE(sink.writes.empty());
  out.flush();
  EXPECT_EQ(sink.writes, std::vector<std::string>{"a prompt: "});
  out.text("Rp.");
  out.amount(9500);
  // Still only the prompt: the label and the amount are held until the line break sends them with
  // it as one piece.
  EXPECT_EQ(sink.writes.size(), 1U);
  out.lineBreak();
  EXPECT_EQ(sink.writes, (std::vector<std::string>{"a prompt: ", "Rp.9500\n"}));
  out.flush();
  EXPECT_EQ(sink.writes.size(), 2U) << "an empty flush wrote";
}

TEST(output, keeps_order_when_more_is_held_than_it_has_room_for) {
  RecordingSink sink;
  Output out(sink, Output::Mode::held);
  const std::string small(700, 's');
  const std::string large(5000, 'L');
  out.text(small);
  out.text(small);
  out.text(large);
  out.text("end");
  out.flush();
  // Only the joined text is compared, so the output may cut its writes anywhere as long as nothing
  // is lost, doubled or reordered.
  EXPECT_EQ(sink.all(), small + small + large + "end");
}

TEST(output, prints_amounts_in_plain_decimal) {
  // The fourth value does not fit in 32 bits, and the last has no positive counterpart in 64, so
  // negating it before printing would overflow.
  const std::pair<std::int64_t, const char*> cases[] = {
      {0, "0"},
      {3500, "3500"},
      {-3500, "-3500"},
      {6442450941500, "6442450941500"},
      {std::numeric_limits<std::int64_t>::min(), "-9223372036854775808"},
  };
  for (const auto& [value, text] : cases) {
    RecordingSink sink;
    Output out(sink, Output::Mode::held);
    out.amount(value);
    out.flush();
    EXPECT_EQ(sink.all(), text);
  }
}

TEST(output, drops_everything_after_a_failed_write) {
  for (const Output::Mode mode : {Output::Mode::immediate, Output::Mode::held}) {
    RecordingSink sink;
    // Immediate mode delivers "first" and is refused at its line break; held mode delivers
    // "first\n" whole and is refused at "second\n". Either way a further attempt would raise the
    // count to 2.
    sink.failFromWrite = 1;
    Output out(sink, mode);
    out.text("first");
    out.lineBreak();
    out.text("second");
    out.lineBreak();
    out.text("third");
    out.lineBreak();
    EXPECT_EQ(sink.refusedWrites, 1) << "wrote again after a failure";
  }
}

}  // namespace
