#include "line_source.h"

#include <algorithm>
#include <cstring>

namespace warnet {

namespace {

// Where the first line ends within `size` bytes: just past its line feed,
// or 0 without one.
std::size_t lineLength(const char* bytes, std::size_t size) {
  const void* lineFeed = std::memchr(bytes, '\n', size);
  return lineFeed != nullptr
             ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - bytes) + 1
             : 0;
}

std::size_t withoutCarriageReturns(char* bytes, std::size_t size) {
  return static_cast<std::size_t>(std::remove(bytes, bytes + size, '\r') - bytes);
}

}  // namespace

// A fill of nothing but carriage returns would read as the end of the
// input, so the next fill is fetched in its place.
std::ptrdiff_t LineSource::fetchFor(Reader reader, char* buffer, std::size_t capacity) {
  const std::size_t room = std::min(capacity, kFillSize);
  for (;;) {
    const std::ptrdiff_t got = fetchWithCarriageReturns(reader, buffer, room);
    if (got <= 0) {
      return got;
    }
    const std::size_t size = withoutCarriageReturns(buffer, static_cast<std::size_t>(got));
    if (size > 0) {
      return static_cast<std::ptrdiff_t>(size);
    }
  }
}

// Only the number reader goes on with a line it started: the name reader
// asks again only for its next line.
std::ptrdiff_t LineSource::fetchWithCarriageReturns(Reader reader, char* buffer, std::size_t room) {
  if (reader == Reader::number && keptTaken_ < keptSize_) {
    return handOutKept(buffer, room);
  }
  if (lineUnfinished_ && (owner_ == Reader::name || reader == Reader::name)) {
    passOverRestOfLine(owner_ == Reader::number, true);
  }
  return handOutFill(reader, buffer, room);
}

// What is kept is the rest of one line, so its only line feed is its last
// byte and any piece of it is a fill.
std::ptrdiff_t LineSource::handOutKept(char* buffer, std::size_t room) {
  const std::size_t size = std::min(room, keptSize_ - keptTaken_);
  std::memcpy(buffer, kept_ + keptTaken_, size);
  keptTaken_ += size;
  if (keptTaken_ == keptSize_) {
    keptSize_ = keptTaken_ = 0;
  }
  return static_cast<std::ptrdiff_t>(size);
}

// Reads on until the bytes in hand hold a whole fill: a line, `room` bytes
// of one, what came before a line end the raw input gave without a line
// feed, or what came before the end of the input.
std::ptrdiff_t LineSource::handOutFill(Reader reader, char* buffer, std::size_t room) {
  for (;;) {
    const std::size_t pending = end_ - start_;
    const std::size_t line = lineLength(bytes_ + start_, std::min(pending, room));
    if (line > 0) {
      lineUnfinished_ = false;
      return handOut(buffer, line);
    }
    if (pending >= room) {
      lineUnfinished_ = !(pendingEndsLine_ && pending == room);
      owner_ = reader;
      return handOut(buffer, room);
    }
    if (pendingEndsLine_) {
      lineUnfinished_ = false;
      return handOut(buffer, pending);
    }
    const std::ptrdiff_t got = readRaw();
    if (got <= 0) {
      lineUnfinished_ = false;
      return pending > 0 ? handOut(buffer, pending) : got;
    }
  }
}

std::ptrdiff_t LineSource::handOut(char* buffer, std::size_t size) {
  std::memcpy(buffer, bytes_ + start_, size);
  consume(size);
  return static_cast<std::ptrdiff_t>(size);
}

void LineSource::consume(std::size_t size) {
  start_ += size;
  if (start_ == end_) {
    start_ = end_ = 0;
    pendingEndsLine_ = false;
  }
}

void LineSource::finishLastLine() {
  keptSize_ = keptTaken_ = 0;
  if (!lineUnfinished_) {
    return;
  }
  switch (raw_.restOfLastLine()) {
    case RestOfLastLine::leftAlone:
      return;
    case RestOfLastLine::readToItsEnd:
      passOverRestOfLine(false, true);
      return;
    case RestOfLastLine::onlyWhatIsThere:
      passOverRestOfLine(false, false);
      return;
  }
}

// Reads to the end of the unfinished line, however far, keeping no more of
// it than the bound.
void LineSource::passOverRestOfLine(bool keepIt, bool waitForIt) {
  if (keepIt) {
    keptSize_ = keptTaken_ = 0;
  }
  lineUnfinished_ = false;
  for (;;) {
    const std::size_t pending = end_ - start_;
    const std::size_t line = lineLength(bytes_ + start_, pending);
    const bool ends = line > 0 || pendingEndsLine_;
    const std::size_t size = line > 0 ? line : pending;
    if (keepIt) {
      keep(bytes_ + start_, size);
    }
    consume(size);
    if (ends || (!waitForIt && !raw_.hasInputWaiting()) || readRaw() <= 0) {
      return;
    }
  }
}

// Once the bound is reached, a line feed takes the place of everything
// after it, and nothing more is kept.
void LineSource::keep(const char* bytes, std::size_t size) {
  if (keptSize_ > kKeptRestLimit) {
    return;
  }
  const std::size_t room = kKeptRestLimit - keptSize_;
  std::memcpy(kept_ + keptSize_, bytes, std::min(size, room));
  keptSize_ += std::min(size, room);
  if (size > room) {
    kept_[keptSize_++] = '\n';
  }
}

// Only a typed input's short reads can end a line, so only its reads are
// asked about that.
std::ptrdiff_t LineSource::readRaw() {
  const std::size_t wanted = rawReadSize();
  if (sizeof bytes_ - end_ < wanted) {
    // Less than a fill is pending here, and more than a fill was handed out
    // before it (line_source.h): the two do not overlap.
    std::memcpy(bytes_, bytes_ + start_, end_ - start_);
    end_ -= start_;
    start_ = 0;
  }
  const std::ptrdiff_t got = raw_.fetch(bytes_ + end_, wanted);
  if (got > 0) {
    const auto size = static_cast<std::size_t>(got);
    pendingEndsLine_ = smallReads_ && size < wanted && lineLength(bytes_ + end_, size) == 0 &&
                       raw_.shortReadsEndLines();
    end_ += size;
  }
  return got;
}

}  // namespace warnet
