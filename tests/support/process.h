// What every test support needs to start a process and see it end: the
// environment and the argument vector for execve, the one way a forked
// child becomes the program, how it ended, the folder for temporary files,
// a write that delivers everything, a read to the end, and the kernel's
// count of what a process read and wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <string>
#include <string_view>
#include <vector>

namespace warnet_test {

// The folder for temporary files: $TMPDIR, or /tmp.
std::string temporaryFolder();

// An argument vector and an environment held for execve: the test's own
// environment with `extra` (NAME=VALUE) in place of any variable of the
// same name.
class ExecArguments {
 public:
  ExecArguments(std::vector<std::string> arguments, const std::vector<std::string>& extra);
  ExecArguments(const ExecArguments&) = delete;
  ExecArguments& operator=(const ExecArguments&) = delete;

  char** argv() { return argv_.data(); }
  char** envp() { return envp_.data(); }

 private:
  std::vector<std::string> arguments_;
  std::vector<std::string> environment_;
  std::vector<char*> argv_;
  std::vector<char*> envp_;
};

// In a forked child, before execve: every signal that can be changed at its
// default action and none blocked, so the program inherits no signal
// handling from the test and its own is what the test sees.
// Async-signal-safe.
void cleanStart();

// A standard stream of a started program: a descriptor of the test's put
// in its place, kInherited to leave it as the child has it, or kClosed.
constexpr int kInherited = -1;
constexpr int kClosed = -2;

// How a forked child is made into the program under test.
struct ChildSetup {
  int in = kInherited;
  int out = kInherited;
  int err = kInherited;
  std::vector<int> ignoredSignals;  // after the clean start, as nohup does
  std::vector<int> blockedSignals;
};

// In a forked child: the clean start, then `setup`, no core file for a
// signal that would dump one, then execve. Async-signal-safe.
[[noreturn]] void becomeProgram(const ChildSetup& setup, char** argv, char** envp);

// How a process ended, from its wait status.
struct ProcessEnd {
  bool exited = false;
  int exitStatus = -1;
  int signal = 0;
};
ProcessEnd endingOf(int waitStatus);

// Whether the process exited, with status 0.
testing::AssertionResult endedNormally(const ProcessEnd& end);

// Writes all of `data` to `fd`; gives false if the reader went away.
bool writeAll(int fd, const std::string& data);

// Reads `fd` until its end.
std::string readToEnd(int fd);

// How many descriptors process `pid` has open on /dev/tty itself.
int openTtyDescriptors(pid_t pid);

// One of the kernel's counts of a process's input and output, as
// /proc/PID/io names it ("rchar:" bytes read, "syscw:" write calls made),
// readable until the process is reaped; -1 when unknown.
long ioCount(pid_t pid, std::string_view field);

}  // namespace warnet_test
