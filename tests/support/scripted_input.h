// An input source that hands out exactly the reads a test scripts, as a
// terminal hands out one typed line a read or a pipe its writer's pieces,
// and counts the fetches made and the bytes handed out.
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
  // A read that makes the fetch fail instead of giving bytes.
  static inline const std::string kFailure = std::string("\0failure\0", 9);
  // Where the writer keeps the input open without writing more: a fetch
  // here would wait for ever. It is counted, and gives the end instead.
  static inline const std::string kHeldOpen = std::string("\0held open\0", 11);

  ScriptedInput(std::initializer_list<std::string> fills) : fills_(fills) {}
  explicit ScriptedInput(const std::vector<std::string>& fills)
      : fills_(fills.begin(), fills.end()) {}

  // As a terminal in line mode: a character device whose short reads end
  // lines, one typed line (or what came before a Ctrl+D) a read.
  ScriptedInput& typedInLineMode() {
    typedLines_ = true;
    return *this;
  }
  // How the rest of the last line may be taken: by default as from a file.
  ScriptedInput& restOfLastLineIs(warnet::RestOfLastLine rest) {
    rest_ = rest;
    return *this;
  }

  std::ptrdiff_t fetch(char* buffer, std::size_t capacity) override {
    ++fetches_;
    largestRequest_ = std::max(largestRequest_, capacity);
    if (fills_.empty()) {
      return 0;
    }
    std::string fill = fills_.front();
    if (fill == kHeldOpen) {
      ++waitsForEver_;
      return 0;
    }
    fills_.pop_front();
    if (fill == kFailure) {
      return -1;
    }
    if (fill.size() > capacity) {  // the rest comes with the next fetch
      fills_.push_front(fill.substr(capacity));
      fill.resize(capacity);
    }
    std::memcpy(buffer, fill.data(), fill.size());
    delivered_ += fill.size();
    return static_cast<std::ptrdiff_t>(fill.size());
  }
  bool shortReadsEndLines() const override { return typedLines_; }
  bool isCharacterDevice() const override { return typedLines_; }
  warnet::RestOfLastLine restOfLastLine() const override { return rest_; }
  bool hasInputWaiting() const override { return !fills_.empty() && fills_.front() != kHeldOpen; }

  int fetches() const { return fetches_; }
  std::size_t largestRequest() const { return largestRequest_; }
  std::size_t fillsLeft() const { return fills_.size(); }
  // Bytes handed out: how far into a file a reader would have moved it.
  std::size_t delivered() const { return delivered_; }
  // Fetches that would have waited for a writer who never writes again.
  int waitsForEver() const { return waitsForEver_; }

 private:
  std::deque<std::string> fills_;
  bool typedLines_ = false;
  warnet::RestOfLastLine rest_ = warnet::RestOfLastLine::readToItsEnd;
  int fetches_ = 0;
  std::size_t largestRequest_ = 0;
  std::size_t delivered_ = 0;
  int waitsForEver_ = 0;
};

}  // namespace warnet_test
