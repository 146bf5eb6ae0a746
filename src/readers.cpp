// The two answer readers at work: a number parsed from the text handed to
// it, and a name copied from the start of a fresh line.
#include "readers.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

namespace warnet {

namespace {

// Exactly the C locale's white space; bytes from 0x80 up never count.
bool isWhiteSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

enum class Radix : std::uint8_t { octal = 8, decimal = 10, hexadecimal = 16 };

// Letters stand for the hexadecimal digits from ten up.
constexpr int kValueOfDigitA = 10;

// The value of `c` as a digit of `radix`, or -1.
int digitValue(char c, Radix radix) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + kValueOfDigitA;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + kValueOfDigitA;
  }
  return value >= 0 && value < static_cast<int>(radix) ? value : -1;
}

// The rule of one numeric answer, a character at a time, so that its text
// may come in any number of pieces and is never held whole.
class NumberScan {
 public:
  // Takes the characters of `text` that belong to the number; fewer than
  // all once a character ends it, which is left.
  std::size_t takeFrom(std::string_view text) {
    std::size_t taken = 0;
    while (taken < text.size() && take(text[taken])) {
      ++taken;
    }
    return taken;
  }

  // The number, once its text is over, or nothing when that was none.
  // Unsigned arithmetic wraps by definition, which is the modulo 2^32 the
  // answer is taken in.
  std::optional<std::int32_t> value() const {
    if (step_ != Step::afterZero && step_ != Step::digits) {
      return std::nullopt;
    }
    return static_cast<std::int32_t>(negative_ ? 0U - magnitude_ : magnitude_);
  }

 private:
  enum class Step : std::uint8_t { blanks, first, afterZero, afterX, digits };

  // As in an integer constant: a sign right before the digits ("- 5" and
  // "--5" fail), 0x or 0X hexadecimal, a leading 0 octal, any other digit
  // decimal; a 0 followed by anything else is a whole octal 0.
  bool take(char c) {
    switch (step_) {
      case Step::blanks:
        return takeBlankOrSign(c);
      case Step::first:
        return takeFirst(c);
      case Step::afterZero:
        return takeAfterZero(c);
      case Step::afterX:
        return digitValue(c, Radix::hexadecimal) >= 0 && startDigits(Radix::hexadecimal, c);
      case Step::digits:
        return takeDigit(c);
    }
    return false;
  }

  // Blank lines are blanks too, so the next line is read without a new
  // prompt.
  bool takeBlankOrSign(char c) {
    if (isWhiteSpace(c)) {
      return true;
    }
    step_ = Step::first;
    if (c == '+' || c == '-') {
      negative_ = c == '-';
      return true;
    }
    return takeFirst(c);
  }

  bool takeFirst(char c) {
    if (c == '0') {
      step_ = Step::afterZero;
      return true;
    }
    return digitValue(c, Radix::decimal) >= 0 && startDigits(Radix::decimal, c);
  }

  bool takeAfterZero(char c) {
    if (c == 'x' || c == 'X') {
      step_ = Step::afterX;
      return true;
    }
    return startDigits(Radix::octal, c);
  }

  bool startDigits(Radix radix, char first) {
    radix_ = radix;
    step_ = Step::digits;
    return takeDigit(first);
  }

  bool takeDigit(char c) {
    const int digit = digitValue(c, radix_);
    if (digit < 0) {
      return false;
    }
    magnitude_ =
        magnitude_ * static_cast<std::uint32_t>(radix_) + static_cast<std::uint32_t>(digit);
    return true;
  }

  Step step_ = Step::blanks;
  bool negative_ = false;
  Radix radix_ = Radix::decimal;
  std::uint32_t magnitude_ = 0;
};

}  // namespace

// The number's text may run on into later reads, so the line source is
// filled whenever nothing is in hand; its end ends the number.
bool NumberReader::readNumber(std::int32_t& value) {
  if (failed_) {
    return false;
  }
  output_.flush();
  NumberScan scan;
  for (;;) {
    const std::string_view text = lines_.numberText();
    if (text.empty()) {
      if (!lines_.fill()) {
        break;
      }
      continue;
    }
    const std::size_t taken = scan.takeFrom(text);
    lines_.numberTook(taken);
    if (taken < text.size()) {
      break;
    }
  }
  const std::optional<std::int32_t> number = scan.value();
  if (!number) {
    failed_ = true;
    return false;
  }
  value = *number;
  return true;
}

bool LineReader::readLine(std::span<char, kNameCapacity> storage) {
  const std::size_t room = storage.size() - 1;
  std::size_t kept = 0;
  bool freshLine = true;
  for (;;) {
    const std::string_view text = lines_.nameText(freshLine);
    if (text.empty()) {
      if (lines_.fill()) {
        continue;
      }
      if (kept > 0) {
        storage[kept] = '\0';
      }
      return kept > 0 && !lines_.readFailed();
    }
    freshLine = false;
    const std::string_view line = text.substr(0, text.find('\n'));
    const std::size_t copied = std::min(line.size(), room - kept);
    std::memcpy(storage.data() + kept, line.data(), copied);
    kept += copied;
    if (line.size() < text.size() || kept == room) {
      storage[kept] = '\0';
      return true;
    }
  }
}

}  // namespace warnet
