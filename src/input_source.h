// Where the line source gets its bytes from: standard input in the
// program, exact scripted reads in the tests.
#pragma once

#include <cstddef>
#include <cstdint>

namespace warnet {

// How the rest of the last answer's line is taken off the input once the
// answers are read, so that nothing of it is left for what reads next.
enum class RestOfLastLine : std::uint8_t {
  // A pipe or a device that may stream for ever: its writer can keep it
  // open, so waiting for the line's end could hold the bill back.
  leftAlone,
  // A file, a terminal in line mode, a console reading lines: the whole
  // line is already there, so reading on to its line feed never waits.
  readToItsEnd,
  // A terminal in character mode: only what has been typed already.
  onlyWhatIsThere,
};

// Never deleted through this base, so its destructor need not be virtual;
// a virtual one would link the allocator's delete into the program.
class InputSource {
 public:
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // Reads at most `capacity` bytes into `buffer` and gives their count,
  // 0 at the end of the input, or -1 when reading failed.
  virtual std::ptrdiff_t fetch(char* buffer, std::size_t capacity) = 0;

  // Whether a read shorter than asked for ends a line where it stops, line
  // feed or not: a terminal in line mode hands over at most one typed line
  // a read, however it was ended (Enter, Ctrl+D after text, eol or eol2).
  virtual bool shortReadsEndLines() const { return false; }

  // Whether the input is a character device (a terminal, a console,
  // /dev/null), which hands over what is typed in small reads; a file or a
  // pipe is read in large ones.
  virtual bool isCharacterDevice() const { return false; }

  virtual RestOfLastLine restOfLastLine() const { return RestOfLastLine::readToItsEnd; }
  // Whether a fetch would give something at once, without waiting; asked
  // only of an input whose rest of the last line is onlyWhatIsThere.
  virtual bool hasInputWaiting() const { return true; }

 protected:
  InputSource() = default;
  ~InputSource() = default;
};

}  // namespace warnet
