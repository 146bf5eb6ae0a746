// The terminal's raw mode for the key wait on POSIX, and the signal
// handlers that give the saved mode back before a signal ends or stops the
// program, so that the terminal is never left raw behind the operator's
// back. The handlers are in place only for the life of a RawMode.
#pragma once

#include <signal.h>
#include <termios.h>

#include <array>
#include <cstdint>

namespace warnet::console {

// One at a time: the signal handlers it puts in act on the one terminal
// whose mode it holds.
class RawMode {
 public:
  // Puts the terminal `fd` into raw mode if the program is its foreground
  // job, saving the mode it is in now.
  explicit RawMode(int fd);
  RawMode(const RawMode&) = delete;
  RawMode& operator=(const RawMode&) = delete;
  // Gives the saved mode back.
  ~RawMode();

  enum class Hold : std::uint8_t {
    raw,         // the program is the terminal's foreground job, and it is raw
    background,  // another process group owns the terminal: it is left alone
    refused,     // no terminal, or one that would not take the raw mode
  };
  // Looks again whether the program is the terminal's foreground job, and
  // if it has become it since it gave the mode back, takes the terminal
  // into raw mode again: a shell's `fg` of a job that is running sends no
  // SIGCONT, and the terminal then has the shell's mode.
  Hold hold();

 private:
  void blockHandled();
  void installHandlers();
  void putBackHandlers();

  bool installed_ = false;
  bool refused_ = false;
  sigset_t handled_{};
  sigset_t maskBefore_{};
  std::array<struct sigaction, NSIG> before_{};
};

// `mode` without line editing, echo, signal characters or flow control,
// with reads that wait for one byte.
termios rawModeOf(termios mode);

}  // namespace warnet::console
