// desktop_keeper.exe: stays on Wine's desktop, doing nothing, until Wine's
// server is stopped, so that the desktop outlives each test program (see
// wine-prefix.sh for why it must).
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

int main() {
  // Under Wine's 32-bit loader a process is on the desktop only once it has
  // asked for it.
  static_cast<void>(GetDesktopWindow());
  Sleep(INFINITE);
}
