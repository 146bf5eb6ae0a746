// The line source at work: the large reads, the carriage returns taken out,
// the byte order mark at the start passed over, and the rest of an
// unfinished line kept or dropped.
#include "line_source.h"

namespace warnet {

int LineSource::peek(Reader reader, bool freshLine) {
  if (reader == Reader::number && !keptRest_.empty()) {
    return static_cast<unsigned char>(keptRest_.front());
  }
  for (;;) {
    const bool passing = lineOf_ != Reader::none && (lineOf_ != reader || freshLine);
    if (!passing && reader == Reader::none) {
      return -1;  // the end of the run has passed the last line
    }
    passCarriageReturns();
    // A read that ends lines has ended the unfinished one at its end, even
    // with nothing of it left in hand.
    if (passing && (start_ < end_ || endsLine_)) {
      passOver(lineOf_ == Reader::number && reader == Reader::name);
    } else if (start_ < end_ && !atInputStart_) {
      lineOf_ = reader;
      return static_cast<unsigned char>(bytes_[start_]);
    } else if (!mayWait(reader) || !took(raw_.fetch(bytes_ + end_, readSize_ - end_))) {
      return -1;
    }
  }
}

void LineSource::take(Reader reader) {
  if (reader == Reader::number && !keptRest_.empty()) {
    keptRest_.remove_prefix(1);
  } else if (bytes_[start_++] == '\n') {
    endLine();
  }
}

void LineSource::passCarriageReturns() {
  while (start_ < end_ && bytes_[start_] == '\r') {
    ++start_;
  }
  if (start_ == end_) {
    start_ = end_ = 0;
  }
}

bool LineSource::mayWait(Reader reader) const {
  return reader != Reader::none || raw_.restOfLastLine() != RestOfLastLine::onlyWhatIsThere ||
         raw_.hasInputWaiting();
}

// While the first bytes could still be the start of a byte order mark, the
// input is read on, so a mark is passed over however the reads cut it.
bool LineSource::took(std::ptrdiff_t got) {
  end_ += got > 0 ? static_cast<std::size_t>(got) : 0;
  failed_ = got < 0;
  const std::string_view bytes(bytes_, end_);
  endsLine_ = end_ < readSize_ && readSize_ == kTypedReadSize &&
              bytes.find('\n') == std::string_view::npos && raw_.shortReadsEndLines();
  if (end_ == 0) {
    endLine();
    return false;
  }
  const bool couldBeMark =
      got > 0 && end_ < kByteOrderMark.size() && kByteOrderMark.starts_with(bytes);
  if (atInputStart_ && !couldBeMark) {
    start_ = bytes.starts_with(kByteOrderMark) ? kByteOrderMark.size() : 0;
    atInputStart_ = false;
  }
  return true;
}

void LineSource::passOver(bool keepIt) {
  const std::string_view inHand(bytes_ + start_, end_ - start_);
  const std::size_t lineFeed = inHand.find('\n');
  const std::string_view line =
      lineFeed == std::string_view::npos ? inHand : inHand.substr(0, lineFeed + 1);
  if (keepIt) {
    keep(line);
  }
  start_ += line.size();
  if (line.ends_with('\n') || endsLine_) {
    endLine();
  }
}

// While the number's line is at the next byte, the kept rest is of that
// line. It ends in a line feed, its line's own or one put in here for an
// end without one, so that no later read can continue it.
void LineSource::endLine() {
  if (lineOf_ == Reader::number && !keptRest_.empty() && !keptRest_.ends_with('\n')) {
    keep("\n");
  }
  lineOf_ = Reader::none;
}

// Only the number's line is kept, and the number reader takes none of it
// until the line is passed over, so what is kept so far starts at kept_.
// Its last room takes a line feed, in place of whatever the bound drops.
void LineSource::keep(std::string_view bytes) {
  std::size_t size = keptRest_.size();
  for (const char c : bytes) {
    if (c != '\r' && size < std::size(kept_)) {
      kept_[size] = size + 1 < std::size(kept_) ? c : '\n';
      ++size;
    }
  }
  keptRest_ = {kept_, size};
}

}  // namespace warnet
