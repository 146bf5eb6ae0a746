// Output that may still be held back. A numeric question writes it out
// before it reads, so that its prompt is complete before the reader waits.
#pragma once

namespace warnet {

class PendingOutput {
 public:
  virtual void flush() = 0;

 protected:
  PendingOutput() = default;
  PendingOutput(const PendingOutput&) = default;
  PendingOutput& operator=(const PendingOutput&) = default;
  ~PendingOutput() = default;
};

}  // namespace warnet
