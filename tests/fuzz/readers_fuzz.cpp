// Fuzz target: the answer readers driven as the dialogue drives them
// (readNumber, readLine, readNumber) through the line source over input
// split into reads, and the tariff rule and the amount printing driven
// with the hours read.
//
// Input layout: the first byte chooses how the rest is read
//   bit 0     reads cut at points the typed bytes choose; else reads all
//             of the read size
//   bit 1     the input ends in a failed read rather than its end
//   bits 2-7  the read size: 0 means 512 bytes, n means 8 * n bytes; the
//             longest read when cut
// and the rest is what the operator typed.
//
// Besides "no crash", it checks what must always hold, against an oracle
// that divides the whole typed text into the three answers by the rules
// alone, written independently of the readers, and aborts when something
// does not; the answers must also be those of the same input read whole.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>

#include "line_source.h"
#include "output.h"
#include "readers.h"
#include "tariff.h"

namespace {

constexpr std::int32_t kUntouched = 0x5eed5eed;
constexpr char kUntouchedByte = 'Z';

void require(bool holds, const char* what) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", what);
    std::abort();
  }
}

class FuzzedReads final : public warnet::InputSource {
 public:
  // `cut`: each read is as long as the byte it starts at chooses, up to
  // `readSize`; else every read is `readSize` long.
  FuzzedReads(std::string_view typed, std::size_t readSize, bool failAtEnd, bool cut = false)
      : typed_(typed), readSize_(readSize), failAtEnd_(failAtEnd), cut_(cut) {}
  std::ptrdiff_t fetch(char* buffer, std::size_t capacity) override {
    ++fetches;
    if (typed_.empty()) {
      return failAtEnd_ ? -1 : 0;
    }
    const std::size_t wanted =
        cut_ ? 1 + static_cast<unsigned char>(typed_.front()) * 7U % readSize_ : readSize_;
    const std::size_t size = std::min({capacity, wanted, typed_.size()});
    std::memcpy(buffer, typed_.data(), size);
    typed_.remove_prefix(size);
    return static_cast<std::ptrdiff_t>(size);
  }
  int fetches = 0;

 private:
  std::string_view typed_;
  std::size_t readSize_;
  bool failAtEnd_;
  bool cut_;
};

class CountingOutput final : public warnet::PendingOutput {
 public:
  void flush() override { ++flushes; }
  int flushes = 0;
};

class TextSink final : public warnet::OutputSink {
 public:
  bool write(std::string_view text) override {
    written.append(text);
    return true;
  }
  std::string written;
};

