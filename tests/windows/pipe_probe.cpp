// pipe_probe.exe: runs a program with its standard input or output on a
// pipe that is awkward to read or write, as another program may hand one
// over:
//
//   pipe_probe slow-reader BUFFER PAUSE LIMIT EXE
//       EXE's output on a non-blocking (PIPE_NOWAIT) pipe holding BUFFER
//       bytes, from which at most 8 bytes are read every PAUSE
//       milliseconds, until EXE has closed its end, or until LIMIT bytes
//       were read, when the pipe is closed as a reader that has gone does
//       (LIMIT 0: never); EXE gets this program's standard input
//   pipe_probe late-reader EXE
//       EXE's output on a pipe whose reader connects only once EXE has read
//       the first line of this program's standard input up to its line
//       feed, after EXE's first write was refused (the pipe was still
//       waiting for its reader); the line feed and the rest of the input
//       follow once it is connected
//   pipe_probe slow-writer PAUSE EXE
//       EXE's input on a non-blocking pipe, into which this program's
//       standard input is written a byte every PAUSE milliseconds, so that
//       EXE's reads find it empty; EXE gets this program's standard output
//   pipe_probe no-input EXE
//       EXE with no standard input at all (a null handle), as a launcher
//       that gives it only an output does; EXE gets this program's
//       standard output
//
// What EXE's output delivered is written to this program's standard
// output. EXE gets this program's standard error. The exit status is EXE's,
// or 100 when the pipe could not be made or EXE not started.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/bounded_poll.h"

namespace {

using namespace std::chrono_literals;

constexpr DWORD kReadAtATime = 8;
constexpr int kCannotRun = 100;

std::string pipeName() {
  return "\\\\.\\pipe\\pipe_probe." + std::to_string(GetCurrentProcessId());
}

HANDLE openInherited(const std::string& name, DWORD access) {
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  return CreateFileA(name.c_str(), access, 0, &inherited, OPEN_EXISTING, 0, nullptr);
}

// A byte pipe: this program's end, and EXE's, inheritable.
struct Pipe {
  HANDLE own = INVALID_HANDLE_VALUE;
  HANDLE exes = INVALID_HANDLE_VALUE;
};

enum class ExesEnd { reads, writes };

// A pipe whose end for EXE never blocks: a write that does not fit returns
// at once with what fitted, nothing included; a read of an empty pipe fails
// with ERROR_NO_DATA.
Pipe nonBlockingPipe(ExesEnd exes, DWORD buffer) {
  const std::string name = pipeName();
  Pipe pipe;
  pipe.own = CreateNamedPipeA(
      name.c_str(), exes == ExesEnd::writes ? PIPE_ACCESS_INBOUND : PIPE_ACCESS_OUTBOUND,
      PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, buffer, buffer, 0, nullptr);
  if (pipe.own == INVALID_HANDLE_VALUE) {
    return pipe;
  }
  pipe.exes = openInherited(name, (exes == ExesEnd::writes ? GENERIC_WRITE : GENERIC_READ) |
                                      FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES);
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (pipe.exes != INVALID_HANDLE_VALUE &&
      SetNamedPipeHandleState(pipe.exes, &mode, nullptr, nullptr) == 0) {
    CloseHandle(pipe.exes);
    pipe.exes = INVALID_HANDLE_VALUE;
  }
  return pipe;
}

bool start(const char* program, HANDLE input, HANDLE output, PROCESS_INFORMATION& process) {
  std::string commandLine = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process) != 0;
}

void writeOut(const char* text, DWORD size) {
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, size, &written, nullptr);
}

// Reads `reader` until its writer has closed it, or `limit` bytes (0: no
// limit) were read, `pause` milliseconds before each read.
void readAll(HANDLE reader, DWORD pause, unsigned long limit) {
  unsigned long total = 0;
  char piece[kReadAtATime];
  for (;;) {
    Sleep(pause);
    DWORD wanted = kReadAtATime;
    if (limit != 0 && limit - total < wanted) {
      wanted = static_cast<DWORD>(limit - total);
    }
    DWORD got = 0;
    if (ReadFile(reader, piece, wanted, &got, nullptr) == 0) {
      return;  // the writer has closed its end
    }
    writeOut(piece, got);
    total += got;
    if (limit != 0 && total >= limit) {
      return;
    }
  }
}

