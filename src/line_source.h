// The one owner of the input's lines: it reads the raw input and hands each
// answer reader the bytes of its own lines, one at a time and carriage
// returns out, so that neither reader sees what the other was handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input_source.h"

namespace warnet {

// How much one read of the raw input asks for: a character device one byte
// more than the longest line a terminal in line mode hands over (Linux's
// 4,095 characters and the line end), so that every such line comes in a
// read shorter than asked for; anything else in large blocks.
inline constexpr std::size_t kTypedReadSize = 4097;
inline constexpr std::size_t kBulkReadSize = std::size_t{64} * 1024;

// The most of what follows the number on its line that is kept for it;
// beyond it a line feed stands for what is dropped.
inline constexpr std::size_t kKeptRestLimit = std::size_t{64} * 1024;

// What Windows Notepad writes at the start of a file it saves as UTF-8.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Whose line a byte is in: a line is the reader's that was handed its first
// byte. `none` reads no text of its own: it is the end of the run.
enum class Reader : std::uint8_t { none, number, name };

class LineSource {
 public:
  explicit LineSource(InputSource& raw)
      : raw_(raw), readSize_(raw.isCharacterDevice() ? kTypedReadSize : kBulkReadSize) {}
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  ~LineSource() = default;

  // The next byte of `reader`'s text, not yet taken, or -1 at the end of
  // the input or when reading failed (readFailed()). The number's text is
  // the kept rest of its line first, then the input. An unfinished line not
  // the reader's (with `freshLine`, any unfinished line) is passed over
  // first: kept for the number when it is the number's line passed over
  // for the name, else dropped. The input is read whenever nothing is in
  // hand. Reader::none only passes over the unfinished line (finishLastLine).
  int peek(Reader reader, bool freshLine = false);
  // Takes the byte that peek(reader) gave.
  void take(Reader reader);
  bool readFailed() const { return failed_; }

  // Once the answers are read: takes the rest of the last line off the
  // input, as InputSource::restOfLastLine allows.
  void finishLastLine() {
    if (raw_.restOfLastLine() != RestOfLastLine::leftAlone) {
      peek(Reader::none);
    }
  }

  // Bytes read from the raw input beyond every line handed out so far.
  std::size_t readAhead() const { return end_ - start_; }

 private:
  // Passes over the carriage returns at the next byte; with nothing left
  // in hand, the next read fills bytes_ from its start.
  void passCarriageReturns();
  // Whether the input may be read for `reader` now: for the end of the
  // run, only as far as the input allows (InputSource::restOfLastLine).
  bool mayWait(Reader reader) const;
  // Counts in what one read gave; false when bytes_ holds nothing after it
  // (the end of the input, or a failed read). A byte order mark alone
  // gives true with nothing in hand, and the input is read again.
  bool took(std::ptrdiff_t got);
  // Passes over what is in hand of the unfinished line, kept for the number
  // reader when `keepIt`; ends the line where it ends.
  void passOver(bool keepIt);
  // The line at the next byte has ended: at its line feed, at the end of
  // the input, or where a read that ends lines stopped.
  void endLine();
  void keep(std::string_view bytes);

  InputSource& raw_;
  // Asked once: what the input is does not change during a run.
  std::size_t readSize_;
  // While what was read could still be the start of a byte order mark.
  bool atInputStart_ = true;
  bool failed_ = false;

  // In hand: bytes_[start_, end_), read and not yet taken. Left unset, as
  // kept_ is, so that a run touches only the pages it uses.
  char bytes_[kBulkReadSize];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  // The last read ended a line at end_ without a line feed.
  bool endsLine_ = false;
  // Whose line the next byte in hand belongs to; none at a line's start.
  Reader lineOf_ = Reader::none;

  // The rest of the number's line passed over for the name: the bound's
  // bytes and room for the line feed that stands for what the bound
  // dropped, or for a line end that was none; keep() goes by its size.
  // keptRest_ is what the number reader has not taken of it.
  char kept_[kKeptRestLimit + 1];
  std::string_view keptRest_;
};

}  // namespace warnet
