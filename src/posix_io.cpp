// The program's reads and writes of file descriptors on POSIX, through
// system calls the tests can replace.
#include "posix_io.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>

namespace warnet::posix {

namespace {

bool isBusy(int error) { return error == EAGAIN || error == EWOULDBLOCK; }

// Nothing but a hang-up or an error, which poll reports whatever is asked.
enum class Readiness : short { hangUp = 0, input = POLLIN, output = POLLOUT };

constexpr std::int64_t kMillisecondsPerSecond = 1000;
constexpr std::int64_t kNanosecondsPerMillisecond = 1000000;

// What a read that only drops input takes at a time: a key's worth.
constexpr std::size_t kDiscardedAtATime = 32;

constexpr std::array kWriteSignals = {SIGPIPE, SIGXFSZ};
// Which of kWriteSignals ignoreWriteSignals() found not ignored.
std::array<bool, kWriteSignals.size()> gIgnoredOnlyForWrites{};

// The milliseconds left until `deadline` on the monotonic clock, 0 once it
// has passed.
int millisecondsUntil(std::int64_t deadline) {
  return static_cast<int>(std::max<std::int64_t>(deadline - monotonicMilliseconds(), 0));
}

// What `fd` reported within the time, or 0 on a timeout: `wanted`, or a
// hang-up or an error.
short waitForEvents(int fd, Readiness wanted, int timeoutMilliseconds) {
  const bool bounded = timeoutMilliseconds >= 0;
  const std::int64_t deadline = bounded ? monotonicMilliseconds() + timeoutMilliseconds : 0;
  int timeLeft = timeoutMilliseconds;
  for (;;) {
    pollfd ready{fd, static_cast<short>(wanted), 0};
    const int polled = systemCalls().poll(&ready, 1, timeLeft);
    if (polled < 0 && errno == EINTR) {
      if (bounded) {
        timeLeft = millisecondsUntil(deadline);
      }
      continue;
    }
    if (polled <= 0) {
      return 0;
    }
    return ready.revents;
  }
}

// Whether `fd` became ready within the time. A hang-up or an error counts
// as ready: the next read or write then reports it.
bool waitUntilReady(int fd, Readiness wanted, int timeoutMilliseconds) {
  const short got = waitForEvents(fd, wanted, timeoutMilliseconds);
  return got != 0 && (got & POLLNVAL) == 0;
}

// Whether input came on `fd` before `deadline`. The clock is looked at
// again once it has: a stop in the wait may have carried it past the
// deadline, and then what was typed while stopped counts.
bool inputBefore(int fd, std::int64_t deadline) {
  const int left = millisecondsUntil(deadline);
  return left > 0 && waitUntilReady(fd, Readiness::input, left) && millisecondsUntil(deadline) > 0;
}

}  // namespace

SystemCalls& systemCalls() {
  static SystemCalls calls{::read, ::write, ::poll, ::clock_gettime, ::tcsetattr};
  return calls;
}

std::int64_t monotonicMilliseconds() {
  timespec now{};
  static_cast<void>(systemCalls().clockGettime(CLOCK_MONOTONIC, &now));
  return static_cast<std::int64_t>(now.tv_sec) * kMillisecondsPerSecond +
         now.tv_nsec / kNanosecondsPerMillisecond;
}

std::ptrdiff_t readSome(int fd, char* buffer, std::size_t capacity) {
  for (;;) {
    const ssize_t got = systemCalls().read(fd, buffer, capacity);
    if (got >= 0) {
      return got;
    }
    if (errno == EINTR) {
      continue;
    }
    if (!isBusy(errno) || !waitUntilReady(fd, Readiness::input, -1)) {
      return -1;
    }
  }
}

bool waitForInput(int fd, int timeoutMilliseconds) {
  return waitUntilReady(fd, Readiness::input, timeoutMilliseconds);
}

bool waitForHangUp(int fd, int timeoutMilliseconds) {
  return waitForEvents(fd, Readiness::hangUp, timeoutMilliseconds) != 0;
}

bool discardInputFor(int fd, std::chrono::milliseconds time) {
  const std::int64_t deadline = monotonicMilliseconds() + time.count();
  while (inputBefore(fd, deadline)) {
    // One read, not made again after a signal: a stop in it (SIGTTIN, put in the
    // background) may last past the deadline, and the loop looks at it.
    std::array<char, kDiscardedAtATime> dropped{};
    const ssize_t got = systemCalls().read(fd, dropped.data(), dropped.size());
    if (got == 0 || (got < 0 && errno != EINTR && !isBusy(errno))) {
      return false;
    }
  }
  return true;
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = systemCalls().write(fd, text.data(), text.size());
    if (written > 0) {
      text.remove_prefix(static_cast<std::size_t>(written));
      continue;
    }
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written == 0 || !isBusy(errno) || !waitUntilReady(fd, Readiness::output, -1)) {
      return false;
    }
  }
  return true;
}

void ignoreWriteSignals() {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  for (std::size_t i = 0; i < kWriteSignals.size(); ++i) {
    struct sigaction before {};
    if (::sigaction(kWriteSignals[i], &ignore, &before) == 0) {
      gIgnoredOnlyForWrites[i] = before.sa_handler != SIG_IGN;
    }
  }
}

bool ignoredOnlyForWrites(int signal) {
  const auto* found = std::ranges::find(kWriteSignals, signal);
  return found != kWriteSignals.end() &&
         gIgnoredOnlyForWrites[static_cast<std::size_t>(found - kWriteSignals.begin())];
}

}  // namespace warnet::posix
