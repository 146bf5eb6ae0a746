// The terminal's raw mode for the key wait on POSIX, held so that the
// terminal is never left raw behind the operator's back:
//
// - raw mode is applied only while the terminal's foreground process group
//   is the program's own: from the background the terminal is left as its
//   shell has it, and the wait's next read stops the program (SIGTTIN) until
//   it is continued in the foreground, where it goes raw again;
// - the saved mode is put back only if the program made the terminal raw
//   and was not continued in the background since (the terminal's mode is
//   then its new owner's), and with SIGTTOU blocked, so that putting it
//   back never stops the program, not even from the background;
// - every signal the program can catch whose default action ends the
//   process (or dumps core) first gives the saved mode back, then ends the
//   process by that same signal, so its parent still sees the true cause;
// - a stop signal (SIGTSTP, SIGTTIN, SIGTTOU, sent from outside: Ctrl+Z is a
//   plain key in raw mode) gives the saved mode back, then stops the process
//   by its default action; on continuing (SIGCONT, also after an
//   uncatchable SIGSTOP) in the foreground the raw mode is applied again and
//   the wait goes on;
// - a signal the program was started with ignored stays ignored; SIGPIPE
//   and SIGXFSZ, which the program itself ignores for its writes, end the
//   wait like the others unless they were ignored at its start;
// - on a terminal that is not the controlling one (no job control there)
//   the program is taken to be in the foreground.
//
// The handlers are in place only for the life of a RawMode, and the ones
// before are put back afterwards, as is the signal mask. Going raw, as the
// wait begins and again after a stop, takes effect at once and discards
// nothing: which keys count is the key wait's to decide.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>

namespace warnet::console {

// One at a time: the signal handlers it puts in act on the one terminal
// whose mode it holds.
class RawMode {
 public:
  // Puts the terminal `fd` into raw mode, saving the mode it is in now.
  explicit RawMode(int fd);
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  // Gives the saved mode back.
  ~RawMode();

  // Whether the wait can go on: the terminal took the raw mode, or it is in
  // the background, where it goes raw once continued in the foreground.
  bool active() const { return active_; }

 private:
  void blockHandled();
  void installHandlers();
  void putBackHandlers();

  bool installed_ = false;
  bool active_ = false;
  sigset_t handled_{};
  sigset_t maskBefore_{};
  std::array<struct sigaction, NSIG> before_{};
};

// `mode` without line editing, echo, signal characters or flow control,
// with reads that wait for one byte.
termios rawModeOf(termios mode);

}  // namespace warnet::console
