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

}  // namespace

void prepareStandardStreams() { posix::ignoreWriteSignals(); }

bool standardOutputIsCharacterDevice() { return isCharacterDevice(STDOUT_FILENO); }

std::ptrdiff_t StandardInput::fetch(char* buffer, std::size_t capacity) {
  return posix::readSome(STDIN_FILENO, buffer, capacity);
}

// A terminal in line mode; any other input is read on to the line feed.
bool StandardInput::shortReadsEndLines() const {
  termios mode{};
  return ::tcgetattr(STDIN_FILENO, &mode) == 0 && (mode.c_lflag & ICANON) != 0;
}

// Any character device, a terminal among them: the question the output is
// asked too, and a device that is no terminal only gets smaller reads.
bool StandardInput::isTerminal() const { return isCharacterDevice(STDIN_FILENO); }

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
