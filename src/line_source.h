// The one owner of the input's lines. It reads the raw input in large
// reads and hands each answer reader the text its answer comes from,
// carriage returns already out, so that nothing a reader counts or cuts
// ever holds one: the number reader what follows where it stopped, the
// name reader a fresh line. The readers call fill() when nothing is in
// hand, so a byte reaches a reader through fill() and one read, and
// nothing else.
//
// A line is the reader's that was handed its first text. When the other
// reader asks for a fresh line while that one is unfinished, its rest is
// passed over a read at a time: the rest of the number's line is kept for
// the number reader, up to kKeptRestLimit bytes (beyond them a line feed
// stands for what is dropped), and the rest of the name's line is
// dropped. A line ends at its line feed, at the end of the input, or
// where a terminal in line mode ended a read without one (Ctrl+D after
// text).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "input_source.h"

namespace warnet {

// How much one read of the raw input asks for. A character device in reads
// that hold the longest line a terminal in line mode hands over (Linux's
// 4,095 characters and the line end), so that a short read is the whole of
// one; anything else in large blocks.
inline constexpr std::size_t kTypedReadSize = 4096;
inline constexpr std::size_t kBulkReadSize = std::size_t{64} * 1024;

// The most of what follows the number on its line that is kept for it.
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

  // Reads the input once, when nothing is in hand. False at its end, or
  // when reading failed (readFailed()); either ends the line.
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
  // number reader when `keepIt`; true once the line's end is passed.
  bool passOver(bool keepIt);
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
  // the line feed that stands for what the bound dropped; keptRest_ is
  // what the number reader has not taken of it. Left unset until used, so
  // that its pages cost nothing on a run that never needs them.
  char kept_[kKeptRestLimit + 1];
  std::string_view keptRest_;
};

}  // namespace warnet
