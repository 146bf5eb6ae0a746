// The retry paths of reading and writing, through a table of fake system
// calls: each call takes its next scripted outcome, so a signal's EINTR, a
// busy descriptor's EAGAIN and a short write happen exactly where a case
// puts them. The clock is fake too: it moves only as much as each scripted
// poll says it waited.
#include "posix_io.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <string>
#include <utility>
#include <vector>

namespace {

using warnet::posix::SystemCalls;

// One call's outcome: bytes handed over (reads) or taken (writes), or -1
// with `error`.
struct Outcome {
  Outcome(ssize_t result, int error = 0, std::string bytes = {}, int waited = 0)
      : result(result), error(error), bytes(std::move(bytes)), waited(waited) {}
  ssize_t result;
  int error;
  std::string bytes;  // what a read hands over
  int waited;         // milliseconds a poll or a read takes before it returns
};

struct Script {
  std::deque<Outcome> outcomes;
  std::vector<std::string> calls;  // "read", "write", "poll in", "poll out"
  std::string written;
  std::vector<int> pollTimeouts;
  long clockMilliseconds = 5000;
};

Script* gScript = nullptr;

Outcome next(const std::string& call) {
  gScript->calls.push_back(call);
  if (gScript->outcomes.empty()) {
    ADD_FAILURE() << "an unscripted " << call;
    return {-1, EBADF};
  }
  Outcome outcome = gScript->outcomes.front();
  gScript->outcomes.pop_front();
  errno = outcome.error;
  return outcome;
}

ssize_t fakeRead(int /*fd*/, void* buffer, std::size_t size) {
  const Outcome outcome = next("read");
  gScript->clockMilliseconds += outcome.waited;
  if (outcome.result > 0) {
    outcome.bytes.copy(static_cast<char*>(buffer), size);
  }
  return outcome.result;
}

ssize_t fakeWrite(int /*fd*/, const void* data, std::size_t size) {
  const Outcome outcome = next("write");
  if (outcome.result > 0) {
    gScript->written.append(static_cast<const char*>(data),
                            std::min(size, static_cast<std::size_t>(outcome.result)));
  }
  return outcome.result;
}

int fakePoll(pollfd* fds, nfds_t /*count*/, int timeout) {
  gScript->pollTimeouts.push_back(timeout);
  const Outcome outcome = next((fds->events & POLLOUT) != 0 ? "poll out" : "poll in");
  gScript->clockMilliseconds += outcome.waited;
  fds->revents = outcome.result > 0 ? fds->events : 0;
  return static_cast<int>(outcome.result);
}

int fakeClock(clockid_t /*clock*/, timespec* now) {
  now->tv_sec = gScript->clockMilliseconds / 1000;
  now->tv_nsec = (gScript->clockMilliseconds % 1000) * 1000000;
  return 0;
}

class posix_io : public testing::Test {
 protected:
  void SetUp() override {
    saved_ = warnet::posix::systemCalls();
    warnet::posix::systemCalls() =
        SystemCalls{fakeRead, fakeWrite, fakePoll, fakeClock, ::tcsetattr};
    gScript = &script_;
  }
  void TearDown() override {
    warnet::posix::systemCalls() = saved_;
    gScript = nullptr;
  }

  Script script_;

 private:
  SystemCalls saved_{};
};

struct ReadCase {
  const char* what;
  std::deque<Outcome> outcomes;
  std::ptrdiff_t result;
  std::vector<std::string> calls;
};

TEST_F(posix_io, a_read_is_made_again_after_a_signal_and_waits_out_a_busy_descriptor) {
  const ReadCase cases[] = {
      {"plain", {{3, 0, "5\n"}}, 3, {"read"}},
      {"interrupted", {{-1, EINTR}, {-1, EINTR}, {2, 0, "5\n"}}, 2, {"read", "read", "read"}},
      {"busy", {{-1, EAGAIN}, {1}, {2, 0, "5\n"}}, 2, {"read", "poll in", "read"}},
      {"busy, wait interrupted",
       {{-1, EWOULDBLOCK}, {-1, EINTR}, {1}, {2, 0, "5\n"}},
       2,
       {"read", "poll in", "poll in", "read"}},
      {"end of input", {{0}}, 0, {"read"}},
      {"real failure", {{-1, EIO}}, -1, {"read"}},
      {"busy, then the wait fails", {{-1, EAGAIN}, {-1, EBADF}}, -1, {"read", "poll in"}},
  };
  for (const ReadCase& c : cases) {
    SCOPED_TRACE(c.what);
    script_ = Script{};
    script_.outcomes = c.outcomes;
    char buffer[16];
    EXPECT_EQ(warnet::posix::readSome(0, buffer, sizeof buffer), c.result);
    EXPECT_EQ(script_.calls, c.calls);
    EXPECT_TRUE(script_.outcomes.empty()) << "calls left unmade";
  }
}

struct WriteCase {
  const char* what;
  std::deque<Outcome> outcomes;
  bool result;
  std::string written;
  std::vector<std::string> calls;
};

TEST_F(posix_io, a_write_delivers_everything_through_short_writes_signals_and_a_full_pipe) {
  const WriteCase cases[] = {
      {"whole", {{6}}, true, "Rp.950", {"write"}},
      {"short writes", {{2}, {3}, {1}}, true, "Rp.950", {"write", "write", "write"}},
      {"interrupted", {{-1, EINTR}, {6}}, true, "Rp.950", {"write", "write"}},
      {"full, then room",
       {{4}, {-1, EAGAIN}, {-1, EINTR}, {1}, {2}},
       true,
       "Rp.950",
       {"write", "write", "poll out", "poll out", "write"}},
      {"reader gone", {{3}, {-1, EPIPE}}, false, "Rp.", {"write", "write"}},
      {"disk full", {{-1, ENOSPC}}, false, "", {"write"}},
      // Nothing written is no progress, whatever errno a call before left.
      {"nothing written, errno at EINTR", {{0, EINTR}}, false, "", {"write"}},
      {"nothing written, errno at EAGAIN", {{2}, {0, EAGAIN}}, false, "Rp", {"write", "write"}},
  };
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.what);
    script_ = Script{};
    script_.outcomes = c.outcomes;
    EXPECT_EQ(warnet::posix::writeAll(1, "Rp.950"), c.result);
    EXPECT_EQ(script_.written, c.written);
    EXPECT_EQ(script_.calls, c.calls);
    EXPECT_TRUE(script_.outcomes.empty()) << "calls left unmade";
  }
}

