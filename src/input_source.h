// Where the answer readers get their bytes from. The program reads standard
// input through it; tests hand the readers exact fills through it.
#pragma once

#include <cstddef>

namespace warnet {

// The most one fetch of the input asks for.
inline constexpr std::size_t kFillSize = 512;

// Never deleted through this base, so its destructor need not be virtual;
// a virtual one would link the allocator's delete into the program.
class InputSource {
 public:
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // Reads at most `capacity` bytes into `buffer` and gives their count,
  // 0 at the end of the input, or -1 when reading failed.
  virtual std::ptrdiff_t fetch(char* buffer, std::size_t capacity) = 0;

 protected:
  InputSource() = default;
  ~InputSource() = default;
};

}  // namespace warnet
