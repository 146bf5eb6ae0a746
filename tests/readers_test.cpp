// The line source and the two answer readers over it, on scripted reads of
// the raw input: the numbers and the name each answer gives, and where the
// input is left, however the reads cut it.
#include "readers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "line_source.h"
#include "support/scripted_input.h"

namespace {

using warnet_test::ScriptedInput;

constexpr std::int32_t kMost = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kLeast = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kUntouched = 424242;

// Records when pending output was written out, measured in fetches made.
class RecordingOutput final : public warnet::PendingOutput {
 public:
  explicit RecordingOutput(const ScriptedInput* input = nullptr) : input_(input) {}
  void flush() override {
    ++flushes;
    fetchesAtLastFlush = input_ != nullptr ? input_->fetches() : -1;
  }
  int flushes = 0;
  int fetchesAtLastFlush = -1;

 private:
  const ScriptedInput* input_;
};

std::optional<std::int32_t> readOne(warnet::NumberReader& reader) {
  std::int32_t value = kUntouched;
  if (!reader.readNumber(value)) {
    EXPECT_EQ(value, kUntouched) << "a failed read changed its variable";
    return std::nullopt;
  }
  return value;
}

struct NumberCase {
  std::string typed;
  std::optional<std::int32_t> first;
  // What a second read of the same input gives: the leftovers of the first.
  std::optional<std::int32_t> second;
};

TEST(number_reader, reads_integer_constants_and_keeps_what_follows) {
  const std::optional<std::int32_t> fails;
  const NumberCase cases[] = {
      {"5\n", 5, fails},
      {"5 3\n", 5, 3},
      {"  \t\v\f\r\n 42\n", 42, fails},
      {"010\n", 8, fails},
      {"0x1F\n", 31, fails},
      {"0X1f\n", 31, fails},
      {"-0x10\n", -16, fails},
      {"+012\n", 10, fails},
      {"0128\n", 10, 8},
      {"08\n", 0, 8},
      {"0\n", 0, fails},
      {"0000\n", 0, fails},
      {"-0\n", 0, fails},
      {"0x7fffffff\n", kMost, fails},
      {"2147483647\n", kMost, fails},
      {"-2147483648\n", kLeast, fails},
      // Beyond 32 bits the value wraps modulo 2^32, without an error.
      {"2147483648\n", kLeast, fails},
      {"4294967295\n", -1, fails},
      {"4294967297\n", 1, fails},
      {"-2147483649\n", kMost, fails},
      {"0xFFFFFFFF\n", -1, fails},
      {"037777777777\n", -1, fails},
      {"18446744073709551617\n", 1, fails},
      // The number ends at the first character that is not its digit.
      {"5abc\n", 5, fails},
      {"2.5\n", 2, fails},
      {"0x1fg\n", 31, fails},
      // The hexadecimal digits at their edges, and a 0 right after the 0x.
      {"0xa\n", 10, fails},
      {"0xA\n", 10, fails},
      {"0xf\n", 15, fails},
      {"0xF\n", 15, fails},
      {"0x05\n", 5, fails},
      {"0x0\n", 0, fails},
      {"0xFG\n", 15, fails},
      {"0xa`\n", 10, fails},
      {"12", 12, fails},
      // Failures.
      {"abc\n", fails, fails},
      {"-\n", fails, fails},
      {"+\n", fails, fails},
      {"- 5\n", fails, fails},
      {"--5\n", fails, fails},
      {"+-5\n", fails, fails},
      {"0x\n", fails, fails},
      {"0xg\n", fails, fails},
      {"", fails, fails},
      {"   \n\n", fails, fails},
      // Bytes from 0x80 up are never white space, whatever the locale.
      {"\xa0"
       "5\n",
       fails, fails},
      {"\x85"
       "5\n",
       fails, fails},
  };
  for (const NumberCase& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.typed));
    ScriptedInput input{c.typed};
    warnet::LineSource lines(input);
    RecordingOutput output;
    warnet::NumberReader reader(lines, output);
    EXPECT_EQ(readOne(reader), c.first);
    EXPECT_EQ(readOne(reader), c.second);
  }
}

// The characters between 9 and A are no digits in any radix.
TEST(number_reader, ends_the_digits_at_the_characters_between_9_and_A) {
  for (const char after : std::string(":;<=>?@")) {
    for (const std::string number : {"0x2", "9", "07"}) {
      SCOPED_TRACE(number + after);
      ScriptedInput input{number + after + "\n"};
      warnet::LineSource lines(input);
      RecordingOutput output;
      warnet::NumberReader reader(lines, output);
      EXPECT_EQ(readOne(reader), std::stoi(number, nullptr, 0));
      EXPECT_EQ(readOne(reader), std::nullopt) << "taken as a digit";
    }
  }
}

