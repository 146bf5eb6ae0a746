// The console on POSIX: the controlling terminal, /dev/tty, rather than
// standard input or output, so the screen is cleared and the key is read on
// the operator's terminal even when the answers come from a file or the bill
// goes to one. Without a controlling terminal both operations do nothing.
//
// Escape sequences written to the terminal, all in one write:
//   ESC [ H    cursor to the top-left cell
//   ESC [ 2 J  blank every cell of the screen
//   ESC [ 3 J  blank the scrollback as well
// With TERM=dumb nothing is written: such a terminal would print them.
//
// The key wait puts the terminal in raw mode (no line editing, no echo,
// Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+S plain keys) and restores the saved mode
// afterwards, also when the program is ended by SIGTERM, SIGHUP or SIGQUIT
// during the wait. Mode changes take effect at once and discard nothing, so
// keys typed ahead still count.
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

#include "console.h"
#include "key_sequence.h"

namespace warnet::console {

namespace {

constexpr char kClearSequence[] = "\x1b[H\x1b[2J\x1b[3J";

// How long the rest of a key's bytes may lag behind its first.
constexpr int kKeyFollowUpMilliseconds = 100;

class Terminal {
 public:
  Terminal() : fd_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    if (fd_ >= 0) {
      ::close(fd_);
    }
  }
  int fd() const { return fd_; }

 private:
  int fd_;
};

bool isDumbTerminal() {
  const char* term = std::getenv("TERM");
  return term != nullptr && std::strcmp(term, "dumb") == 0;
}

void writeAll(int fd, const char* text, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, text, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return;
    }
    text += written;
    size -= static_cast<std::size_t>(written);
  }
}

// What a fatal signal during the key wait must undo. Written before the
// handlers go in and read only by them.
int gRawFd = -1;
termios gSavedMode{};

constexpr std::array kEndingSignals = {SIGTERM, SIGHUP, SIGQUIT};

extern "C" void restoreModeAndDie(int signal) {
  static_cast<void>(::tcsetattr(gRawFd, TCSANOW, &gSavedMode));
  // The handler was reset on entry, so this ends the process by the same
  // signal once the handler returns.
  static_cast<void>(::raise(signal));
}

// Installs the restoring handler for the ending signals the program has not
// been told to ignore, and puts the earlier handlers back when done.
class EndingSignalGuard {
 public:
  EndingSignalGuard() {
    struct sigaction action {};
    action.sa_handler = restoreModeAndDie;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      ::sigaction(kEndingSignals[i], nullptr, &previous_[i]);
      if (previous_[i].sa_handler != SIG_IGN) {
        ::sigaction(kEndingSignals[i], &action, nullptr);
      }
    }
  }
  EndingSignalGuard(const EndingSignalGuard&) = delete;
  EndingSignalGuard& operator=(const EndingSignalGuard&) = delete;
  ~EndingSignalGuard() {
    for (std::size_t i = 0; i < kEndingSignals.size(); ++i) {
      ::sigaction(kEndingSignals[i], &previous_[i], nullptr);
    }
  }

 private:
  std::array<struct sigaction, kEndingSignals.size()> previous_{};
};

termios rawModeOf(termios mode) {
  mode.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON);
  mode.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
  mode.c_cc[VMIN] = 1;
  mode.c_cc[VTIME] = 0;
  return mode;
}

// Reads one byte, waiting at most `timeoutMilliseconds` (-1: for ever).
bool readByte(int fd, unsigned char& byte, int timeoutMilliseconds) {
  for (;;) {
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, timeoutMilliseconds);
    if (polled < 0 && errno == EINTR) {
      continue;
    }
    if (polled <= 0) {
      return false;
    }
    const ssize_t got = ::read(fd, &byte, 1);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    return got == 1;
  }
}

int readKey(int fd) {
  std::array<unsigned char, kMaxKeyBytes> key{};
  if (!readByte(fd, key[0], -1)) {
    return -1;
  }
  std::size_t size = 1;
  while (size < key.size() && !isWholeKey(std::span(key.data(), size)) &&
         readByte(fd, key[size], kKeyFollowUpMilliseconds)) {
    ++size;
  }
  return key[0];
}

}  // namespace

void clearScreen() {
  const Terminal terminal;
  if (terminal.fd() >= 0 && !isDumbTerminal()) {
    writeAll(terminal.fd(), kClearSequence, sizeof kClearSequence - 1);
  }
}

int waitForKey() {
  const Terminal terminal;
  termios saved{};
  if (terminal.fd() < 0 || ::tcgetattr(terminal.fd(), &saved) != 0) {
    return -1;
  }
  gRawFd = terminal.fd();
  gSavedMode = saved;
  const EndingSignalGuard restoreOnSignal;
  const termios raw = rawModeOf(saved);
  if (::tcsetattr(terminal.fd(), TCSANOW, &raw) != 0) {
    return -1;
  }
  const int key = readKey(terminal.fd());
  ::tcsetattr(terminal.fd(), TCSANOW, &saved);
  return key;
}

}  // namespace warnet::console