// The number rule, spelled out on a whole string: where `at` starts, what
// the reader must give, and where it leaves off.
std::optional<std::int32_t> oracleNumber(const std::string& s, std::size_t& at) {
  at = std::min(s.find_first_not_of(" \t\n\v\f\r", at), s.size());
  bool negative = false;
  if (at < s.size() && (s[at] == '+' || s[at] == '-')) {
    negative = s[at++] == '-';
  }
  if (at >= s.size() || s[at] < '0' || s[at] > '9') {
    return std::nullopt;
  }
  std::uint64_t radix = 10;
  std::string_view digits = "0123456789";
  if (s[at] == '0') {
    ++at;
    radix = 8;
    digits = "01234567";
    if (at < s.size() && (s[at] == 'x' || s[at] == 'X')) {
      ++at;
      radix = 16;
      digits = "0123456789abcdef";
      if (at >= s.size() ||
          digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(s[at])))) ==
              std::string_view::npos) {
        return std::nullopt;
      }
    }
  }
  std::uint64_t value = 0;
  for (; at < s.size(); ++at) {
    const std::size_t digit =
        digits.find(static_cast<char>(std::tolower(static_cast<unsigned char>(s[at]))));
    if (digit == std::string_view::npos) {
      break;
    }
    value = (value * radix + digit) & 0xffffffffU;
  }
  if (negative) {
    value = (0x100000000U - value) & 0xffffffffU;
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

std::optional<std::int32_t> readChecked(warnet::NumberReader& numbers) {
  std::int32_t value = kUntouched;
  if (!numbers.readNumber(value)) {
    require(value == kUntouched, "a failed readNumber changed its variable");
    require(numbers.failed(), "a failed readNumber left the reader good");
    return std::nullopt;
  }
  return value;
}

// The three answers by the rules, from the whole typed text: the number
// from the start, the name from the line after the number's, the hours
// from what followed the number on its line, then from the line after the
// name's.
struct Expected {
  std::optional<std::int32_t> computer;
  std::string nameLine;  // up to its line feed or the end of the input
  bool nameLineEnded = false;
  std::optional<std::int32_t> hours;
};

// Just past the line feed at or after `from`, or the end of `text`.
std::size_t endOfLine(const std::string& text, std::size_t from) {
  const std::size_t lineFeed = text.find('\n', from);
  return lineFeed == std::string::npos ? text.size() : lineFeed + 1;
}

Expected expectedAnswers(std::string_view typed) {
  if (typed.starts_with("\xEF\xBB\xBF")) {
    typed.remove_prefix(3);
  }
  std::string text;
  std::copy_if(typed.begin(), typed.end(), std::back_inserter(text),
               [](char c) { return c != '\r'; });
  Expected expected;
  std::size_t at = 0;
  expected.computer = oracleNumber(text, at);
  const std::size_t nameStart = endOfLine(text, at);
  std::string rest = text.substr(at, nameStart - at);
  if (rest.size() > warnet::kKeptRestLimit) {
    rest = rest.substr(0, warnet::kKeptRestLimit) + "\n";
  }
  const std::size_t nameEnd = endOfLine(text, nameStart);
  expected.nameLineEnded = nameEnd > nameStart && text[nameEnd - 1] == '\n';
  expected.nameLine =
      text.substr(nameStart, nameEnd - nameStart - (expected.nameLineEnded ? 1 : 0));
  if (expected.computer) {
    std::size_t from = 0;
    expected.hours = oracleNumber(rest + text.substr(nameEnd), from);
  }
  return expected;
}

void checkName(const char* name, bool named, const Expected& expected, bool failAtEnd) {
  const std::string& line = expected.nameLine;
  // A name that fills its room ends the reading of its line: no end or
  // failure after it is seen.
  const bool expectNamed = expected.nameLineEnded || line.size() >= warnet::kNameCapacity - 1 ||
                           (!line.empty() && !failAtEnd);
  require(named == expectNamed, "readLine's result is not the rule's");
  if (line.empty() && !expected.nameLineEnded) {
    for (std::size_t i = 0; i < warnet::kNameCapacity; ++i) {
      require(name[i] == kUntouchedByte, "readLine changed the storage without a line");
    }
    return;
  }
  // A typed zero byte is kept like any other, so compare the bytes stored.
  const std::string stored = line.substr(0, warnet::kNameCapacity - 1);
  require(name[stored.size()] == '\0', "the name is not terminated in its room");
  require(std::memcmp(name, stored.data(), stored.size()) == 0,
          "the name is not the first 31 characters of its line");
}

void checkBill(std::int32_t hours) {
  const warnet::ChargeBreakdown bill = warnet::chargeFor(hours);
  const std::int64_t further = hours > 1 ? hours * std::int64_t{3000} - 3000 : 0;
  require(bill.firstHour == 3500, "the first hour is not 3500");
  require(bill.furtherHours == further, "the further hours are not the rule's");
  require(bill.total == further + 3500, "the total is not the rule's");
  TextSink sink;
  warnet::Output out(sink, warnet::Output::Mode::held);
  out.amount(bill.total);
  out.flush();
  char expected[32];
  std::snprintf(expected, sizeof expected, "%lld", static_cast<long long>(bill.total));
  require(sink.written == expected, "the total is not printed in plain decimal");
}

struct Answers {
  std::optional<std::int32_t> computer;
  bool named = false;
  char name[warnet::kNameCapacity] = {};
  std::optional<std::int32_t> hours;
};

// The dialogue's three answers from `raw` through the line source, the
// name in exactly its room on the heap, so that a write past it is caught.
Answers answersOf(FuzzedReads& raw) {
  // In storage of its own, made once: a line source is large for a
  // fuzzer's stack, and on the heap each input would map it anew, which
  // was half the fuzzing's time. Its end is still a global's, past which
  // AddressSanitizer catches an access.
  alignas(warnet::LineSource) static unsigned char storage[sizeof(warnet::LineSource)];
  const std::unique_ptr<warnet::LineSource, void (*)(warnet::LineSource*)> lines(
      new (storage) warnet::LineSource(raw), [](warnet::LineSource* made) { made->~LineSource(); });
  CountingOutput output;
  warnet::NumberReader numbers(*lines, output);
  warnet::LineReader names(*lines);
  Answers got;
  got.computer = readChecked(numbers);
  const std::unique_ptr<char[]> name(new char[warnet::kNameCapacity]);
  std::memset(name.get(), kUntouchedByte, warnet::kNameCapacity);
  got.named =
      names.readLine(std::span<char, warnet::kNameCapacity>(name.get(), warnet::kNameCapacity));
  std::memcpy(got.name, name.get(), warnet::kNameCapacity);
  const int flushesBefore = output.flushes;
  const int fetchesBefore = raw.fetches;
  got.hours = readChecked(numbers);
  if (!got.computer) {
    require(!got.hours, "readNumber succeeded after a failure");
    require(raw.fetches == fetchesBefore, "a failed reader fetched again");
    require(output.flushes == flushesBefore, "a failed reader wrote output out");
  }
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool cutReads = (data[0] & 1) != 0;
  const bool failAtEnd = (data[0] & 2) != 0;
  const std::size_t readSize = (data[0] >> 2) == 0 ? 512 : std::size_t{8} * (data[0] >> 2);
  const std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);
  FuzzedReads reads(typed, readSize, failAtEnd, cutReads);
  const Answers got = answersOf(reads);

  const Expected expected = expectedAnswers(typed);
  require(got.computer == expected.computer, "the computer number is not the rule's");
  require(got.hours == expected.hours, "the hours are not the rule's");
  checkName(got.name, got.named, expected, failAtEnd);
  FuzzedReads whole(typed, warnet::kBulkReadSize, failAtEnd);
  const Answers once = answersOf(whole);
  require(once.computer == got.computer && once.hours == got.hours && once.named == got.named &&
              std::memcmp(once.name, got.name, warnet::kNameCapacity) == 0,
          "the answers depend on where the reads were cut");
  // The dialogue bills 0 hours for an answer that could not be read; every
  // value read is a possible hours answer, so bill both.
  checkBill(got.computer.value_or(0));
  checkBill(got.hours.value_or(0));
  return 0;
}
