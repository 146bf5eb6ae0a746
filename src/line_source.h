// The one owner of the input's lines: it reads the raw input and hands each
// answer reader the text its answer comes from, carriage returns already
// out, so that neither reader sees what the other was handed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input_source.h"

namespace warnet {

// How much one read of the raw input asks for. A character device in reads
// one byte longer than the longest line a terminal in line mode hands over
// (Linux's 4,095 characters and the line end: Enter, Ctrl+D, or its eol or
// eol2 character), so that every such line comes in a read shorter than
// asked for; anything else in large blocks.
inline constexpr std::size_t kTypedReadSize = 4097;
inline constexpr std::size_t kBulkReadSize = std::size_t{64} * 1024;

// The most of what follows the number on its line that is kept for it;
// beyond it a line feed stands for what is dropped.
inline constexpr std::size_t kKeptRestLimit = std::size_t{64} * 1024;

// What Windows Notepad writes at the start of a file it saves as UTF-8.
inline constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class LineSource {
 public:
  explicit LineSource(InputSource& raw)
      : raw_(raw), readSize_(raw.isCharacterDevice() ? kTypedReadSize : kBulkReadSize) {}
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  ~LineSource() = default;

  // What the number reader reads next, as far as it is in hand: the kept
  // rest of its line, else the input after what it took, past the rest
  // of an unfinished name's line. It stops before a carriage return and
  // just after a line feed. Empty when nothing is in hand: fill().
  std::string_view numberText();
  // The number reader used the first `count` bytes of its last text.
  void numberTook(std::size_t count);

  // The next text of the name's line, taken as it is handed out; with
  // `freshLine`, the first of the line after any unfinished one. Empty
  // when nothing is in hand: fill().
  std::string_view nameText(bool freshLine);

  // Reads the input once, when nothing is in hand (at the input's start,
  // again while what it holds could still be the start of a byte order
  // mark). False at its end, or when reading failed (readFailed()); either
  // ends the line. The readers call it only when nothing is in hand, so
  // each byte reaches a reader through it.
  bool fill();
  bool readFailed() const { return failed_; }

  // Once the answers are read: takes the rest of the last line off the
  // input, as far as the input allows without waiting
  // (InputSource::restOfLastLine), so that nothing of the lines the
  // answers came from is left for what reads the input next.
  void finishLastLine();

  // Bytes read from the raw input beyond every line handed out so far.
  std::size_t readAhead() const { return end_ - start_; }

 private:
  enum class Reader : std::uint8_t { none, number, name };

  // Up to a carriage return or just past a line feed, from the next byte in
  // hand that is no carriage return.
  std::string_view run();
  // What is in hand of the line at the next byte, its line feed included.
  std::string_view lineInHand() const;
  void take(std::size_t count);
  // Passes over what is in hand of the unfinished line, kept for the
  // number reader when `keepIt`; true once the line's end is passed. A line
  // is the reader's that was handed its first text; the other reader,
  // asking for a fresh line, passes over its rest: the number's is kept,
  // the name's dropped.
  bool passOver(bool keepIt);
  // The line at the next byte has ended: at its line feed, at the end of
  // the input, or where a read that ends lines stopped.
  void endLine();
  void keep(std::string_view bytes);

  InputSource& raw_;
  // Asked once: what the input is does not change during a run.
  std::size_t readSize_;
  bool atInputStart_ = true;
  bool failed_ = false;

  // In hand: bytes_[start_, end_), what the last read gave and no reader
  // has taken. Left unset like kept_: a typed run touches only its first
  // pages.
  char bytes_[kBulkReadSize];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  // The last read ended a line at end_ without a line feed.
  bool endsLine_ = false;
  // Whose line the next byte in hand belongs to; none at a line's start.
  Reader lineOf_ = Reader::none;

  // The rest of the number's line passed over for the name, with room for
  // the line feed that stands for what the bound dropped, or for a line end
  // that was no line feed; keptRest_ is
  // what the number reader has not taken of it. Left unset until used, so
  // that its pages cost nothing on a run that never needs them.
  char kept_[kKeptRestLimit + 1];
  std::string_view keptRest_;
};

}  // namespace warnet
