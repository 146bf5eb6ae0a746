// The line source at work: the large reads, the carriage returns taken out,
// the byte order mark at the start passed over, and the rest of an
// unfinished line kept or dropped.
#include "line_source.h"

#include <cstring>

namespace warnet {

std::string_view LineSource::numberText() {
  if (!keptRest_.empty()) {
    return keptRest_;
  }
  if (lineOf_ == Reader::name && !passOver(false)) {
    return {};
  }
  const std::string_view text = run();
  if (!text.empty()) {
    lineOf_ = Reader::number;
  }
  return text;
}

void LineSource::numberTook(std::size_t count) {
  if (keptRest_.empty()) {
    take(count);
  } else {
    keptRest_.remove_prefix(count);
  }
}

std::string_view LineSource::nameText(bool freshLine) {
  if (freshLine && lineOf_ != Reader::none && !passOver(lineOf_ == Reader::number)) {
    return {};
  }
  const std::string_view text = run();
  if (!text.empty()) {
    lineOf_ = Reader::name;
    take(text.size());
  }
  return text;
}

// The input's first bytes are read on while they could still be the start
// of a byte order mark, so that a mark is passed over however the reads cut
// it.
bool LineSource::fill() {
  start_ = end_ = 0;
  std::ptrdiff_t got = 0;
  do {
    got = raw_.fetch(bytes_ + end_, readSize_ - end_);
    end_ += got > 0 ? static_cast<std::size_t>(got) : 0;
  } while (got > 0 && atInputStart_ && end_ < kByteOrderMark.size() &&
           kByteOrderMark.starts_with(std::string_view(bytes_, end_)));
  failed_ = got < 0;
  endsLine_ = end_ < readSize_ && readSize_ == kTypedReadSize &&
              std::memchr(bytes_, '\n', end_) == nullptr && raw_.shortReadsEndLines();
  if (end_ == 0) {
    endLine();  // the end of the input ends the line too
    return false;
  }
  if (atInputStart_ && std::string_view(bytes_, end_).starts_with(kByteOrderMark)) {
    start_ = kByteOrderMark.size();
  }
  atInputStart_ = false;
  return true;
}

void LineSource::finishLastLine() {
  if (lineOf_ == Reader::none) {
    return;
  }
  const RestOfLastLine rest = raw_.restOfLastLine();
  if (rest == RestOfLastLine::leftAlone) {
    return;
  }
  while (!passOver(false)) {
    if ((rest == RestOfLastLine::onlyWhatIsThere && !raw_.hasInputWaiting()) || !fill()) {
      return;
    }
  }
}

std::string_view LineSource::run() {
  while (start_ < end_ && bytes_[start_] == '\r') {
    ++start_;
  }
  const std::string_view line = lineInHand();
  return line.substr(0, line.find('\r'));
}

std::string_view LineSource::lineInHand() const {
  const std::string_view rest(bytes_ + start_, end_ - start_);
  const std::size_t lineFeed = rest.find('\n');
  return rest.substr(0, lineFeed == std::string_view::npos ? rest.size() : lineFeed + 1);
}

void LineSource::take(std::size_t count) {
  start_ += count;
  if (count > 0 && bytes_[start_ - 1] == '\n') {
    endLine();
  }
}

bool LineSource::passOver(bool keepIt) {
  const std::string_view line = lineInHand();
  if (keepIt) {
    keep(line);
  }
  start_ += line.size();
  const bool ends = line.ends_with('\n') || endsLine_;
  if (ends) {
    endLine();
  }
  return ends;
}

// While the number's line is the one at the next byte, whatever is kept is
// of that line: the number reader reads on in it only once the kept rest is
// used up. A kept rest ends in a line feed, its line's own or the one put in
// here for an end without one, so that no later read can continue it.
void LineSource::endLine() {
  if (lineOf_ == Reader::number && !keptRest_.empty() && !keptRest_.ends_with('\n')) {
    keep("\n");
  }
  lineOf_ = Reader::none;
}

// Only the number's line is kept, and the number reader takes none of it
// until the line is passed over, so what is kept so far starts at kept_.
// Once the bound is reached, a line feed takes the place of everything
// after it, and nothing more is kept.
void LineSource::keep(std::string_view bytes) {
  std::size_t size = keptRest_.size();
  for (const char c : bytes) {
    if (size > kKeptRestLimit) {
      break;
    }
    if (c != '\r') {
      kept_[size] = size < kKeptRestLimit ? c : '\n';
      ++size;
    }
  }
  keptRest_ = {kept_, size};
}

}  // namespace warnet
