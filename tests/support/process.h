// What every test support needs to start a process: the environment and the
// argument vector for execve, the clean start a child is given before it,
// the folder for temporary files, a write that delivers everything, and
// the kernel's count of what a process read and wrote.
#pragma once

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

// In a forked child, before execve: every signal at its default action and
// none blocked, so the program starts as from a fresh login and its own
// signal handling is what the test sees. Async-signal-safe.
void cleanStart();

// Writes all of `data` to `fd`; gives false if the reader went away.
bool writeAll(int fd, const std::string& data);

// One of the kernel's counts of a process's input and output, as
// /proc/PID/io names it ("rchar:" bytes read, "syscw:" write calls made),
// readable until the process is reaped; -1 when unknown.
long ioCount(pid_t pid, std::string_view field);

}  // namespace warnet_test
