// The console on POSIX: the screen cleared and the key read on the
// operator's terminal, /dev/tty, or else on a standard stream that is one,
// so that both work even when the answers come from a file or the bill goes
// to one. Without any terminal both do nothing.
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>

#include "console.h"
#include "key_sequence.h"
#include "posix_io.h"
#include "raw_mode_posix.h"

namespace warnet::console {

namespace {

// All in one write: the cursor to the top-left cell (ESC [ H), every cell
// of the screen blanked (ESC [ 2 J), and the scrollback too (ESC [ 3 J).
constexpr std::string_view kClearSequence = "\x1b[H\x1b[2J\x1b[3J";

// How far apart the wait looks whether it has become the terminal's
// foreground job, or left it: a shell's `fg` of a running job sends no
// signal, so only looking tells.
constexpr int kForegroundLookMilliseconds = 50;

// How long each further byte of a key may lag behind the byte before it.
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

// The key wait, from the moment the screen is cleared: the terminal the key
// is read on, already raw, so that nothing typed from then on is echoed
// onto the bill.
class KeyWait {
 public:
  KeyWait() : terminal_(kKeyStreams), raw_(terminal_.fd()) {}
  int fd() const { return terminal_.fd(); }
  RawMode& raw() { return raw_; }

 private:
  Terminal terminal_;
  RawMode raw_;
};

std::optional<KeyWait>& keyWait() {
  static std::optional<KeyWait> wait;
  return wait;
}

KeyWait& keyWaitBegun() {
  if (!keyWait()) {
    keyWait().emplace();
  }
  return *keyWait();
}

// Only a key pressed once the bill has been shown for kBillGuardMilliseconds
// counts: whatever is waiting as the wait begins (keys typed ahead, the rest
// of a paste) and whatever comes in that time (a second Enter tapped after
// the hours) is read and dropped. The time runs on the clock, stopped or
// in the background or not. In the background nothing is read: the
// terminal is its shell's, and what is typed there goes to the shell.
int awaitKey(RawMode& raw, int fd) {
  const std::int64_t guardEnds = posix::monotonicMilliseconds() + kBillGuardMilliseconds;
  for (;;) {
    const RawMode::Hold hold = raw.hold();
    if (hold == RawMode::Hold::refused) {
      return -1;
    }
    if (hold == RawMode::Hold::background) {
      if (posix::waitForHangUp(fd, kForegroundLookMilliseconds)) {
        return -1;  // nothing left to wait for
      }
      continue;
    }
    const std::int64_t guardLeft = guardEnds - posix::monotonicMilliseconds();
    if (guardLeft > 0) {
      const auto dropFor = std::min<std::int64_t>(guardLeft, kForegroundLookMilliseconds);
      if (!posix::discardInputFor(fd, std::chrono::milliseconds(dropFor))) {
        return -1;  // a hang-up
      }
      continue;
    }
    if (posix::waitForInput(fd, kForegroundLookMilliseconds)) {
      return readKey(fd);
    }
  }
}

}  // namespace

// The key wait begins here, before the screen is cleared: a key whose echo
// fell between the clear and the bill would stand on the bill's lines.
void clearScreen() {
  keyWaitBegun();
  const Terminal terminal(kScreenStreams);
  // With TERM=dumb nothing is written: such a terminal would print it.
  if (terminal.fd() >= 0 && !isDumbTerminal()) {
    posix::writeAll(terminal.fd(), kClearSequence);
  }
}

// The terminal's mode is given back as the wait ends, however it ends: a
// signal that ends the program first puts it back (raw_mode_posix.h).
int waitForKey() {
  KeyWait& wait = keyWaitBegun();
  const int key = wait.fd() >= 0 ? awaitKey(wait.raw(), wait.fd()) : -1;
  keyWait().reset();
  return key;
}

}  // namespace warnet::console