TEST(number_reader, failure_is_sticky_and_reads_nothing_more) {
  ScriptedInput input{"abc\n", "7\n"};
  warnet::LineSource lines(input);
  RecordingOutput output(&input);
  warnet::NumberReader reader(lines, output);
  EXPECT_EQ(readOne(reader), std::nullopt);
  EXPECT_TRUE(reader.failed());
  const int fetches = input.fetches();
  const int flushes = output.flushes;
  EXPECT_EQ(readOne(reader), std::nullopt);
  EXPECT_EQ(input.fetches(), fetches) << "a failed reader fetched again";
  EXPECT_EQ(output.flushes, flushes) << "a failed reader wrote output out";
}

TEST(number_reader, writes_pending_output_out_before_it_waits) {
  ScriptedInput input{"7\n"};
  warnet::LineSource lines(input);
  RecordingOutput output(&input);
  warnet::NumberReader reader(lines, output);
  EXPECT_EQ(readOne(reader), 7);
  EXPECT_EQ(output.flushes, 1);
  EXPECT_EQ(output.fetchesAtLastFlush, 0);
}

TEST(number_reader, fetches_across_blank_lines_and_long_lines) {
  const std::string blanks(600, ' ');
  struct {
    const char* what;
    ScriptedInput input;
    std::int32_t value;
    int fetches;
  } cases[] = {
      {"blank lines", {"\n", "   \n", "\t7\n"}, 7, 3},
      {"reads of carriage returns only", {"\r", "\r\r\n", "4\r\n"}, 4, 3},
      {"blanks across reads", {blanks, blanks + "9\n"}, 9, 2},
      {"digits across reads", {std::string(700, '0'), "1", "5\n"}, 13, 3},
      {"carriage returns in the digits, past a read",
       {"1" + std::string(70000, '\r') + "2\n"},
       12,
       2},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    warnet::LineSource lines(c.input);
    RecordingOutput output;
    warnet::NumberReader reader(lines, output);
    EXPECT_EQ(readOne(reader), c.value);
    EXPECT_EQ(c.input.fetches(), c.fetches);
  }
}

TEST(number_reader, fetches_the_end_of_input_once_an_answer) {
  const std::pair<const char*, int> cases[] = {
      {"", 1}, {"   ", 2}, {"-", 2}, {"0", 2}, {"0x", 2}, {"12", 2},
  };
  for (const auto& [typed, fetches] : cases) {
    SCOPED_TRACE(typed);
    ScriptedInput input{typed};
    warnet::LineSource lines(input);
    RecordingOutput output;
    warnet::NumberReader reader(lines, output);
    readOne(reader);
    EXPECT_EQ(input.fetches(), fetches) << "fetched again after the end";
  }
}

struct LineCase {
  const char* what;
  ScriptedInput input;
  bool ok;
  std::optional<std::string> stored;  // nullopt: storage left as it was
};

TEST(line_reader, reads_one_line_as_typed) {
  const std::string fits(31, 'a');
  const std::string failure = ScriptedInput::kFailure;
  LineCase cases[] = {
      {"a name", {"Tamu 7\n"}, true, "Tamu 7"},
      {"blanks kept", {"  Tamu\t \n"}, true, "  Tamu\t "},
      {"only blanks", {"   \n"}, true, "   "},
      {"empty line", {"\n"}, true, ""},
      {"bytes past ASCII", {"Bu\xc3\xa9\n"}, true, "Bu\xc3\xa9"},
      {"zero bytes kept", {std::string("Ta\0mu\n", 6)}, true, std::string("Ta\0mu", 5)},
      {"line across fills", {"Ta", "mu\n"}, true, "Tamu"},
      {"end of input ends the line", {"Tamu"}, true, "Tamu"},
      {"one character, then the end of input", {"T"}, true, "T"},
      {"one character, then a failure", {"T", failure}, false, "T"},
      {"no input at all", {}, false, std::nullopt},
      {"reading fails at once", {failure}, false, std::nullopt},
      {"reading fails partway", {"Tamu", failure}, false, "Tamu"},
      {"exactly the room", {fits + "\n"}, true, fits},
      {"one past the room", {fits + "b\n"}, true, fits},
      {"far past the room", {fits + std::string(1000, 'b') + "\n"}, true, fits},
      {"past the room to the end of input", {fits + "bbb"}, true, fits},
      // What does not fit is never read, so a failure there is not seen.
      {"reading fails past the room", {fits + "bbb", failure}, true, fits},
  };
  for (LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    warnet::LineSource lines(c.input);
    warnet::LineReader reader(lines);
    // Guard bytes after the name's room show any write past it.
    std::array<char, warnet::kNameCapacity + 8> storage{};
    storage.fill('#');
    const bool ok = reader.readLine(std::span(storage).first<warnet::kNameCapacity>());
    EXPECT_EQ(ok, c.ok);
    if (c.stored) {
      EXPECT_EQ(std::string(storage.data(), c.stored->size()), *c.stored);
      EXPECT_EQ(storage[c.stored->size()], '\0');
    } else {
      EXPECT_EQ(storage[0], '#');
    }
    for (std::size_t i = warnet::kNameCapacity; i < storage.size(); ++i) {
      ASSERT_EQ(storage[i], '#') << "written past the name's room at " << i;
    }
  }
}

