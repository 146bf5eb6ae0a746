// The dialogue's standard output. On a terminal every piece goes out at
// once, so each prompt is on screen before its answer is awaited; to a file
// or a pipe it is held back and written out at line breaks and before a
// numeric answer is read. Once a write fails (closed output, full disk,
// reader gone) the rest is dropped and the run goes on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "output_sink.h"
#include "pending_output.h"

namespace warnet {

class Output final : public PendingOutput {
 public:
  enum class Mode { immediate, held };

  Output(OutputSink& sink, Mode mode) : sink_(sink), mode_(mode) {}

  void text(std::string_view text);
  // A whole number of rupiah in plain decimal: no separators, no padding,
  // no plus sign.
  void amount(std::int64_t value);
  // A line feed, after which everything so far is written out.
  void lineBreak();
  void flush() override;

 private:
  void send(std::string_view text);

  static constexpr std::size_t kHeldCapacity = 1024;

  OutputSink& sink_;
  Mode mode_;
  bool broken_ = false;
  char held_[kHeldCapacity] = {};
  std::size_t heldSize_ = 0;
};

}  // namespace warnet
