// Hands out input one line at a time, the way a terminal in line mode does,
// whatever the input really is. A pipe or a file can deliver several answers
// in one read; without this, the first reader to fetch would swallow the
// answers meant for the other reader.
#pragma once

#include <cstddef>

#include "input_source.h"

namespace warnet {

class LineSource final : public InputSource {
 public:
  explicit LineSource(InputSource& raw) : raw_(raw) {}

  // Gives at most one line, up to and including its line feed.
  std::ptrdiff_t fetch(char* buffer, std::size_t capacity) override;

  // Bytes read ahead from the raw input and not handed out yet.
  std::size_t readAhead() const { return end_ - start_; }

 private:
  InputSource& raw_;
  char chunk_[kFillSize] = {};
  std::size_t start_ = 0;
  std::size_t end_ = 0;
};

}  // namespace warnet
