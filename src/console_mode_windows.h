// Windows only: the one keeper of the console modes the program changes.
// Every mode changed through it is put back, the last change first,
// however the program ends: a return from main, or a console control
// event (Ctrl+C, Ctrl+Break, the console closed) whose default handling
// then ends the process.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

namespace warnet::console_mode {

// A console's mode as found, and the mode the program wants it in.
struct ModeChange {
  DWORD found;
  DWORD wanted;
};

// Gives `console` the mode `modes.wanted` and keeps `modes.found`, the
// mode it had, to be put back. False, with nothing kept, when the console
// refuses it.
bool change(HANDLE console, ModeChange modes);

// Puts back the mode kept by the last change still in force, at once,
// and forgets it: for a change that lasts less than the run.
void putBackLast();

}  // namespace warnet::console_mode