TEST(line_reader, drops_the_rest_of_a_long_line_and_goes_on_at_the_next) {
  ScriptedInput raw{std::string(600, 'n') + "\nne\rxt\n"};
  warnet::LineSource input(raw);
  warnet::LineReader reader(input);
  char name[warnet::kNameCapacity];
  ASSERT_TRUE(reader.readLine(name));
  EXPECT_EQ(std::string(name), std::string(31, 'n'));
  ASSERT_TRUE(reader.readLine(name));
  EXPECT_EQ(std::string(name), "next");
}

// The dialogue's order: number, name, number, each reader with its own
// buffer over the same input.
struct Answers {
  std::optional<std::int32_t> computer;
  bool named;
  std::string name;
  std::optional<std::int32_t> hours;
};

Answers answer(warnet::LineSource& input) {
  RecordingOutput output;
  warnet::NumberReader numbers(input, output);
  warnet::LineReader lines(input);
  Answers got{};
  got.computer = readOne(numbers);
  char name[warnet::kNameCapacity] = "(none)";
  got.named = lines.readLine(name);
  got.name = name;
  got.hours = readOne(numbers);
  return got;
}

TEST(dialogue_readers, divide_typed_lines_between_the_answers) {
  struct {
    const char* what;
    ScriptedInput input;
    std::optional<std::int32_t> computer;
    std::string name;
    std::optional<std::int32_t> hours;
    std::size_t linesUnread;
  } cases[] = {
      {"a line each", {"5\n", "Tamu 7\n", "3\n", "later\n"}, 5, "Tamu 7", 3, 1},
      // The name never comes from the number's line; the hours come from
      // what the number left there, without waiting for another line.
      {"both numbers on one line", {"5 3\n", "Tamu\n", "later\n"}, 5, "Tamu", 3, 1},
      {"08 leaves the 8", {"08\n", "Tamu\n", "later\n"}, 0, "Tamu", 8, 1},
      {"trailing blanks are harmless", {"5   \n", "Tamu\n", "3\n"}, 5, "Tamu", 3, 0},
      {"a bad number fails the hours at once",
       {"5abc\n", "Tamu\n", "3\n"},
       5,
       "Tamu",
       std::nullopt,
       1},
      {"a failed number still lets the name be read",
       {"x\n", "Tamu\n", "3\n"},
       std::nullopt,
       "Tamu",
       std::nullopt,
       1},
      // The line the number failed on is its own, though it took nothing.
      {"a number failed after a blank line",
       {"\nx\nTamu\n3\n"},
       std::nullopt,
       "Tamu",
       std::nullopt,
       0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    warnet::LineSource input(c.input);
    const Answers got = answer(input);
    EXPECT_EQ(got.computer, c.computer);
    EXPECT_TRUE(got.named);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.hours, c.hours);
    EXPECT_EQ(c.input.fillsLeft(), c.linesUnread);
  }
}

// Every byte the number reader is handed, each taken, until the end.
std::string numberBytes(warnet::LineSource& lines) {
  std::string bytes;
  for (int c = lines.peek(warnet::Reader::number); c >= 0; c = lines.peek(warnet::Reader::number)) {
    bytes += static_cast<char>(c);
    lines.take(warnet::Reader::number);
  }
  return bytes;
}

// A pipe or a file: reads end wherever its writer's pieces end, and are
// asked for in large blocks. No carriage return ever reaches a reader.
TEST(line_source, hands_out_bytes_without_carriage_returns_whatever_the_reads) {
  ScriptedInput raw{"5\r\nTamu\n3\n", "Ta", "mu\n", "\r", "\r\r", std::string(600, 'x') + "\n",
                    "e\rnd"};
  warnet::LineSource lines(raw);
  EXPECT_EQ(numberBytes(lines), "5\nTamu\n3\nTamu\n" + std::string(600, 'x') + "\nend");
  EXPECT_EQ(raw.largestRequest(), warnet::kBulkReadSize);
}

