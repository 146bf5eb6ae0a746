// Runs the built program as a script or a redirection would: no controlling
// terminal, standard input from a pipe or a file, standard output and error
// captured, with a time limit so that a hang fails the test instead of
// stalling it.
#pragma once

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "process.h"

namespace warnet_test {

enum class InputKind { pipe, file, closed };
enum class OutputKind { file, closed, full, pipeWithoutReader, slowPipe, characterDevice };

struct RunOptions {
  std::string input;
  InputKind inputKind = InputKind::pipe;
  // Writes the input instead of `input`: late, in pieces, or too large to
  // hold.
  std::function<void(int fd)> feed;
  // With InputKind::pipe: the program's end of the pipe is non-blocking.
  bool nonBlockingInput = false;
  // OutputKind::slowPipe: a non-blocking pipe, full when the program starts,
  // whose reader only begins to empty it after a while. characterDevice:
  // /dev/null, which is no terminal but counts as one.
  OutputKind outputKind = OutputKind::file;
  std::vector<std::string> arguments;
  // With InputKind::file: where in the file the program starts reading, as
  // a second run of the same file starts where the first left it.
  long inputStartsAt = 0;
  // The program's stack limit (ulimit -s), in KiB; 0: the test's own.
  long stackLimitKiB = 0;
  std::chrono::milliseconds timeLimit{20000};
};

struct RunResult : ProcessEnd {
  bool timedOut = false;
  std::string out;
  std::string err;
  long maxResidentKiB = 0;
  double cpuSeconds = 0;
  // With InputKind::file: how far into the file the program left it.
  long inputOffsetAfter = -1;
  // The write calls the program made, and the bytes they wrote, to every
  // descriptor; -1 when unknown.
  long writeCalls = -1;
  long bytesWritten = -1;
};

RunResult runProgram(const RunOptions& options);

}  // namespace warnet_test
