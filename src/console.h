// The two things the dialogue needs of the operator's console, beyond
// standard output: clearing the screen and waiting for one key. They act on
// the console itself, so they work even when standard input or output is
// redirected; with no console they do nothing. Each platform implements this
// header in a file of its own.
#pragma once

namespace warnet::console {

// Keys pressed this soon after the bill is shown are ignored, so that a
// double Enter after the hours does not close the bill before it is read.
inline constexpr int kBillGuardMilliseconds = 500;

// Blanks the whole screen and puts the cursor at its top-left cell.
void clearScreen();

// Waits for one key press, not echoed, and gives back a code for it: on a
// POSIX terminal the key's first byte; on a Windows console its character,
// or for an extended key (an arrow, a function key) its virtual-key code.
// Gives -1 at once when there is no console to read from. The console's
// mode is the same afterwards as before.
int waitForKey();

}  // namespace warnet::console
