// Reading and writing file descriptors the way every part of the program
// needs on POSIX: a call cut short by a signal is made again, and a
// descriptor that another program left non-blocking (O_NONBLOCK on a shared
// terminal or pipe) is waited on with poll instead of being taken as failed,
// so no answer and no byte of the bill is lost to it. Only a real failure
// (EBADF, EIO, EPIPE, ENOSPC and the like) ends reading or writing.
//
// The system calls go through a table that tests replace, so that these
// retry paths, and the moments at which a signal can arrive, are proven one
// by one rather than by chance.
#pragma once

#include <poll.h>
#include <sys/types.h>
#include <termios.h>
#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace warnet::posix {

struct SystemCalls {
  ssize_t (*read)(int fd, void* buffer, std::size_t size);
  ssize_t (*write)(int fd, const void* data, std::size_t size);
  int (*poll)(pollfd* fds, nfds_t count, int timeoutMilliseconds);
  int (*clockGettime)(clockid_t clock, timespec* now);
  int (*tcsetattr)(int fd, int when, const termios* mode);
};

// The calls in use: the system's own unless a test has put in others.
SystemCalls& systemCalls();

// One read of at most `capacity` bytes: their count, 0 at the end of the
// input, or -1 when reading failed.
std::ptrdiff_t readSome(int fd, char* buffer, std::size_t capacity);

// Waits at most `timeoutMilliseconds` (-1: for ever) until `fd` has input,
// or its end, to read. False on a timeout or a descriptor that cannot be
// polled. A signal does not lengthen the wait: after one, only the time
// that is left is waited.
bool waitForInput(int fd, int timeoutMilliseconds);

// Waits at most `timeoutMilliseconds` for `fd` to hang up, reading nothing:
// what comes in meanwhile is left to whoever reads it. True once it has
// hung up or failed, or when it cannot be polled.
bool waitForHangUp(int fd, int timeoutMilliseconds);

// Reads and drops whatever comes in on `fd` for `time`, counted on the
// clock, signals and stops or not; whatever comes once the time is over,
// also while the program was stopped, is left to be read. False as soon as
// the input ends or fails (a hang-up): there is nothing left to wait for.
bool discardInputFor(int fd, std::chrono::milliseconds time);

// Writes all of `text`, or gives false once a write fails for real.
bool writeAll(int fd, std::string_view text);

// The time on the monotonic clock, in milliseconds.
std::int64_t monotonicMilliseconds();

// Ignores the signals that a refused write raises (SIGPIPE for a reader
// gone, SIGXFSZ for the file-size limit), so that such a write only fails
// and the rest of the output is dropped: the program's own writes never end
// it.
void ignoreWriteSignals();

// Whether `signal` is ignored only because ignoreWriteSignals() ignored it:
// the program was not started ignoring it.
bool ignoredOnlyForWrites(int signal);

}  // namespace warnet::posix