struct WaitCase {
  const char* what;
  int timeout;
  std::deque<Outcome> outcomes;  // each poll's, with the time it took
  bool ready;
  std::vector<int> pollTimeouts;
  long clockAtStart = 5000;  // milliseconds
};

TEST_F(posix_io, waiting_for_input_is_bounded_by_its_time_through_signals) {
  const WaitCase cases[] = {
      {"ready", 100, {{1, 0, "", 30}}, true, {100}},
      {"timed out", 100, {{0, 0, "", 100}}, false, {100}},
      {"interrupted, then the rest", 100, {{-1, EINTR, "", 40}, {0, 0, "", 60}}, false, {100, 60}},
      {"interrupted twice",
       100,
       {{-1, EINTR, "", 40}, {-1, EINTR, "", 50}, {1, 0, "", 5}},
       true,
       {100, 60, 10}},
      {"interrupted past its time", 100, {{-1, EINTR, "", 120}, {0}}, false, {100, 0}},
      {"for ever, interrupted", -1, {{-1, EINTR, "", 40}, {1}}, true, {-1, -1}},
      // The seconds of the clock count as much as its milliseconds.
      {"interrupted across a second",
       100,
       {{-1, EINTR, "", 40}, {0, 0, "", 60}},
       false,
       {100, 60},
       4990},
  };
  for (const WaitCase& c : cases) {
    SCOPED_TRACE(c.what);
    script_ = Script{};
    script_.clockMilliseconds = c.clockAtStart;
    script_.outcomes = c.outcomes;
    EXPECT_EQ(warnet::posix::waitForInput(0, c.timeout), c.ready);
    EXPECT_EQ(script_.pollTimeouts, c.pollTimeouts);
    EXPECT_TRUE(script_.outcomes.empty()) << "calls left unmade";
  }
}

struct DiscardCase {
  const char* what;
  std::deque<Outcome> outcomes;  // polls with the time they took, and reads
  bool inputGoesOn;
  std::vector<std::string> calls;
  std::vector<int> pollTimeouts;
};

// Dropping what is typed for half a second: every key read in that time
// is dropped, the time is the whole half second on the clock however many
// keys, signals and stops come, what is there once it is over is left for
// the key, and a hang-up ends it at once.
TEST_F(posix_io, input_is_dropped_for_its_time_and_no_longer) {
  const DiscardCase cases[] = {
      {"nothing typed", {{0, 0, "", 500}}, true, {"poll in"}, {500}},
      {"two keys typed, then nothing",
       {{1, 0, "", 150}, {1, 0, "\r"}, {1, 0, "", 100}, {1, 0, "x"}, {0, 0, "", 250}},
       true,
       {"poll in", "read", "poll in", "read", "poll in"},
       {500, 350, 250}},
      {"a signal, then nothing",
       {{-1, EINTR, "", 40}, {0, 0, "", 460}},
       true,
       {"poll in", "poll in"},
       {500, 460}},
      {"a key at the very end", {{1, 0, "", 500}}, true, {"poll in"}, {500}},
      {"a key 1 ms before the end",
       {{1, 0, "", 499}, {1, 0, "x"}, {0, 0, "", 1}},
       true,
       {"poll in", "read", "poll in"},
       {500, 1}},
      {"stopped in the wait to 1 ms before the end, a key typed meanwhile",
       {{-1, EINTR, "", 499}, {1}, {1, 0, "x"}, {0, 0, "", 1}},
       true,
       {"poll in", "poll in", "read", "poll in"},
       {500, 1, 1}},
      {"stopped in the wait past its end, a key typed meanwhile",
       {{-1, EINTR, "", 900}, {1}},
       true,
       {"poll in", "poll in"},
       {500, 0}},
      {"stopped in a read past the end",
       {{1, 0, "", 20}, {-1, EINTR, "", 1000}},
       true,
       {"poll in", "read"},
       {500}},
      {"a key, then a busy read",
       {{1, 0, "", 20}, {-1, EAGAIN}, {0, 0, "", 480}},
       true,
       {"poll in", "read", "poll in"},
       {500, 480}},
      {"a hang-up", {{1, 0, "", 20}, {0}}, false, {"poll in", "read"}, {500}},
      {"a failed read", {{1, 0, "", 20}, {-1, EIO}}, false, {"poll in", "read"}, {500}},
  };
  for (const DiscardCase& c : cases) {
    SCOPED_TRACE(c.what);
    script_ = Script{};
    script_.outcomes = c.outcomes;
    EXPECT_EQ(warnet::posix::discardInputFor(0, std::chrono::milliseconds(500)), c.inputGoesOn);
    EXPECT_EQ(script_.calls, c.calls);
    EXPECT_EQ(script_.pollTimeouts, c.pollTimeouts);
    EXPECT_TRUE(script_.outcomes.empty()) << "calls left unmade";
  }
}

}  // namespace
