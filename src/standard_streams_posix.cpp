// Standard input and output on POSIX: plain read(2) and write(2) on file
// descriptors 0 and 1, with no buffering of their own.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include "standard_streams.h"

namespace warnet {

void prepareStandardStreams() { static_cast<void>(std::signal(SIGPIPE, SIG_IGN)); }

bool standardOutputIsCharacterDevice() {
  struct stat status {};
  return ::fstat(STDOUT_FILENO, &status) == 0 && S_ISCHR(status.st_mode);
}

std::ptrdiff_t StandardInput::fetch(char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = ::read(STDIN_FILENO, buffer, capacity);
    if (got >= 0 || errno != EINTR) {
      return got < 0 ? -1 : got;
    }
  }
}

void StandardInput::giveBack(std::size_t count) {
  if (count > 0) {
    // Fails harmlessly on a pipe or a terminal, which cannot take bytes back.
    (void)::lseek(STDIN_FILENO, -static_cast<off_t>(count), SEEK_CUR);
  }
}

bool StandardOutputSink::write(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = ::write(STDOUT_FILENO, text.data(), text.size());
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace warnet
