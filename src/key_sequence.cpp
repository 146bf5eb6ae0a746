// Whether the bytes read so far make up one whole key press on a terminal.
#include "key_sequence.h"

namespace warnet {

namespace {

constexpr unsigned char kEscape = 0x1b;

// UTF-8: the first byte tells the length, the others are 10xxxxxx.
constexpr unsigned char kTwoByteLead = 0xc0;
constexpr unsigned char kThreeByteLead = 0xe0;
constexpr unsigned char kFourByteLead = 0xf0;
constexpr unsigned char kLastLead = 0xf7;
constexpr unsigned char kContinuationMask = 0xc0;
constexpr unsigned char kContinuationBits = 0x80;

// ECMA-48: a control sequence ends at its first byte in this range.
constexpr unsigned char kFirstFinalByte = 0x40;
constexpr unsigned char kLastFinalByte = 0x7e;

// Bytes a UTF-8 character takes, from its first byte.
std::size_t utf8Length(unsigned char first) {
  if (first >= kFourByteLead) {
    return first <= kLastLead ? 4 : 1;
  }
  if (first >= kThreeByteLead) {
    return 3;
  }
  return first >= kTwoByteLead ? 2 : 1;
}

bool isWholeCharacter(std::span<const unsigned char> bytes) {
  const std::size_t length = utf8Length(bytes[0]);
  for (std::size_t i = 1; i < bytes.size() && i < length; ++i) {
    if ((bytes[i] & kContinuationMask) != kContinuationBits) {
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
    if (bytes[next] >= kFirstFinalByte && bytes[next] <= kLastFinalByte) {
      return true;
    }
  }
  return false;
}

}  // namespace

bool isWholeKey(std::span<const unsigned char> bytes) {
  // Alt sends ESC before the key it modifies, even before another ESC.
  while (bytes.size() >= 2 && bytes[0] == kEscape && bytes[1] != '[' && bytes[1] != 'O') {
    bytes = bytes.subspan(1);
  }
  if (bytes.empty()) {
    return false;
  }
  if (bytes[0] != kEscape) {
    return isWholeCharacter(bytes);
  }
  if (bytes.size() == 1) {
    return false;  // Escape alone, or the start of a longer key
  }
  if (bytes[1] == '[') {
    return isWholeControlSequence(bytes);
  }
  return bytes.size() >= 3;  // ESC O P: F1 and keypad keys in application mode
}

bool wantsMoreOfKey(std::span<const unsigned char> bytes) {
  return bytes.size() < kMaxKeyBytes && !isWholeKey(bytes);
}

}  // namespace warnet
