// The program's standard input and output at the lowest level, on the
// platform's own read and write calls, with no buffering between. Each
// platform implements this header in a file of its own.
#pragma once

#include <cstddef>
#include <string_view>

#include "input_source.h"
#include "output_sink.h"

namespace warnet {

// Readies the streams for the run: a vanished reader of standard output must
// only make the output be dropped, never end the program. On Windows, a
// console's input must also give typed lines, and its output show tabs and
// line breaks as such, whatever modes an earlier program left them in (a
// POSIX terminal's modes are left as found).
void prepareStandardStreams();

// Whether standard output is a terminal or another character device, which
// is shown text as soon as it is written.
bool standardOutputIsCharacterDevice();

class StandardInput final : public InputSource {
 public:
  std::ptrdiff_t fetch(char* buffer, std::size_t capacity) override;
  bool shortReadsEndLines() const override;
  bool isCharacterDevice() const override;
  RestOfLastLine restOfLastLine() const override;
  bool hasInputWaiting() const override;

  // Returns `count` bytes that were read ahead but never used to the input,
  // where it can (a file), so that whatever runs next reads them.
  static void giveBack(std::size_t count);
};

class StandardOutputSink final : public OutputSink {
 public:
  bool write(std::string_view text) override;
};

}  // namespace warnet
