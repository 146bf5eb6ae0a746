// The answer readers, one for numbers and one for the user's name, each
// taking its bytes one at a time from the line source (line_source.h),
// which keeps their lines apart.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "line_source.h"
#include "pending_output.h"

namespace warnet {

// Room for 31 characters and a terminating zero.
inline constexpr std::size_t kNameCapacity = 32;

class NumberReader {
 public:
  NumberReader(LineSource& lines, PendingOutput& output) : lines_(lines), output_(output) {}

  // Reads a whole number written the way an integer constant is: an optional
  // sign, then decimal, octal (leading 0) or hexadecimal (0x or 0X), taken
  // modulo 2^32. On failure `value` is untouched, and from then on every
  // call fails at once without reading.
  bool readNumber(std::int32_t& value);

  bool failed() const { return failed_; }

 private:
  LineSource& lines_;
  PendingOutput& output_;
  bool failed_ = false;
};

class LineReader {
 public:
  explicit LineReader(LineSource& lines) : lines_(lines) {}

  // Reads one fresh line into `storage` as a zero-terminated text, blanks
  // and tabs kept as typed, cut at the room; the line source drops the rest
  // of the line. Gives false when there is no line: at the end of input
  // before any character (`storage` untouched), or when reading failed
  // partway (what was read is kept).
  bool readLine(std::span<char, kNameCapacity> storage);

 private:
  LineSource& lines_;
};

}  // namespace warnet
