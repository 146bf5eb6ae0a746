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

  // Whether a read that gives fewer bytes than it asked for ends a line
  // where it stops, line feed or not. So does a terminal in line mode,
  // which hands over at most one typed line a read and ends one early only
  // where the typist did (Ctrl+D after text); a pipe or a file ends reads
  // wherever its writer's pieces happen to end.
  virtual bool shortReadsEndLines() const { return false; }

  // Whether the input may be typed at a terminal or a console, and is then
  // read in small reads, as it hands over typed lines. Anything else (a
  // file, a pipe) holds or streams bytes that large reads take in far fewer
  // calls.
  virtual bool isTerminal() const { return false; }

 protected:
  InputSource() = default;
  ~InputSource() = default;
};

}  // namespace warnet