// A terminal in line mode ends a read early only where the typist did
// (Ctrl+D after text): the line ends there, line feed or not, and the
// name is the next one typed. From a pipe the same reads are one line.
TEST(line_source, ends_a_line_at_a_short_read_of_a_terminal) {
  struct {
    const char* what;
    bool typed;
    std::string name;
    std::optional<std::int32_t> hours;
  } cases[] = {
      {"typed in line mode", true, "Tamu", 3},
      {"from a pipe", false, "3", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedInput raw{"5" + std::string(20, ' '), "Tamu\n", "3\n"};
    if (c.typed) {
      raw.typedInLineMode();
    }
    warnet::LineSource input(raw);
    const Answers got = answer(input);
    EXPECT_EQ(got.computer, 5);
    EXPECT_EQ(got.name, c.name);
    EXPECT_EQ(got.hours, c.hours);
    EXPECT_EQ(raw.largestRequest(), c.typed ? warnet::kTypedReadSize : warnet::kBulkReadSize);
  }
}

// The rest of the number's line, kept for the hours while the name is read,
// ends where its line ended, however that was: the hours never read on
// into a later line, whose 4 they would otherwise glue to the 3.
TEST(line_source, ends_the_kept_rest_where_its_line_ended) {
  // A line as long as a terminal in line mode hands over, ended by a
  // second line end of the terminal's (stty eol), which is no line feed.
  const std::string longestTyped = "5 3" + std::string(4092, ' ') + ";";
  struct {
    const char* what;
    bool typed;
    std::vector<std::string> reads;
    bool named;
  } cases[] = {
      {"a line feed", false, {"5 3\n", "Tamu\n", "4\n"}, true},
      {"Ctrl+D after text", true, {"5 3", "Tamu\n", "4\n"}, true},
      {"Ctrl+D after a carriage return", true, {"5 3\r", "Tamu\n", "4\n"}, true},
      {"the longest line, ended by eol", true, {longestTyped, "Tamu\n", "4\n"}, true},
      // A named pipe read to its end, then opened by another writer.
      {"the end of the input", false, {"5 3", "", "4\n"}, false},
      {"the end of the input, Ctrl+D alone", true, {"5 3", "", "4\n"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedInput raw(c.reads);
    if (c.typed) {
      raw.typedInLineMode();
    }
    warnet::LineSource input(raw);
    const Answers got = answer(input);
    EXPECT_EQ(got.computer, 5);
    EXPECT_EQ(got.named, c.named);
    EXPECT_EQ(got.name, c.named ? "Tamu" : "(none)");
    EXPECT_EQ(got.hours, 3);
  }
}

TEST(line_source, keeps_count_of_what_it_read_ahead_and_passes_failures_on) {
  using warnet::Reader;
  ScriptedInput raw{"5\nTamu\n", ScriptedInput::kFailure};
  warnet::LineSource lines(raw);
  EXPECT_EQ(raw.fetches(), 0) << "read before a reader asked";
  EXPECT_EQ(lines.peek(Reader::number), '5');
  EXPECT_EQ(lines.readAhead(), 7U);
  lines.take(Reader::number);
  EXPECT_EQ(lines.readAhead(), 6U);
  EXPECT_EQ(lines.peek(Reader::name, true), 'T');
  EXPECT_EQ(lines.readAhead(), 5U) << "the rest of the number's line was not passed over";
  for (const char c : std::string("Tamu\n")) {
    EXPECT_EQ(lines.peek(Reader::name), c);
    lines.take(Reader::name);
  }
  EXPECT_EQ(lines.readAhead(), 0U);
  EXPECT_EQ(lines.peek(Reader::number), '\n') << "the rest of the number's line was not kept";
  lines.take(Reader::number);
  EXPECT_FALSE(lines.readFailed());
  EXPECT_EQ(lines.peek(Reader::number), -1);
  EXPECT_TRUE(lines.readFailed());
}

// A byte order mark is passed over at the start of the input, however
// the reads cut it, and only there: a name or a number may hold those
// bytes anywhere else.
TEST(line_source, passes_over_a_byte_order_mark_only_at_the_start) {
  const std::string mark = "\xEF\xBB\xBF";
  struct {
    const char* what;
    std::vector<std::string> reads;
    std::optional<std::int32_t> computer;
    std::string name;
  } cases[] = {
      {"at the start", {mark + "5\r\nTamu\r\n3\r\n"}, 5, "Tamu"},
      {"cut after its first byte", {mark.substr(0, 1), mark.substr(1) + "5\nTamu\n"}, 5, "Tamu"},
      {"cut byte by byte", {"\xEF", "\xBB", "\xBF", "5\nTamu\n"}, 5, "Tamu"},
      {"a read of it alone", {mark, "5\nTamu\n"}, 5, "Tamu"},
      {"its first bytes, then others", {"\xEF\xBB", "5\nTamu\n"}, std::nullopt, "Tamu"},
      {"its first bytes, then the end", {"\xEF\xBB"}, std::nullopt, "(none)"},
      {"at the start of the name", {"5\n" + mark + "Tamu\n3\n"}, 5, mark + "Tamu"},
      {"at the start of a later read", {"5\n", mark + "Tamu\n3\n"}, 5, mark + "Tamu"},
      {"twice at the start", {mark + mark + "5\nTamu\n3\n"}, std::nullopt, "Tamu"},
      {"alone", {mark}, std::nullopt, "(none)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedInput raw(c.reads);
    warnet::LineSource input(raw);
    const Answers got = answer(input);
    EXPECT_EQ(got.computer, c.computer);
    EXPECT_EQ(got.name, c.name);
    EXPECT_LE(raw.largestRequest(), warnet::kBulkReadSize) << "asked for more than its room";
  }
}

// `text` as UTF-16, each character two bytes, the zero byte after it when
// `littleEndian`, before it otherwise.
std::string utf16(const std::string& text, bool littleEndian) {
  std::string wide;
  for (const char c : text) {
    wide += littleEndian ? std::string{c, '\0'} : std::string{'\0', c};
  }
  return wide;
}

// The answers are bytes: a file saved as UTF-16 holds no hours the rules
// can read, with its byte order mark or without, so it bills the minimum.
TEST(dialogue_readers, read_a_file_saved_as_utf16_as_bytes) {
  const std::string answers = "5\r\nTamu\r\n3\r\n";
  const std::string cases[] = {"\xFF\xFE" + utf16(answers, true), utf16(answers, true),
                               "\xFE\xFF" + utf16(answers, false), utf16(answers, false)};
  for (const std::string& typed : cases) {
    SCOPED_TRACE(testing::PrintToString(typed.substr(0, 6)));
    ScriptedInput raw{typed};
    warnet::LineSource input(raw);
    EXPECT_EQ(answer(input).hours, std::nullopt);
  }
}

TEST(dialogue_readers, get_their_own_lines_from_a_chunk_of_several) {
  ScriptedInput raw{"5\nTamu\n3\n"};
  warnet::LineSource input(raw);
  const Answers got = answer(input);
  EXPECT_EQ(got.computer, 5);
  EXPECT_EQ(got.name, "Tamu");
  EXPECT_EQ(got.hours, 3);
}

// The rest of the number's line stays with the number reader, however long
// and however it arrives; the name is the line after it.
TEST(dialogue_readers, keep_the_rest_of_a_long_number_line_for_the_hours) {
  const std::string blanks(600, ' ');
  struct {
    const char* what;
    ScriptedInput raw;
    bool named;
    std::optional<std::int32_t> hours;
  } cases[] = {
      {"600 blanks after the number", {"5" + blanks + "\nTamu\n3\n"}, true, 3},
      {"blanks across reads", {"5" + blanks, blanks + "\nTamu\n3\n"}, true, 3},
      {"the hours after them", {"5 3" + blanks + "\nTamu\n"}, true, 3},
      {"the hours at the far end", {"5" + blanks + "3\nTamu\n"}, true, 3},
      {"CR LF after 510 blanks", {"5" + std::string(510, ' ') + "\r\nTamu\r\n3\r\n"}, true, 3},
      {"CR LF across reads", {"5" + blanks + "\r", "\nTamu\r\n3\r\n"}, true, 3},
      {"text at the far end", {"5" + blanks + "abc\nTamu\n3\n"}, true, std::nullopt},
      {"the end of input", {"5" + blanks}, false, std::nullopt},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.what);
    warnet::LineSource input(c.raw);
    const Answers got = answer(input);
    EXPECT_EQ(got.computer, 5);
    EXPECT_EQ(got.named, c.named);
    EXPECT_EQ(got.name, c.named ? "Tamu" : "(none)");
    EXPECT_EQ(got.hours, c.hours);
  }
}

// What the name passed over of the number's line is read by one number
// after another, each from where the last stopped.
TEST(dialogue_readers, keep_the_rest_of_the_number_line_for_every_number_after_the_name) {
  ScriptedInput raw{"5 3" + std::string(600, ' ') + "4\nTamu\n"};
  warnet::LineSource input(raw);
  RecordingOutput output;
  warnet::NumberReader numbers(input, output);
  warnet::LineReader lines(input);
  EXPECT_EQ(readOne(numbers), 5);
  char name[warnet::kNameCapacity];
  ASSERT_TRUE(lines.readLine(name));
  EXPECT_EQ(std::string(name), "Tamu");
  EXPECT_EQ(readOne(numbers), 3);
  EXPECT_EQ(readOne(numbers), 4);
  EXPECT_EQ(readOne(numbers), std::nullopt);
}

TEST(dialogue_readers, drop_what_is_kept_beyond_its_bound_as_if_the_line_ended_there) {
  // Of what follows the 5, the bound keeps the blanks and the 12.
  const std::string blanks(warnet::kKeptRestLimit - 2, ' ');
  ScriptedInput raw{"5" + blanks + "1234\nTamu\n7\n"};
  warnet::LineSource input(raw);
  const Answers got = answer(input);
  EXPECT_EQ(got.name, "Tamu");
  EXPECT_EQ(got.hours, 12);
}

// A name far longer than its room, read in large blocks: what follows its
// line is still there for the hours, and once the hours' line is ended,
// what was read beyond it is counted exactly, to be given back to a file.
TEST(dialogue_readers, pass_over_a_long_name_and_count_exactly_what_was_read_beyond) {
  const std::string used = "5\n" + std::string(3 * warnet::kBulkReadSize + 100, 'n') + "\n3\n";
  const std::string typed = used + "after\n" + std::string(70000, 'x');
  // A file's reads give whole blocks; a pipe's, whatever its writer wrote.
  for (const std::size_t piece : {warnet::kBulkReadSize, std::size_t{1000}, std::size_t{7}}) {
    SCOPED_TRACE(piece);
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < typed.size(); at += piece) {
      reads.push_back(typed.substr(at, piece));
    }
    ScriptedInput raw(reads);
    warnet::LineSource input(raw);
    const Answers got = answer(input);
    EXPECT_EQ(got.name, std::string(31, 'n'));
    EXPECT_EQ(got.hours, 3);
    input.finishLastLine();
    const std::size_t delivered = (used.size() + piece - 1) / piece * piece;
    EXPECT_EQ(input.readAhead(), delivered - used.size());
  }
}

// One run of the program's readers over `raw`: the three answers through
// the line source, then the last answer's line taken off the input.
struct DialogueRun {
  Answers answers;
  // How far into a file the run leaves it: what was read, less what is
  // given back.
  std::size_t offset = 0;
};

DialogueRun runOver(ScriptedInput& raw) {
  warnet::LineSource input(raw);
  DialogueRun run{answer(input)};
  input.finishLastLine();
  run.offset = raw.delivered() - input.readAhead();
  return run;
}

enum class Kind { file, pipe, lineModeTerminal, characterModeTerminal };

// The reads of a pipe or a terminal end where its writer stops writing and
// keeps it open; a file ends.
std::unique_ptr<ScriptedInput> inputOf(Kind kind, std::vector<std::string> reads) {
  using warnet::RestOfLastLine;
  if (kind != Kind::file) {
    reads.push_back(ScriptedInput::kHeldOpen);
  }
  auto raw = std::make_unique<ScriptedInput>(reads);
  if (kind == Kind::lineModeTerminal) {
    raw->typedInLineMode();
  }
  raw->restOfLastLineIs(kind == Kind::pipe                    ? RestOfLastLine::leftAlone
                        : kind == Kind::characterModeTerminal ? RestOfLastLine::onlyWhatIsThere
                                                              : RestOfLastLine::readToItsEnd);
  return raw;
}

std::string notes(std::size_t size) { return std::string(size, 'n'); }
std::string blanks(std::size_t size) { return std::string(size, ' '); }
std::string repeated(const std::string& piece, std::size_t times) {
  std::string all;
  for (std::size_t i = 0; i < times; ++i) {
    all += piece;
  }
  return all;
}

struct DialogueCase {
  const char* what;
  Kind kind;
  std::vector<std::string> reads;
  std::optional<std::int32_t> computer;
  std::optional<std::int32_t> hours;
  std::optional<std::size_t> offset;  // checked where given
};

void checkDialogue(const DialogueCase& c) {
  SCOPED_TRACE(c.what);
  const std::unique_ptr<ScriptedInput> raw = inputOf(c.kind, c.reads);
  const DialogueRun run = runOver(*raw);
  EXPECT_EQ(run.answers.computer, c.computer);
  EXPECT_EQ(run.answers.hours, c.hours);
  if (c.offset) {
    EXPECT_EQ(run.offset, *c.offset);
  }
  EXPECT_EQ(raw->waitsForEver(), 0) << "waited for input the answers do not need";
}

// Each row is a shape of input on which a slip in the line source gives
// other answers or leaves the input elsewhere. Each string is one read;
// a pipe's or a terminal's writer then keeps it open.
TEST(dialogue_readers, read_every_shape_of_long_line_and_leave_the_input_after_it) {
  constexpr std::size_t k64KiB = std::size_t{64} * 1024;  // the documented bound
  // What follows the 5 is the bound's blanks(k64KiB - 2) + "12", to the end
  // of a read.
  std::vector<std::string> boundAtAReadsEnd{"5" + blanks(511)};
  boundAtAReadsEnd.insert(boundAtAReadsEnd.end(), 15, blanks(4096));
  boundAtAReadsEnd.insert(boundAtAReadsEnd.end(),
                          {blanks(k64KiB - 2 - 511 - 15 * 4096) + "12", "34\nTamu\n7\n"});
  const DialogueCase cases[] = {
      {"the number's long rest kept over the name",
       Kind::file,
       {"5" + blanks(1200) + "\nTamu\n3\n"},
       5,
       3,
       1209},
      {"its line feed after 511 blanks",
       Kind::pipe,
       {"5" + blanks(511) + "\n", "Tamu\n3\n"},
       5,
       3,
       {}},
      // The first read takes a whole read's bytes; the line feed comes next.
      {"its line feed in the read after a whole read",
       Kind::pipe,
       {"5" + blanks(k64KiB - 1) + "\n", "Tamu\n3\n"},
       5,
       3,
       {}},
      {"a read of one byte in the rest",
       Kind::pipe,
       {"5" + blanks(511), "\n", "Tamu\n", "3\n"},
       5,
       3,
       {}},
      {"a kept rest of exactly the bound at a read's end", Kind::pipe, boundAtAReadsEnd, 5, 12, {}},
      {"the bound is 64 KiB",
       Kind::file,
       {"5" + blanks(k64KiB - 2) + "1234\nTamu\n7\n"},
       5,
       12,
       {}},
      {"blanks pending after the hours and no line feed",
       Kind::pipe,
       {"5\nTamu\n3" + blanks(511)},
       5,
       3,
       {}},
      {"a whole read pending and no line feed",
       Kind::pipe,
       {"5\nTamu\n3" + blanks(k64KiB - 8)},
       5,
       3,
       {}},
      {"a pending line moved to the front",
       Kind::pipe,
       {"5\nTamu\n" + blanks(504) + "12", "34\n"},
       5,
       1234,
       {}},
      {"a name of 40 characters", Kind::file, {"5\n" + notes(40) + "\n3\nnext\n"}, 5, 3, 45},
      {"a name of 600 characters after both numbers",
       Kind::file,
       {"5 3\n" + notes(600) + "\nnext\n"},
       5,
       3,
       605},
      {"a carriage return inside a number after 511 blanks",
       Kind::file,
       {blanks(511) + "1\r2\nTamu\n3\n"},
       12,
       3,
       {}},
      {"a carriage return at a read's start, inside a number",
       Kind::file,
       {blanks(k64KiB - 1) + "1\r2\nTamu\n3\n"},
       12,
       3,
       {}},
      // Typed at a terminal in line mode: Ctrl+D hands over what is typed
      // so far without a line feed.
      {"Ctrl+D after the name, then Enter",
       Kind::lineModeTerminal,
       {"5\n", "Tamu", "\n", "3\n"},
       5,
       3,
       {}},
      {"Ctrl+D after 511 bytes",
       Kind::lineModeTerminal,
       {"5" + blanks(510), "Tamu\n", "3\n"},
       5,
       3,
       {}},
      {"Ctrl+D after 512 bytes",
       Kind::lineModeTerminal,
       {"5" + blanks(511), "Tamu\n", "3\n"},
       5,
       3,
       {}},
      {"a quoted line feed, then two Ctrl+D",
       Kind::lineModeTerminal,
       {"\n5" + blanks(99), blanks(412), "Tamu\n", "3\n"},
       5,
       3,
       {}},
      {"Ctrl+D after the longest line a terminal holds",
       Kind::lineModeTerminal,
       {"5" + blanks(4094), "Tamu\n", "3\n"},
       5,
       3,
       {}},
      {"a carriage return typed alone inside a number (Ctrl+V Ctrl+M, Ctrl+D)",
       Kind::lineModeTerminal,
       {"5\n", "Tamu\n", "1", "\r", "2\n"},
       5,
       12,
       {}},
      {"Ctrl+D after a digit, then more digits",
       Kind::lineModeTerminal,
       {"5\n", "Tamu\n", "7", "5\n"},
       5,
       75,
       {}},
      // Carriage returns are out before a line is cut at the name's room.
      {"600 carriage returns after a name",
       Kind::file,
       {"5\nTamu" + std::string(600, '\r') + "\n3\nNEXT\n"},
       5,
       3,
       609},
      {"carriage returns past a read after a name",
       Kind::file,
       {"5\nTamu" + std::string(k64KiB, '\r') + "\n3\nNEXT\n"},
       5,
       3,
       k64KiB + 9},
      {"carriage returns to a read's end before a name",
       Kind::pipe,
       {"5\n" + std::string(600, '\r'), "Tamu\n3\nNEXT\n"},
       5,
       3,
       {}},
      {"carriage returns across reads before a name",
       Kind::pipe,
       {"5\n" + std::string(300, '\r'), std::string(300, '\r') + "Tamu\n3\nNEXT\n"},
       5,
       3,
       {}},
      {"a name's CR LF after 509 carriage returns",
       Kind::file,
       {"5\r\nAni" + std::string(509, '\r') + "\r\n4\r\nNEXT\r\n"},
       5,
       4,
       520},
      // Its CR the last byte of the first read, its LF the first of the next.
      {"a name's CR LF across a read's end",
       Kind::file,
       {"5\r\nAni" + std::string(k64KiB - 7, '\r') + "\r\n4\r\nNEXT\r\n"},
       5,
       4,
       k64KiB + 4},
      {"carriage returns in a name after both numbers",
       Kind::file,
       {"5 3\nTamu" + std::string(600, '\r') + "\n7\nBudi\n4\n"},
       5,
       3,
       609},
      {"a line of 600 carriage returns before the hours",
       Kind::file,
       {"5\nTamu\n" + std::string(600, '\r') + "3\n"},
       5,
       3,
       {}},
      {"a line of carriage returns longer than a read before the hours",
       Kind::file,
       {"5\nTamu\n" + std::string(k64KiB, '\r') + "3\n"},
       5,
       3,
       {}},
      {"short blank lines across three blocks",
       Kind::file,
       {"5\nTamu\n" + repeated("  \n", 70000) + "3\n"},
       5,
       3,
       {}},
      {"the longest typed line in one read",
       Kind::lineModeTerminal,
       {"5\n", "Tamu\n", "3" + blanks(4094) + "\n", "next\n"},
       5,
       3,
       4103},
  };
  for (const DialogueCase& c : cases) {
    checkDialogue(c);
  }
}

// The last answer's line ends with the run: a file is left at the start of
// the next line, a terminal keeps nothing of the line, and a pipe whose
// writer keeps it open is not waited on for it.
TEST(dialogue_readers, take_the_rest_of_the_last_answers_line_off_the_input) {
  std::vector<DialogueCase> cases;
  for (const std::size_t line : {513, 600, 5000, 70000}) {
    const std::string hoursLine = "3 " + notes(line - 3) + "\n";
    cases.push_back({"from a file", Kind::file, {"5\nTamu\n" + hoursLine + "7\n"}, 5, 3, 7 + line});
    cases.push_back({"typed in line mode",
                     Kind::lineModeTerminal,
                     {"5\n", "Tamu\n", hoursLine, "7\n"},
                     5,
                     3,
                     7 + line});
    cases.push_back({"from a pipe held open",
                     Kind::pipe,
                     {"5\nTamu\n" + hoursLine.substr(0, line - 1)},
                     5,
                     3,
                     {}});
  }
  const DialogueCase more[] = {
      {"typed in character mode, the rest there",
       Kind::characterModeTerminal,
       {"5\n", "Tamu\n", "3 " + notes(600), notes(7) + "\n", "7\n"},
       5,
       3,
       617},
      {"typed in character mode, the rest not yet",
       Kind::characterModeTerminal,
       {"5\n", "Tamu\n", "3 " + notes(600)},
       5,
       3,
       609},
      {"the hours fail at once after a long name",
       Kind::file,
       {"5abc\n" + notes(600) + "\n3\n"},
       5,
       std::nullopt,
       606},
      {"the hours fail at once on a long first line's rest",
       Kind::file,
       {"5abc" + blanks(600) + "\nTamu\n3\n"},
       5,
       std::nullopt,
       610},
  };
  cases.insert(cases.end(), std::begin(more), std::end(more));
  for (const DialogueCase& c : cases) {
    checkDialogue(c);
  }
}

// A pipe that holds more than a block gives the run one block, no more.
TEST(dialogue_readers, read_one_block_of_a_pipe_that_holds_more) {
  const std::unique_ptr<ScriptedInput> raw = inputOf(Kind::pipe, {"5\nTamu\n3\n" + notes(100000)});
  runOver(*raw);
  EXPECT_EQ(raw->delivered(), std::size_t{64} * 1024);
}

// Any input cut into reads at any points gives the same answers as the
// same input read whole, and leaves a file at the same place: the start
// of a line, or its end.
TEST(dialogue_readers, answer_the_same_however_the_input_is_cut_into_reads) {
  std::mt19937 random(20261222);
  const std::string pieces[] = {"5", "3", "0", "x", "a", "-", " ", "\t", "\n", "\r\n", "Tamu",
                                std::string(300, ' '), std::string(520, 'n'), "12",
                                // Long last lines: hours and notes after them.
                                "3 " + notes(511), "4" + blanks(598), "2 " + notes(4998) + "\n",
                                notes(70000),
                                // Carriage returns alone, and in runs longer than a read.
                                "\r", "\r", std::string(600, '\r'), std::string(70000, '\r')};
  int differing = 0;
  for (int dialogue = 0; dialogue < 400; ++dialogue) {
    std::string typed;
    for (int piece = static_cast<int>(random() % 24); piece > 0; --piece) {
      typed += pieces[random() % std::size(pieces)];
    }
    ScriptedInput whole{typed};
    const DialogueRun expected = runOver(whole);
    std::vector<std::string> reads;
    for (std::size_t at = 0; at < typed.size();) {
      const std::size_t size = 1 + random() % 700;
      reads.push_back(typed.substr(at, size));
      at += size;
    }
    ScriptedInput cut(reads);
    const DialogueRun got = runOver(cut);
    const Answers& a = got.answers;
    const Answers& b = expected.answers;
    const bool same = a.computer == b.computer && a.named == b.named && a.name == b.name &&
                      a.hours == b.hours && got.offset == expected.offset;
    const bool atALineStart =
        got.offset == 0 || got.offset == typed.size() || typed[got.offset - 1] == '\n';
    if ((!same || !atALineStart) && ++differing <= 3) {
      ADD_FAILURE() << "answered otherwise or left the file at " << got.offset
                    << " (read whole: " << expected.offset << ") when cut into " << reads.size()
                    << " reads: " << testing::PrintToString(typed.substr(0, 200));
    }
  }
  EXPECT_EQ(differing, 0);
}

}  // namespace
