// Runs the built program as a script or a redirection would: no controlling
// terminal, standard input from a pipe or a file, standard output and error
// captured, with a time limit so that a hang fails the test instead of
// stalling it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace warnet_test {

enum class InputKind { pipe, file, closed };
enum class OutputKind { file, closed, full, pipeWithoutReader };

struct RunOptions {
  std::string input;
  InputKind inputKind = InputKind::pipe;
  // Writes the input instead of `input`, for inputs too large to hold.
  std::function<void(int fd)> feed;
  OutputKind outputKind = OutputKind::file;
  std::vector<std::string> arguments;
  std::vector<std::string> environment;  // NAME=VALUE, over the test's own
  std::chrono::milliseconds timeLimit{20000};
};

// A temporary file, removed when done with.
class TempFile {
 public:
  TempFile();
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;
  ~TempFile();
  int fd() const { return fd_; }
  const std::string& path() const { return path_; }
  std::string contents() const;

 private:
  std::string path_;
  int fd_ = -1;
};

struct RunResult {
  bool exited = false;
  int exitStatus = -1;
  int signal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
  long maxResidentKiB = 0;
  // With InputKind::file: how far into the file the program left it.
  long inputOffsetAfter = -1;
};

// The program under test, as built alongside the tests.
std::string programPath();

RunResult runProgram(const RunOptions& options);

// The test's own environment with `extra` (NAME=VALUE) in place of any
// variable of the same name.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra);

// A null-terminated array of pointers into `strings`, for execve.
std::vector<char*> pointersTo(std::vector<std::string>& strings);

// Writes all of `data` to `fd`; gives false if the reader went away.
bool writeAll(int fd, const std::string& data);

}  // namespace warnet_test
