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

// Gives `console` the mode `wanted` and keeps the mode `found` it had, to
// be put back. False, with nothing kept, when the console refuses it.
bool change(HANDLE console, DWORD found, DWORD wanted);

// Puts back the mode kept by the last change still in force, at once,
// and forgets it: for a change that lasts less than the run.
void putBackLast();

}  // namespace warnet::console_mode
