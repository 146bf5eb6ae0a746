#include "readers.h"

#include <algorithm>

namespace warnet {

namespace {

// Exactly the C locale's white space; bytes from 0x80 up never count.
bool isWhiteSpace(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The value of `c` as a digit of `radix`, or -1.
int digitValue(int c, unsigned radix) {
  int value = -1;
  if (c >= '0' && c <= '9') {
    value = c - '0';
  } else if (c >= 'a' && c <= 'f') {
    value = c - 'a' + 10;
  } else if (c >= 'A' && c <= 'F') {
    value = c - 'A' + 10;
  }
  return value >= 0 && static_cast<unsigned>(value) < radix ? value : -1;
}

}  // namespace

int InputBuffer::peek() {
  if (position_ == size_) {
    const int status = refill();
    if (status != 0) {
      return status;
    }
  }
  return bytes_[position_];
}

// Fetches until the fill holds something besides carriage returns.
int InputBuffer::refill() {
  for (;;) {
    const std::ptrdiff_t got = source_.fetch(reinterpret_cast<char*>(bytes_), kFillSize);
    if (got <= 0) {
      position_ = size_ = 0;
      return got == 0 ? kEnd : kFailure;
    }
    unsigned char* const last = std::remove(bytes_, bytes_ + static_cast<std::size_t>(got),
                                            static_cast<unsigned char>('\r'));
    position_ = 0;
    size_ = static_cast<std::size_t>(last - bytes_);
    if (size_ > 0) {
      return 0;
    }
  }
}

bool NumberReader::readNumber(std::int32_t& value) {
  if (failed_) {
    return false;
  }
  output_.flush();
  int c = skipWhiteSpace();
  const bool negative = c == '-';
  if (c == '+' || c == '-') {
    buffer_.take();
    c = buffer_.peek();
  }
  if (digitValue(c, 10) < 0) {
    return fail();
  }
  unsigned radix = 10;
  if (c == '0') {
    buffer_.take();
    c = buffer_.peek();
    if (c == 'x' || c == 'X') {
      buffer_.take();
      c = buffer_.peek();
      if (digitValue(c, 16) < 0) {
        return fail();
      }
      radix = 16;
    } else {
      radix = 8;
    }
  }
  // Unsigned arithmetic wraps by definition, which is the modulo 2^32 the
  // answer is taken in.
  std::uint32_t magnitude = 0;
  for (int digit = digitValue(c, radix); digit >= 0; digit = digitValue(c, radix)) {
    magnitude = magnitude * radix + static_cast<std::uint32_t>(digit);
    buffer_.take();
    c = buffer_.peek();
  }
  value = static_cast<std::int32_t>(negative ? 0U - magnitude : magnitude);
  return true;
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

bool LineReader::readLine(std::span<char> storage) {
  if (storage.empty()) {
    return false;
  }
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
    if (kept < room) {
      storage[kept++] = static_cast<char>(c);
    }
  }
}

}  // namespace warnet
