// The answer readers: one for numeric answers, one for the user's name.
//
// Each reader has a buffer of its own and fetches from the input by itself,
// so neither sees what the other fetched: the name always comes from a line
// of its own, and whatever follows a number on its line is what the next
// numeric answer reads first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "input_source.h"
#include "pending_output.h"

namespace warnet {

// Room for 31 characters and a terminating zero.
inline constexpr std::size_t kNameCapacity = 32;
// The line source never hands the name reader the rest of a line: the
// first fill of the name's line must fill its room.
static_assert(kNameCapacity <= kFillSize);

// One reader's buffer: the fills it fetched, taken a byte at a time. Where
// lines end, and what of them is passed over, is the line source's
// business (line_source.h).
class InputBuffer {
 public:
  static constexpr int kEnd = -1;
  static constexpr int kFailure = -2;

  explicit InputBuffer(InputSource& source) : source_(source) {}

  // The next byte (0 to 255) without taking it, fetching when the buffer is
  // exhausted; kEnd or kFailure when there is nothing more to read. Once the
  // input has ended, looking again does not fetch again until the next
  // answer: on a terminal that would wait for another line.
  int peek();
  void take() { ++position_; }
  // Starts a new answer, which may fetch again after an earlier end.
  void startAnswer() { ended_ = 0; }
  // Drops what is left of the last fill.
  void dropRestOfFill() { position_ = size_; }

 private:
  InputSource& source_;
  unsigned char bytes_[kFillSize] = {};
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  int ended_ = 0;  // kEnd or kFailure once the input has run out
};

class NumberReader {
 public:
  NumberReader(InputSource& source, PendingOutput& output) : buffer_(source), output_(output) {}

  // Reads a whole number written the way an integer constant is: an optional
  // sign, then decimal, octal (leading 0) or hexadecimal (0x or 0X), taken
  // modulo 2^32. On failure `value` is untouched, and from then on every
  // call fails at once without reading.
  bool readNumber(std::int32_t& value);

  bool failed() const { return failed_; }

  enum class Radix : std::uint8_t { octal = 8, decimal = 10, hexadecimal = 16 };

 private:
  bool takeSign();
  std::optional<Radix> takeRadixPrefix();
  std::uint32_t takeDigits(Radix radix);
  int skipWhiteSpace();
  bool fail();

  InputBuffer buffer_;
  PendingOutput& output_;
  bool failed_ = false;
};

class LineReader {
 public:
  explicit LineReader(InputSource& source) : buffer_(source) {}

  // Reads one line into `storage` as a zero-terminated text, blanks and tabs
  // kept as typed. What does not fit is dropped with the rest of its fill;
  // the line source passes over whatever of the line comes after, so the
  // next answer still starts on the next line. Gives false when there is no
  // line: at the end of input before any character (`storage` untouched),
  // or when reading failed partway (what was read is kept).
  bool readLine(std::span<char, kNameCapacity> storage);

 private:
  InputBuffer buffer_;
};

}  // namespace warnet
