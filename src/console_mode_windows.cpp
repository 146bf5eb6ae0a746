// Windows only: the console modes the program changes, kept and put back.
//
// The kept modes are a short stack. The control handler runs on a thread
// of its own, so it only reads entries a change has finished writing.
#include "console_mode_windows.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdlib>

namespace warnet::console_mode {

namespace {

struct Kept {
  HANDLE console;
  DWORD found;
};

// Room for every change a run makes: the questions' input and output, the
// screen's for the scrollback's erase, and the key wait's input.
constexpr std::size_t kMostKept = 4;
std::array<Kept, kMostKept> gKept{};
std::atomic<std::size_t> gKeptCount = 0;

void putAllBack() {
  for (std::size_t count = gKeptCount; count > 0; --count) {
    SetConsoleMode(gKept[count - 1].console, gKept[count - 1].found);
  }
}

BOOL WINAPI putAllBackFirst(DWORD /*event*/) {
  putAllBack();
  return FALSE;  // then the default handling ends the process
}

// In place before the first change, so before Ctrl+C can be an interrupt
// in a changed mode. Only the program's one thread changes modes.
bool gInstalled = false;

void installOnce() {
  if (!gInstalled) {
    SetConsoleCtrlHandler(putAllBackFirst, TRUE);
    static_cast<void>(std::atexit(putAllBack));
    gInstalled = true;
  }
}

}  // namespace

bool change(HANDLE console, ModeChange modes) {
  const std::size_t count = gKeptCount;
  if (count == kMostKept) {
    return false;
  }
  installOnce();
  gKept[count] = Kept{console, modes.found};
  gKeptCount = count + 1;
  if (SetConsoleMode(console, modes.wanted) == 0) {
    gKeptCount = count;
    return false;
  }
  return true;
}

void putBackLast() {
  const std::size_t count = gKeptCount;
  if (count > 0) {
    SetConsoleMode(gKept[count - 1].console, gKept[count - 1].found);
    gKeptCount = count - 1;
  }
}

}  // namespace warnet::console_mode
