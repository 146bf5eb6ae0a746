// Standard input and output on POSIX: file descriptors 0 and 1, read and
// written through posix_io.h, with no buffering of their own.
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "posix_io.h"
#include "standard_streams.h"

namespace warnet {

namespace {

bool isCharacterDevice(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && S_ISCHR(status.st_mode);
}

bool isTerminalInLineMode(int fd) {
  termios mode{};
  return ::tcgetattr(fd, &mode) == 0 && (mode.c_lflag & ICANON) != 0;
}

bool isTerminalInCharacterMode(int fd) {
  termios mode{};
  return ::tcgetattr(fd, &mode) == 0 && (mode.c_lflag & ICANON) == 0;
}

}  // namespace

void prepareStandardStreams() { posix::ignoreWriteSignals(); }

bool standardOutputIsCharacterDevice() { return isCharacterDevice(STDOUT_FILENO); }

// A read of a terminal in character mode whose MIN is 0 gives nothing when
// nothing was typed in time (at once, or within TIME): that is no end of
// the input, so it is waited out. After the wait the terminal has input or
// has hung up, and then a read that gives nothing is the end.
std::ptrdiff_t StandardInput::fetch(char* buffer, std::size_t capacity) {
  const std::ptrdiff_t got = posix::readSome(STDIN_FILENO, buffer, capacity);
  if (got != 0 || !isTerminalInCharacterMode(STDIN_FILENO) ||
      !posix::waitForInput(STDIN_FILENO, -1)) {
    return got;
  }
  return posix::readSome(STDIN_FILENO, buffer, capacity);
}

// A terminal in line mode; any other input is read on to the line feed.
bool StandardInput::shortReadsEndLines() const { return isTerminalInLineMode(STDIN_FILENO); }

// The question the output is asked too; a device that is no terminal only
// gets smaller reads.
bool StandardInput::isCharacterDevice() const { return warnet::isCharacterDevice(STDIN_FILENO); }

// A character device that is no terminal (/dev/zero, /dev/urandom) may
// never end its line, so it is left alone like a pipe.
RestOfLastLine StandardInput::restOfLastLine() const {
  struct stat status {};
  if (::fstat(STDIN_FILENO, &status) != 0 || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode)) {
    return RestOfLastLine::leftAlone;
  }
  if (isTerminalInLineMode(STDIN_FILENO)) {
    return RestOfLastLine::readToItsEnd;
  }
  if (isTerminalInCharacterMode(STDIN_FILENO)) {
    return RestOfLastLine::onlyWhatIsThere;
  }
  return S_ISCHR(status.st_mode) ? RestOfLastLine::leftAlone : RestOfLastLine::readToItsEnd;
}

bool StandardInput::hasInputWaiting() const { return posix::waitForInput(STDIN_FILENO, 0); }

void StandardInput::giveBack(std::size_t count) {
  if (count > 0) {
    // Fails harmlessly on a pipe or a terminal, which cannot take bytes back.
    (void)::lseek(STDIN_FILENO, -static_cast<off_t>(count), SEEK_CUR);
  }
}

bool StandardOutputSink::write(std::string_view text) {
  return posix::writeAll(STDOUT_FILENO, text);
}

}  // namespace warnet
