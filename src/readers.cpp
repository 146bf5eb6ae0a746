// The two answer readers at work: a number parsed byte by byte as its line
// comes, and a name copied from the start of a fresh line.
#include "readers.h"

namespace warnet {

namespace {

// Exactly the C locale's white space; bytes from 0x80 up never count.
bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

constexpr int kOctal = 8;
constexpr int kDecimal = 10;
constexpr int kHexadecimal = 16;

}  // namespace

// As in an integer constant: a sign right before the digits ("- 5" and
// "--5" fail), 0x or 0X hexadecimal, a leading 0 octal, any other digit
// decimal; a 0 followed by anything else is a whole octal 0. The number's
// text may run on into later reads; the end of the input ends it.
bool NumberReader::readNumber(std::int32_t& value) {
  if (failed_) {
    return false;
  }
  output_.flush();
  constexpr Reader kNumber = Reader::number;
  int c = lines_.peek(kNumber);
  // Blank lines are blanks too: the next line is read without a new prompt.
  while (isWhiteSpace(c)) {
    lines_.take(kNumber);
    c = lines_.peek(kNumber);
  }
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    lines_.take(kNumber);
    c = lines_.peek(kNumber);
  }
  int radix = kDecimal;
  bool readable = false;  // the 0 of 0x is no number without a digit after it
  if (c == '0') {
    lines_.take(kNumber);
    c = lines_.peek(kNumber);
    readable = c != 'x' && c != 'X';
    radix = readable ? kOctal : kHexadecimal;
    if (!readable) {
      lines_.take(kNumber);
      c = lines_.peek(kNumber);
    }
  }
  // Unsigned arithmetic wraps by definition, which is the modulo 2^32 the
  // answer is taken in.
  std::uint32_t magnitude = 0;
  for (;;) {
    const int lower = c | ('a' - 'A');  // a letter in lower case; a digit stays a digit
    const int digit = c >= '0' && c <= '9'           ? c - '0'
                      : lower >= 'a' && lower <= 'f' ? lower - 'a' + kDecimal
                                                     : radix;
    if (digit >= radix) {
      break;
    }
    magnitude = magnitude * static_cast<std::uint32_t>(radix) + static_cast<std::uint32_t>(digit);
    readable = true;
    lines_.take(kNumber);
    c = lines_.peek(kNumber);
  }
  if (!readable) {
    failed_ = true;
    return false;
  }
  value = static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
  return true;
}

// The first byte asked for is the first of a fresh line.
bool LineReader::readLine(std::span<char, kNameCapacity> storage) {
  const std::size_t room = storage.size() - 1;
  std::size_t kept = 0;
  int c = 0;
  while (kept < room && (c = lines_.peek(Reader::name, kept == 0)) >= 0) {
    lines_.take(Reader::name);
    if (c == '\n') {
      break;
    }
    storage[kept++] = static_cast<char>(c);
  }
  if (c >= 0 || kept > 0) {
    storage[kept] = '\0';
  }
  return c >= 0 || (kept > 0 && !lines_.readFailed());
}

}  // namespace warnet
