// Divides the input into lines for the two answer readers, whatever the
// reads of the input deliver: a pipe or a file can deliver several answers
// in one read, or one answer in several. It is the one place that knows
// where lines end: it takes carriage returns out of every fill and passes
// over the rest of a line that no reader wants.
//
// Each reader fetches through a view of its own. A fill ends at a line feed,
// after kFillSize bytes of one line, or at the end of the input, never where
// a read happens to end (except where the input says a short read ends a
// line, as a terminal in line mode does).
//
// The rest of the number's line belongs to the number reader. When the
// name reader asks for input while that line is still unfinished, the rest
// of it is passed over and kept for the number reader, and the name reader
// gets the line after it: the name is never taken from the end of the
// number's line, and the number reader still finds there whatever followed
// its number. At most kKeptRestLimit bytes of such a rest are kept; beyond
// that the rest of the line is dropped, and a line feed stands for it, so
// its reader sees the line end there and reads on from the next line it
// fetches.
//
// The rest of a name's line is never read: a name's room is far smaller
// than a fill, so the name reader has its whole answer from the first fill
// of its line, and whichever reader asks next gets the line after it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "input_source.h"

namespace warnet {

// How much one read of the raw input asks for. A character device in reads
// that hold the longest line a terminal in line mode hands over (Linux's
// 4,095 characters and the line end), so that a read never splits a typed
// line and a short read is the whole of one; anything else in large
// blocks. Either way the readers get fills of at most kFillSize bytes.
inline constexpr std::size_t kTypedReadSize = 4096;
inline constexpr std::size_t kBulkReadSize = std::size_t{64} * 1024;

// The most of the number's unfinished line that is kept for it.
inline constexpr std::size_t kKeptRestLimit = std::size_t{64} * 1024;

class LineSource {
 public:
  enum class Reader : std::uint8_t { number, name };

  explicit LineSource(InputSource& raw)
      : raw_(raw),
        smallReads_(raw.isCharacterDevice()),
        numberView_(*this, Reader::number),
        nameView_(*this, Reader::name) {}
  LineSource(const LineSource&) = delete;
  LineSource& operator=(const LineSource&) = delete;
  ~LineSource() = default;

  // The input as `reader` sees it.
  InputSource& viewFor(Reader reader) { return reader == Reader::number ? numberView_ : nameView_; }

  // Once the answers are read: drops what is kept and takes the rest of the
  // line the last fill stopped in off the input, as far as the input allows
  // without waiting (InputSource::restOfLastLine), so that nothing of the
  // lines the answers came from is left for what reads the input next.
  void finishLastLine();

  // Bytes read from the raw input beyond every line handed out so far.
  std::size_t readAhead() const { return end_ - start_; }

 private:
  class View final : public InputSource {
   public:
    View(LineSource& lines, Reader reader) : lines_(lines), reader_(reader) {}
    std::ptrdiff_t fetch(char* buffer, std::size_t capacity) override {
      return lines_.fetchFor(reader_, buffer, capacity);
    }

   private:
    LineSource& lines_;
    Reader reader_;
  };

  std::ptrdiff_t fetchFor(Reader reader, char* buffer, std::size_t capacity);
  std::ptrdiff_t fetchWithCarriageReturns(Reader reader, char* buffer, std::size_t room);
  std::ptrdiff_t handOutKept(char* buffer, std::size_t room);
  std::ptrdiff_t handOutFill(Reader reader, char* buffer, std::size_t room);
  std::ptrdiff_t handOut(char* buffer, std::size_t size);
  // Takes `size` bytes off the front of those in hand.
  void consume(std::size_t size);
  // Passes over the rest of the unfinished line, keeping up to the bound
  // of it for the number reader when `keepIt`; reads on only while the
  // input has something waiting unless `waitForIt`.
  void passOverRestOfLine(bool keepIt, bool waitForIt);
  void keep(const char* bytes, std::size_t size);
  std::ptrdiff_t readRaw();
  std::size_t rawReadSize() const { return smallReads_ ? kTypedReadSize : kBulkReadSize; }

  InputSource& raw_;
  // Asked once: what the input is does not change during a run.
  bool smallReads_;
  View numberView_;
  View nameView_;

  // Read from the raw input and not handed out yet: bytes_[start_, end_).
  // The raw input is read only while less than a fill is pending, so room
  // for two fills besides a read means that, when the room runs out, the
  // pending bytes move to the front without overlapping where they go.
  // Left unset like kept_: a typed run touches only its first pages.
  char bytes_[2 * kFillSize + kBulkReadSize];
  std::size_t start_ = 0;
  std::size_t end_ = 0;
  // The raw input ended a line at end_ without a line feed.
  bool pendingEndsLine_ = false;

  // The last fill handed out stopped inside a line, which `owner_` started.
  bool lineUnfinished_ = false;
  Reader owner_ = Reader::number;

  // The rest of the number's line that the name reader passed over:
  // kept_[keptTaken_, keptSize_), with room for the line feed that stands
  // for what the bound dropped. Left unset until used, so that its pages
  // cost nothing on a run that never needs them.
  char kept_[kKeptRestLimit + 1];
  std::size_t keptSize_ = 0;
  std::size_t keptTaken_ = 0;
};

}  // namespace warnet
