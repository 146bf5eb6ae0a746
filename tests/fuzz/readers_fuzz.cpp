// Fuzz target: the answer readers driven as the dialogue drives them
// (readNumber, readLine, readNumber) over input split into fills, and the
// tariff rule and the amount printing driven with the hours read.
//
// Input layout: the first byte chooses how the rest is fetched
//   bit 0     reads cut at points the typed bytes choose; else reads all
//             of the fill size
//   bit 1     the input ends in a failed read rather than its end
//   bits 2-7  the fill size: 0 means 512 bytes, n means 8 * n bytes; the
//             longest read when cut
// and the rest is what the operator typed.
//
// Besides "no crash", it checks what must always hold, against an oracle
// written independently of the readers, and aborts when something does not.
// The readers fetch through the line source, as the program's do; the
// answers must also be those of the same input read whole.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

class FuzzedFills final : public warnet::InputSource {
 public:
  // `cut`: each read is as long as the byte it starts at chooses, up to
  // `fillSize`; else every read is `fillSize` long.
  FuzzedFills(std::string_view typed, std::size_t fillSize, bool failAtEnd, bool cut = false)
      : typed_(typed), fillSize_(fillSize), failAtEnd_(failAtEnd), cut_(cut) {}
  std::ptrdiff_t fetch(char* buffer, std::size_t capacity) override {
    if (typed_.empty()) {
      return failAtEnd_ ? -1 : 0;
    }
    const std::size_t wanted =
        cut_ ? 1 + static_cast<unsigned char>(typed_.front()) * 7U % fillSize_ : fillSize_;
    const std::size_t size = std::min({capacity, wanted, typed_.size()});
    std::memcpy(buffer, typed_.data(), size);
    typed_.remove_prefix(size);
    return static_cast<std::ptrdiff_t>(size);
  }

 private:
  std::string_view typed_;
  std::size_t fillSize_;
  bool failAtEnd_;
  bool cut_;
};

// One reader's view of the input: counts its fetches and keeps what it got,
// carriage returns dropped, for the oracle.
class ReaderView final : public warnet::InputSource {
 public:
  explicit ReaderView(warnet::InputSource& source) : source_(source) {}
  std::ptrdiff_t fetch(char* buffer, std::size_t capacity) override {
    require(capacity <= warnet::kFillSize, "a fill asked for more than 512 bytes");
    ++fetches;
    const std::ptrdiff_t got = source_.fetch(buffer, capacity);
    if (got > 0) {
      const std::string_view fill(buffer, static_cast<std::size_t>(got));
      const std::size_t lineFeed = fill.find('\n');
      require(lineFeed == std::string_view::npos || lineFeed == fill.size() - 1,
              "a fill held more than one line");
      require(fill.find('\r') == std::string_view::npos, "a fill held a carriage return");
      seen.append(fill);
    }
    return got;
  }
  int fetches = 0;
  std::string seen;

 private:
  warnet::InputSource& source_;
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

void checkName(const char* name, const ReaderView& view, bool named, bool failAtEnd) {
  const std::size_t lineFeed = view.seen.find('\n');
  const bool anyCharacter = lineFeed != 0 && !view.seen.empty();
  // A name that fills its room ends the reading of its line: no end or
  // failure after it is seen.
  const bool roomFilled = std::min(lineFeed, view.seen.size()) >= warnet::kNameCapacity;
  const bool expectNamed =
      lineFeed != std::string::npos || roomFilled || (anyCharacter && !failAtEnd);
  require(named == expectNamed, "readLine's result is not the rule's");
  if (!anyCharacter && lineFeed == std::string::npos) {
    for (std::size_t i = 0; i < warnet::kNameCapacity; ++i) {
      require(name[i] == kUntouchedByte, "readLine changed the storage without a line");
    }
    return;
  }
  // A typed zero byte is kept like any other, so compare the bytes stored.
  const std::string expected = view.seen.substr(0, std::min(lineFeed, std::size_t{31}));
  require(name[expected.size()] == '\0', "the name is not terminated in its room");
  require(std::memcmp(name, expected.data(), expected.size()) == 0,
          "the name is not the first 31 characters of its line");
  require(std::memchr(name, '\n', expected.size()) == nullptr, "the name holds a line feed");
  require(std::memchr(name, '\r', expected.size()) == nullptr, "the name holds a carriage return");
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

// The dialogue's three answers from `raw` through the line source.
Answers answersOf(warnet::InputSource& raw) {
  const auto lines = std::make_unique<warnet::LineSource>(raw);
  CountingOutput output;
  warnet::NumberReader numbers(lines->viewFor(warnet::LineSource::Reader::number), output);
  warnet::LineReader names(lines->viewFor(warnet::LineSource::Reader::name));
  Answers got;
  got.computer = readChecked(numbers);
  got.named = names.readLine(got.name);
  got.hours = readChecked(numbers);
  return got;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const bool cutReads = (data[0] & 1) != 0;
  const bool failAtEnd = (data[0] & 2) != 0;
  const std::size_t fillSize = (data[0] >> 2) == 0 ? 512 : std::size_t{8} * (data[0] >> 2);
  const std::string_view typed(reinterpret_cast<const char*>(data + 1), size - 1);
  FuzzedFills fills(typed, fillSize, failAtEnd, cutReads);
  // On the heap: a line source is large for a fuzzer's stack.
  const auto lines = std::make_unique<warnet::LineSource>(fills);
  using Reader = warnet::LineSource::Reader;
  ReaderView numberView(lines->viewFor(Reader::number));
  ReaderView nameView(lines->viewFor(Reader::name));
  CountingOutput output;
  warnet::NumberReader numbers(numberView, output);
  warnet::LineReader names(nameView);

  const std::optional<std::int32_t> computer = readChecked(numbers);
  // Exactly the name's room on the heap, so a write past it is caught.
  const std::unique_ptr<char[]> name(new char[warnet::kNameCapacity]);
  std::memset(name.get(), kUntouchedByte, warnet::kNameCapacity);
  const bool named =
      names.readLine(std::span<char, warnet::kNameCapacity>(name.get(), warnet::kNameCapacity));
  const int fetchesBefore = numberView.fetches;
  const int flushesBefore = output.flushes;
  const std::optional<std::int32_t> hours = readChecked(numbers);
  if (!computer) {
    require(!hours, "readNumber succeeded after a failure");
    require(numberView.fetches == fetchesBefore, "a failed reader fetched again");
    require(output.flushes == flushesBefore, "a failed reader wrote output out");
  }

  std::size_t at = 0;
  const std::optional<std::int32_t> expectedComputer = oracleNumber(numberView.seen, at);
  require(computer == expectedComputer, "the computer number is not the rule's");
  if (expectedComputer) {
    require(hours == oracleNumber(numberView.seen, at), "the hours are not the rule's");
  }
  checkName(name.get(), nameView, named, failAtEnd);
  FuzzedFills whole(typed, warnet::kBulkReadSize, failAtEnd);
  const Answers once = answersOf(whole);
  require(once.computer == computer && once.hours == hours && once.named == named &&
              (!named || std::strcmp(once.name, name.get()) == 0),
          "the answers depend on where the reads were cut");
  // The dialogue bills 0 hours for an answer that could not be read; every
  // value read is a possible hours answer, so bill both.
  checkBill(computer.value_or(0));
  checkBill(hours.value_or(0));
  return 0;
}
