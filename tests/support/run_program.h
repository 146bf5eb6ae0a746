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
  std::vector<std::string> environment;  // NAME=VALUE, added to the test's own
  std::chrono::milliseconds timeLimit{20000};
};

struct RunResult {
  bool exited = false;
  int exitStatus = -1;
  int signal = 0;
  bool timedOut = false;
  std::string out;
  std::string err;
  long maxResidentKiB = 0;
};

// The program under test, as built alongside the tests.
std::string programPath();

RunResult runProgram(const RunOptions& options);

// A null-terminated array of pointers into `strings`, for execve.
std::vector<char*> pointersTo(std::vector<std::string>& strings);

// Writes all of `data` to `fd`; gives false if the reader went away.
bool writeAll(int fd, const std::string& data);

}  // namespace warnet_test
