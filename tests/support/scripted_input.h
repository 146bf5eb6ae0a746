// An input source that hands out exactly the fills a test scripts, as a
// terminal hands out one typed line a read, and counts the fetches made.
#pragma once

#include <algorithm>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "input_source.h"

namespace warnet_test {

class ScriptedInput final : public warnet::InputSource {
 public:
  // A fill that makes the fetch fail instead of giving bytes.
  static inline const std::string kFailure = std::string("\0failure\0", 9);

  ScriptedInput(std::initializer_list<std::string> fills) : fills_(fills) {}
  explicit ScriptedInput(const std::vector<std::string>& fills)
      : fills_(fills.begin(), fills.end()) {}

  std::ptrdiff_t fetch(char* buffer, std::size_t capacity) override {
    ++fetches_;
    if (fills_.empty()) {
      return 0;
    }
    std::string fill = fills_.front();
    fills_.pop_front();
    if (fill == kFailure) {
      return -1;
    }
    if (fill.size() > capacity) {  // the rest comes with the next fetch
      fills_.push_front(fill.substr(capacity));
      fill.resize(capacity);
    }
    std::memcpy(buffer, fill.data(), fill.size());
    largestRequest_ = std::max(largestRequest_, capacity);
    return static_cast<std::ptrdiff_t>(fill.size());
  }

  int fetches() const { return fetches_; }
  std::size_t largestRequest() const { return largestRequest_; }
  std::size_t fillsLeft() const { return fills_.size(); }

 private:
  std::deque<std::string> fills_;
  int fetches_ = 0;
  std::size_t largestRequest_ = 0;
};

}  // namespace warnet_test
