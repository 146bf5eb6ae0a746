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
// The key wait holds the terminal in raw mode (raw_mode_posix.h: no line
// editing, no echo, Ctrl+C, Ctrl+Z, Ctrl+\ and Ctrl+S plain keys) and gives
// the saved mode back afterwards, on every catchable ending signal and
// across job control. Only a key pressed once the wait has begun ends it:
// whatever was typed before (a second Enter after the hours, the rest of a
// paste) is discarded first, so the bill cannot vanish before it is read.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <span>
#include <string_view>

#include "console.h"
#include "key_sequence.h"
#include "posix_io.h"
#include "raw_mode_posix.h"

namespace warnet::console {

namespace {

constexpr std::string_view kClearSequence = "\x1b[H\x1b[2J\x1b[3J";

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

// Reads one byte, waiting at most `timeoutMilliseconds` (-1: for ever).
bool readByte(int fd, unsigned char& byte, int timeoutMilliseconds) {
  return posix::waitForInput(fd, timeoutMilliseconds) &&
         posix::readSome(fd, reinterpret_cast<char*>(&byte), 1) == 1;
}

int readKey(int fd) {
  std::array<unsigned char, kMaxKeyBytes> key{};
  if (!readByte(fd, key[0], -1)) {
    return -1;
  }
  std::size_t size = 1;
  while (wantsMoreOfKey(std::span(key.data(), size)) &&
         readByte(fd, key[size], kKeyFollowUpMilliseconds)) {
    ++size;
  }
  return key[0];
}

}  // namespace

void clearScreen() {
  const Terminal terminal;
  if (terminal.fd() >= 0 && !isDumbTerminal()) {
    posix::writeAll(terminal.fd(), kClearSequence);
  }
}

int waitForKey() {
  const Terminal terminal;
  if (terminal.fd() < 0) {
    return -1;
  }
  const RawMode raw(terminal.fd());
  return raw.active() ? readKey(terminal.fd()) : -1;
}

}  // namespace warnet::console
