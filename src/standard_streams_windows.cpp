// Standard input and output on Windows: ReadFile, ReadConsoleA and WriteFile
// on the process's standard handles, with no C runtime buffering between,
// every line feed written as CR LF. The console modes the questions and
// the bill need are switched on for the run where they are missing, and
// put back when it ends, through the program's one keeper of console modes.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <optional>

#include "console_mode_windows.h"
#include "standard_streams.h"

namespace warnet {

namespace {

constexpr char kConsoleEndOfInput = '\x1a';  // Ctrl+Z

// A console read that gives nothing was cut short by Ctrl+C or Ctrl+Break,
// whose handling ends the process: wait for that rather than take it as the
// end of input, but not for ever.
constexpr int kInterruptedReadRetries = 100;
constexpr DWORD kInterruptedReadPauseMilliseconds = 50;

// A pipe that another program left non-blocking (PIPE_NOWAIT) returns at
// once when it has no room for a write, or nothing to read, which is no
// failure; such a pipe has no call that waits until it is ready, so it is
// tried again after this pause.
constexpr DWORD kBusyPipePauseMilliseconds = 10;

// An earlier program in the same console may have left its input without
// these, where no question could ever end, or its output without these,
// where tabs and line breaks show as glyphs and the bill's lines overwrite
// one another. Only the missing bits are switched on; every other is kept.
constexpr DWORD kQuestionsInputMode =
    ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

constexpr DWORD kBillOutputMode = ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT;

// Switches on the bits of `needed` that `console` lacks; gives the mode in
// force afterwards, or nothing when `console` is no console.
std::optional<DWORD> switchOnMissing(HANDLE console, DWORD needed) {
  DWORD found = 0;
  if (GetConsoleMode(console, &found) == 0) {
    return std::nullopt;
  }
  if ((found & needed) != needed &&
      console_mode::change(console, {.found = found, .wanted = found | needed})) {
    return found | needed;
  }
  return found;
}

// Standard input's console mode for the run, readied on the first call,
// or nothing when standard input is no console.
std::optional<DWORD> standardInputConsoleMode() {
  static const std::optional<DWORD> mode =
      switchOnMissing(GetStdHandle(STD_INPUT_HANDLE), kQuestionsInputMode);
  return mode;
}

// The console's screen, whether standard output is on it or not: the
// echo of the typed answers goes there too. Open for the whole run, for
// its mode to be put back at the end.
void switchOnBillOutput() {
  HANDLE screen =
      CreateFileA("CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (screen != INVALID_HANDLE_VALUE) {
    static_cast<void>(switchOnMissing(screen, kBillOutputMode));
  }
}

// Set when a console line held text before its Ctrl+Z, which ends the
// input there, as the console's convention is: the text has been handed
// over, and the end of input is still to be reported, once.
bool gEndOfInputPending = false;

std::ptrdiff_t readConsoleLine(HANDLE input, char* buffer, std::size_t capacity) {
  if (gEndOfInputPending) {
    gEndOfInputPending = false;
    return 0;
  }
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
  for (int attempt = 0; attempt < kInterruptedReadRetries; ++attempt) {
    DWORD got = 0;
    if (ReadConsoleA(input, buffer, wanted, &got, nullptr) == 0) {
      return -1;
    }
    if (got > 0) {
      const char* end = std::find(buffer, buffer + got, kConsoleEndOfInput);
      gEndOfInputPending = end != buffer + got && end != buffer;
      return end - buffer;
    }
    Sleep(kInterruptedReadPauseMilliseconds);
  }
  return 0;
}

// A non-blocking pipe with nothing in it yet says so as ERROR_NO_DATA: the
// answer is late, not missing.
std::ptrdiff_t readFile(HANDLE input, char* buffer, std::size_t capacity) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
  for (;;) {
    DWORD got = 0;
    if (ReadFile(input, buffer, wanted, &got, nullptr) != 0) {
      return static_cast<std::ptrdiff_t>(got);
    }
    const DWORD error = GetLastError();
    if (error != ERROR_NO_DATA) {
      // A pipe whose writer has closed it reports its end as an error.
      return error == ERROR_BROKEN_PIPE ? 0 : -1;
    }
    Sleep(kBusyPipePauseMilliseconds);
  }
}

// Writes all of `text`, or gives false once a write fails. A non-blocking
// pipe takes what fits in its buffer, nothing included; a pipe whose reader
// has gone fails the write.
bool writeAll(HANDLE output, const char* text, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    if (WriteFile(output, text, piece, &written, nullptr) == 0) {
      return false;
    }
    if (written == 0) {
      Sleep(kBusyPipePauseMilliseconds);
    }
    text += written;
    size -= written;
  }
  return true;
}

}  // namespace

void prepareStandardStreams() {
  static_cast<void>(standardInputConsoleMode());
  switchOnBillOutput();
}

bool standardOutputIsCharacterDevice() {
  return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

std::ptrdiff_t StandardInput::fetch(char* buffer, std::size_t capacity) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return 0;
  }
  return standardInputConsoleMode() ? readConsoleLine(input, buffer, capacity)
                                    : readFile(input, buffer, capacity);
}

// A console reading typed lines; a file or a pipe is read on to the line
// feed.
bool StandardInput::shortReadsEndLines() const {
  const std::optional<DWORD> mode = standardInputConsoleMode();
  return mode && (*mode & ENABLE_LINE_INPUT) != 0;
}

// A console, or another character device such as NUL; a file or a pipe is
// read in large blocks.
bool StandardInput::isCharacterDevice() const {
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR;
}

// A console reading lines has the whole of a line once Enter was pressed,
// so reading its rest never waits; a pipe or a device may never end it.
RestOfLastLine StandardInput::restOfLastLine() const {
  if (const std::optional<DWORD> mode = standardInputConsoleMode()) {
    return (*mode & ENABLE_LINE_INPUT) != 0 ? RestOfLastLine::readToItsEnd
                                            : RestOfLastLine::leftAlone;
  }
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_DISK
             ? RestOfLastLine::readToItsEnd
             : RestOfLastLine::leftAlone;
}

// Never asked: no input of this platform's is read only as far as it has
// something waiting.
bool StandardInput::hasInputWaiting() const { return false; }

void StandardInput::giveBack(std::size_t count) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (count > 0 && GetFileType(input) == FILE_TYPE_DISK) {
    LARGE_INTEGER back{};
    back.QuadPart = -static_cast<LONGLONG>(count);
    SetFilePointerEx(input, back, nullptr, FILE_CURRENT);
  }
}

bool StandardOutputSink::write(std::string_view text) {
  HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  if (output == nullptr || output == INVALID_HANDLE_VALUE) {
    return false;
  }
  for (std::size_t lineFeed = text.find('\n'); lineFeed != std::string_view::npos;
       lineFeed = text.find('\n')) {
    if (!writeAll(output, text.data(), lineFeed) || !writeAll(output, "\r\n", 2)) {
      return false;
    }
    text.remove_prefix(lineFeed + 1);
  }
  return writeAll(output, text.data(), text.size());
}

}  // namespace warnet
