#include "key_sequence.h"

namespace warnet {

namespace {

constexpr unsigned char kEscape = 0x1b;

// Bytes a UTF-8 character takes, from its first byte.
std::size_t utf8Length(unsigned char first) {
  if (first >= 0xf0 && first <= 0xf7) {
    return 4;
  }
  if (first >= 0xe0) {
    return first <= 0xef ? 3 : 1;
  }
  return first >= 0xc0 ? 2 : 1;
}

bool isWholeCharacter(std::span<const unsigned char> bytes) {
  const std::size_t length = utf8Length(bytes[0]);
  for (std::size_t i = 1; i < bytes.size() && i < length; ++i) {
    if ((bytes[i] & 0xc0) != 0x80) {
      return true;  // a broken character ends where it breaks
    }
  }
  return bytes.size() >= length;
}

// ESC [ parameters... final byte, where the final byte is 0x40 to 0x7e;
// the Linux console's function keys add one more [ (ESC [ [ A).
bool isWholeControlSequence(std::span<const unsigned char> bytes) {
  std::size_t next = 2;
  if (bytes.size() > next && bytes[next] == '[') {
    ++next;
  }
  for (; next < bytes.size(); ++next) {
    if (bytes[next] >= 0x40 && bytes[next] <= 0x7e) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool isWholeKey(std::span<const unsigned char> bytes) {
  if (bytes.empty()) {
    return false;
  }
  if (bytes[0] != kEscape) {
    return isWholeCharacter(bytes);
  }
  if (bytes.size() == 1) {
    return false;  // Escape alone, or the start of a longer key
  }
  switch (bytes[1]) {
    case '[':
      return isWholeControlSequence(bytes);
    case 'O':  // ESC O P: F1 and keypad keys in application mode
      return bytes.size() >= 3;
    default:  // Alt with a key: ESC followed by that key
      return isWholeKey(bytes.subspan(1));
  }
}

}  // namespace warnet
