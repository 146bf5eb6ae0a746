// The console on POSIX: the controlling terminal, /dev/tty, rather than
// standard input or output, so the screen is cleared and the key is read on
// the operator's terminal even when the answers come from a file or the bill
// goes to one. A program started in a session of its own (by a launcher or
// a supervisor) may have no controlling terminal yet its streams on one:
// then the key is read on standard input and the screen cleared on standard
// output, or standard error, whichever is a terminal. Without any terminal
// both operations do nothing.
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
// across job control. Only a key pressed once the bill has been shown for
// kBillGuardMilliseconds ends it: whatever is waiting as the wait begins
// (keys typed ahead, the rest of a paste) and whatever comes in the first
// half second (a second Enter tapped after the hours) is read and dropped,
// so the bill cannot vanish before it is read. The half second starts once
// the bill has been written to the terminal and runs on the clock, a stop
// in it or not: keys typed while stopped count if the program is continued
// after it. A hang-up ends the wait at once, half second or not, as does a
// signal.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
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

constexpr std::chrono::milliseconds kBillGuard{kBillGuardMilliseconds};

// How long the rest of a key's bytes may lag behind its first.
constexpr int kKeyFollowUpMilliseconds = 100;

// The standard streams that stand in for /dev/tty, in order, for each use.
constexpr std::array kKeyStreams = {STDIN_FILENO};
constexpr std::array kScreenStreams = {STDOUT_FILENO, STDERR_FILENO};

// The first of `streams` that is a terminal, or -1.
int firstTerminal(std::span<const int> streams) {
  const auto found = std::ranges::find_if(streams, [](int fd) { return ::isatty(fd) == 1; });
  return found != streams.end() ? *found : -1;
}

// The operator's terminal: /dev/tty, or else the first of `streams` that is
// one (not closed here: it is the program's).
class Terminal {
 public:
  explicit Terminal(std::span<const int> streams)
      : owned_(::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC)),
        fd_(owned_ >= 0 ? owned_ : firstTerminal(streams)) {}
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;
  ~Terminal() {
    if (owned_ >= 0) {
      ::close(owned_);
    }
  }
  int fd() const { return fd_; }

 private:
  int owned_;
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
  const Terminal terminal(kScreenStreams);
  if (terminal.fd() >= 0 && !isDumbTerminal()) {
    posix::writeAll(terminal.fd(), kClearSequence);
  }
}

int waitForKey() {
  const Terminal terminal(kKeyStreams);
  if (terminal.fd() < 0) {
    return -1;
  }
  const RawMode raw(terminal.fd());
  // The one place keys are discarded: those typed ahead and those of the
  // first half second.
  if (!raw.active() || !posix::discardInputFor(terminal.fd(), kBillGuard)) {
    return -1;
  }
  return readKey(terminal.fd());
}

}  // namespace warnet::console
