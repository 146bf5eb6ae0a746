#include "line_source.h"

#include <algorithm>
#include <cstring>

namespace warnet {

std::ptrdiff_t LineSource::fetch(char* buffer, std::size_t capacity) {
  if (start_ == end_) {
    const std::ptrdiff_t got = raw_.fetch(chunk_, kFillSize);
    if (got <= 0) {
      return got;
    }
    start_ = 0;
    end_ = static_cast<std::size_t>(got);
  }
  const char* first = chunk_ + start_;
  const std::size_t available = std::min(capacity, end_ - start_);
  const void* lineFeed = std::memchr(first, '\n', available);
  const std::size_t size =
      lineFeed != nullptr ? static_cast<std::size_t>(static_cast<const char*>(lineFeed) - first) + 1
                          : available;
  std::memcpy(buffer, first, size);
  start_ += size;
  return static_cast<std::ptrdiff_t>(size);
}

}  // namespace warnet
