#include "readers.h"

namespace warnet {

namespace {

// Exactly the C locale's white space; bytes from 0x80 up never count.
bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Letters stand for the hexadecimal digits from ten up.
constexpr int kValueOfDigitA = 10;

// The value of `c` as a digit of `radix`, or -1.
int digitValue(int c, NumberReader::Radix radix) {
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

}  // namespace

int InputBuffer::peek() {
  if (position_ == size_) {
    if (ended_ != 0) {
      return ended_;
    }
    const std::ptrdiff_t got = source_.fetch(reinterpret_cast<char*>(bytes_), kFillSize);
    position_ = 0;
    size_ = got > 0 ? static_cast<std::size_t>(got) : 0;
    if (got <= 0) {
      ended_ = got == 0 ? kEnd : kFailure;
      return ended_;
    }
  }
  return bytes_[position_];
}

bool NumberReader::readNumber(std::int32_t& value) {
  if (failed_) {
    return false;
  }
  output_.flush();
  buffer_.startAnswer();
  const bool negative = takeSign();
  const std::optional<Radix> radix = takeRadixPrefix();
  if (!radix) {
    return fail();
  }
  const std::uint32_t magnitude = takeDigits(*radix);
  value = static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
  return true;
}

// A sign must stand right before the digits: "- 5" and "--5" then fail.
bool NumberReader::takeSign() {
  const int c = skipWhiteSpace();
  if (c == '+' || c == '-') {
    buffer_.take();
  }
  return c == '-';
}

// As in an integer constant: 0x or 0X hexadecimal, a leading 0 octal, any
// other digit decimal. A 0 followed by anything else is a whole octal 0.
std::optional<NumberReader::Radix> NumberReader::takeRadixPrefix() {
  const int first = buffer_.peek();
  if (digitValue(first, Radix::decimal) < 0) {
    return std::nullopt;
  }
  if (first != '0') {
    return Radix::decimal;
  }
  buffer_.take();
  const int second = buffer_.peek();
  if (second != 'x' && second != 'X') {
    return Radix::octal;
  }
  buffer_.take();
  if (digitValue(buffer_.peek(), Radix::hexadecimal) < 0) {
    return std::nullopt;
  }
  return Radix::hexadecimal;
}

// Unsigned arithmetic wraps by definition, which is the modulo 2^32 the
// answer is taken in.
std::uint32_t NumberReader::takeDigits(Radix radix) {
  std::uint32_t magnitude = 0;
  for (int digit = digitValue(buffer_.peek(), radix); digit >= 0;
       digit = digitValue(buffer_.peek(), radix)) {
    magnitude = magnitude * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
    buffer_.take();
  }
  return magnitude;
}

// Passes over blank lines too, fetching the next line without a new prompt.
int NumberReader::skipWhiteSpace() {
  int c = buffer_.peek();
  while (isWhiteSpace(c)) {
    buffer_.take();
    c = buffer_.peek();
  }
  return c;
}

bool NumberReader::fail() {
  failed_ = true;
  return false;
}

bool LineReader::readLine(std::span<char, kNameCapacity> storage) {
  buffer_.startAnswer();
  const std::size_t room = storage.size() - 1;
  std::size_t kept = 0;
  bool anyCharacter = false;
  for (;;) {
    const int c = buffer_.peek();
    if (c == InputBuffer::kEnd || c == InputBuffer::kFailure) {
      if (anyCharacter) {
        storage[kept] = '\0';
      }
      return anyCharacter && c == InputBuffer::kEnd;
    }
    buffer_.take();
    if (c == '\n') {
      storage[kept] = '\0';
      return true;
    }
    anyCharacter = true;
    if (kept == room) {
      storage[kept] = '\0';
      buffer_.dropRestOfFill();
      return true;
    }
    storage[kept++] = static_cast<char>(c);
  }
}

}  // namespace warnet
