// The terminal's raw mode for the key wait on POSIX, held so that the
// terminal is never left raw behind the operator's back:
//
// - every signal the program can catch whose default action ends the
//   process (or dumps core) first gives the saved mode back, then ends the
//   process by that same signal, so its parent still sees the true cause;
// - a SIGTSTP (sent from outside: Ctrl+Z is a plain key in raw mode) gives
//   the saved mode back, then stops the process by the default action; on
//   SIGCONT (also after an uncatchable SIGSTOP) the raw mode is applied
//   again and the wait goes on;
// - a signal the program was started with ignored stays ignored.
//
// The handlers are in place only for the life of a RawMode, and the ones
// before are put back afterwards. Mode changes take effect at once and
// discard nothing, so keys typed while stopped still count.
#pragma once

#include <termios.h>

namespace warnet::console {

class RawMode {
 public:
  // Puts the terminal `fd`, now in mode `saved`, into raw mode.
  RawMode(int fd, const termios& saved);
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  // Gives the saved mode back.
  ~RawMode();

  // Whether the terminal took the raw mode.
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// `mode` without line editing, echo, signal characters or flow control,
// with reads that wait for one byte.
termios rawModeOf(termios mode);

}  // namespace warnet::console