int statusOf(const PROCESS_INFORMATION& process) {
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = kCannotRun;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}

int cannotRun(const char* program) {
  std::fprintf(stderr, "pipe_probe: cannot make the pipes or start %s\n", program);
  return kCannotRun;
}

int slowReader(DWORD buffer, DWORD pause, unsigned long limit, const char* program) {
  const Pipe pipe = nonBlockingPipe(ExesEnd::writes, buffer);
  PROCESS_INFORMATION process{};
  if (pipe.exes == INVALID_HANDLE_VALUE ||
      !start(program, GetStdHandle(STD_INPUT_HANDLE), pipe.exes, process)) {
    return cannotRun(program);
  }
  // Only the program holds its end now: its end is the pipe's end.
  CloseHandle(pipe.exes);
  readAll(pipe.own, pause, limit);
  CloseHandle(pipe.own);
  return statusOf(process);
}

std::string ownInput() {
  std::string input;
  char block[4096];
  DWORD got = 0;
  while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), block, sizeof block, &got, nullptr) != 0 &&
         got > 0) {
    input.append(block, got);
  }
  return input;
}

void give(HANDLE to, const std::string& text) {
  DWORD written = 0;
  WriteFile(to, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

DWORD waitingIn(HANDLE pipe) {
  DWORD available = 0;
  PeekNamedPipe(pipe, nullptr, 0, nullptr, &available, nullptr);
  return available;
}

int lateReader(const char* program) {
  const std::string name = pipeName();
  const HANDLE output = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  HANDLE input = INVALID_HANDLE_VALUE;
  HANDLE answers = INVALID_HANDLE_VALUE;
  PROCESS_INFORMATION process{};
  if (output == INVALID_HANDLE_VALUE || CreatePipe(&input, &answers, &inherited, 0) == 0 ||
      SetHandleInformation(answers, HANDLE_FLAG_INHERIT, 0) == 0 ||
      SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) == 0 ||
      !start(program, input, output, process)) {
    return cannotRun(program);
  }
  CloseHandle(output);
  const std::string all = ownInput();
  // The first answer without its line feed: the program, having written
  // its first prompt out before reading it, waits for the line's end
  // without writing anything more.
  const std::size_t firstAnswer = std::min(all.find('\n'), all.size());
  give(answers, all.substr(0, firstAnswer));
  if (!warnet_test::pollUntil([&] { return waitingIn(input) == 0; }, 10s,
                              warnet_test::sleeping(5ms))) {
    std::fprintf(stderr, "pipe_probe: %s never read its first answer\n", program);
  }
  CloseHandle(input);
  const HANDLE reader =
      CreateFileA(name.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  give(answers, all.substr(firstAnswer));
  CloseHandle(answers);
  readAll(reader, 0, 0);
  CloseHandle(reader);
  return statusOf(process);
}

int slowWriter(DWORD pause, const char* program) {
  const Pipe pipe = nonBlockingPipe(ExesEnd::reads, 4096);
  PROCESS_INFORMATION process{};
  if (pipe.exes == INVALID_HANDLE_VALUE ||
      !start(program, pipe.exes, GetStdHandle(STD_OUTPUT_HANDLE), process)) {
    return cannotRun(program);
  }
  CloseHandle(pipe.exes);
  for (const char byte : ownInput()) {
    Sleep(pause);
    give(pipe.own, std::string(1, byte));
  }
  CloseHandle(pipe.own);
  return statusOf(process);
}

int noInput(const char* program) {
  PROCESS_INFORMATION process{};
  if (!start(program, nullptr, GetStdHandle(STD_OUTPUT_HANDLE), process)) {
    return cannotRun(program);
  }
  return statusOf(process);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "slow-reader" && argc == 6) {
    return slowReader(std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10),
                      std::strtoul(argv[4], nullptr, 10), argv[5]);
  }
  if (command == "late-reader" && argc == 3) {
    return lateReader(argv[2]);
  }
  if (command == "slow-writer" && argc == 4) {
    return slowWriter(std::strtoul(argv[2], nullptr, 10), argv[3]);
  }
  if (command == "no-input" && argc == 3) {
    return noInput(argv[2]);
  }
  std::fprintf(stderr,
               "usage: pipe_probe slow-reader BUFFER PAUSE LIMIT EXE | late-reader EXE | "
               "slow-writer PAUSE EXE | no-input EXE\n");
  return 2;
}
