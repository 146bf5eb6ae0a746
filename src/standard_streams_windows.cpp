// Standard input and output on Windows: ReadFile, ReadConsoleA and WriteFile
// on the process's standard handles, with no C runtime buffering between.
//
// Every line feed reaches the output as carriage return and line feed, on
// the console and in a file alike. On a console one read is one typed line;
// Ctrl+Z in a line ends the input there, as the console's convention is:
// the text before it is handed over, then the end of input.
//
// An earlier program in the same console may have left its input without
// line input, echo or processed input, where no question could ever end:
// for the run those three are switched on, every other bit kept, and the
// mode found is put back when the program ends, also when Ctrl+C or
// Ctrl+Break at a question ends it (a control handler that only puts the
// mode back and leaves the rest to the default handling).
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <cstdlib>

#include "standard_streams.h"

namespace warnet {

namespace {

constexpr char kConsoleEndOfInput = '\x1a';  // Ctrl+Z

// A console read that gives nothing was cut short by Ctrl+C or Ctrl+Break,
// whose handling ends the process: wait for that rather than take it as the
// end of input, but not for ever.
constexpr int kInterruptedReadRetries = 100;
constexpr DWORD kInterruptedReadPauseMilliseconds = 50;

constexpr DWORD kQuestionsInputMode =
    ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT;

// The console input's mode as the program found it, when the questions
// needed another.
HANDLE gQuestionsInput = INVALID_HANDLE_VALUE;
DWORD gFoundInputMode = 0;

void putFoundInputModeBack() { SetConsoleMode(gQuestionsInput, gFoundInputMode); }

BOOL WINAPI putFoundInputModeBackFirst(DWORD /*event*/) {
  putFoundInputModeBack();
  return FALSE;  // then the default handling ends the process
}

void switchOnLineInput() {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD found = 0;
  if (GetConsoleMode(input, &found) == 0 || (found & kQuestionsInputMode) == kQuestionsInputMode) {
    return;
  }
  gQuestionsInput = input;
  gFoundInputMode = found;
  // In place before Ctrl+C can be an interrupt.
  SetConsoleCtrlHandler(putFoundInputModeBackFirst, TRUE);
  if (SetConsoleMode(input, found | kQuestionsInputMode) == 0) {
    SetConsoleCtrlHandler(putFoundInputModeBackFirst, FALSE);
    return;
  }
  static_cast<void>(std::atexit(putFoundInputModeBack));
}

// Set when a console line held text before its Ctrl+Z: the text has been
// handed over, and the end of input is still to be reported, once.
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

std::ptrdiff_t readFile(HANDLE input, char* buffer, std::size_t capacity) {
  const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(capacity, MAXDWORD));
  DWORD got = 0;
  if (ReadFile(input, buffer, wanted, &got, nullptr) == 0) {
    // A pipe whose writer has closed it reports its end as an error.
    return GetLastError() == ERROR_BROKEN_PIPE ? 0 : -1;
  }
  return static_cast<std::ptrdiff_t>(got);
}

bool writeAll(HANDLE output, const char* text, std::size_t size) {
  while (size > 0) {
    DWORD written = 0;
    const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(size, MAXDWORD));
    if (WriteFile(output, text, piece, &written, nullptr) == 0 || written == 0) {
      return false;
    }
    text += written;
    size -= written;
  }
  return true;
}

}  // namespace

void prepareStandardStreams() { switchOnLineInput(); }

bool standardOutputIsCharacterDevice() {
  return GetFileType(GetStdHandle(STD_OUTPUT_HANDLE)) == FILE_TYPE_CHAR;
}

std::ptrdiff_t StandardInput::fetch(char* buffer, std::size_t capacity) {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) {
    return 0;
  }
  DWORD mode = 0;
  return GetConsoleMode(input, &mode) != 0 ? readConsoleLine(input, buffer, capacity)
                                           : readFile(input, buffer, capacity);
}

// A console reading typed lines; a file or a pipe is read on to the line
// feed.
bool StandardInput::shortReadsEndLines() const {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0 &&
         (mode & ENABLE_LINE_INPUT) != 0;
}

// A console, or another character device such as NUL; a file or a pipe is
// read in large blocks.
bool StandardInput::isCharacterDevice() const {
  return GetFileType(GetStdHandle(STD_INPUT_HANDLE)) == FILE_TYPE_CHAR;
}

// A console reading lines has the whole of a line once Enter was pressed,
// so reading its rest never waits; a pipe or a device may never end it.
RestOfLastLine StandardInput::restOfLastLine() const {
  HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(input, &mode) != 0) {
    return (mode & ENABLE_LINE_INPUT) != 0 ? RestOfLastLine::readToItsEnd
                                           : RestOfLastLine::leftAlone;
  }
  return GetFileType(input) == FILE_TYPE_DISK ? RestOfLastLine::readToItsEnd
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
