// slow_pipe_reader.exe: runs a program with its standard output on a
// non-blocking (PIPE_NOWAIT) pipe, as another program may hand one over,
// and reads that pipe slower than the program writes:
//
//   slow_pipe_reader BUFFER PAUSE LIMIT EXE
//
// The pipe holds BUFFER bytes; every PAUSE milliseconds at most 8 bytes
// are read from it and written to standard output, until the program has
// closed its end, or until LIMIT bytes were read, when the pipe is closed
// as a reader that has gone does (LIMIT 0: never). EXE gets this program's
// standard input and standard error. The exit status is EXE's, or 100 when
// the pipe could not be made or EXE not started.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

constexpr DWORD kReadAtATime = 8;
constexpr int kCannotRun = 100;

struct Pipe {
  HANDLE reader = INVALID_HANDLE_VALUE;
  HANDLE writer = INVALID_HANDLE_VALUE;
};

// A byte pipe whose writing end, inheritable, never blocks: a write that
// does not fit returns at once with what fitted, nothing included.
Pipe nonBlockingPipe(DWORD buffer) {
  const std::string name =
      "\\\\.\\pipe\\slow_pipe_reader." + std::to_string(GetCurrentProcessId());
  Pipe pipe;
  pipe.reader = CreateNamedPipeA(name.c_str(), PIPE_ACCESS_INBOUND,
                                 PIPE_TYPE_BYTE | PIPE_READMODE_BYTE | PIPE_WAIT, 1, buffer,
                                 buffer, 0, nullptr);
  if (pipe.reader == INVALID_HANDLE_VALUE) {
    return pipe;
  }
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  pipe.writer = CreateFileA(name.c_str(), GENERIC_WRITE | FILE_READ_ATTRIBUTES |
                                              FILE_WRITE_ATTRIBUTES,
                            0, &inherited, OPEN_EXISTING, 0, nullptr);
  DWORD mode = PIPE_READMODE_BYTE | PIPE_NOWAIT;
  if (pipe.writer != INVALID_HANDLE_VALUE &&
      SetNamedPipeHandleState(pipe.writer, &mode, nullptr, nullptr) == 0) {
    CloseHandle(pipe.writer);
    pipe.writer = INVALID_HANDLE_VALUE;
  }
  return pipe;
}

bool start(const char* program, HANDLE output, PROCESS_INFORMATION& process) {
  std::string commandLine = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  return CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process) != 0;
}

// Reads the pipe slowly until its writer has closed it, or `limit` bytes
// (0: no limit) were read.
void readSlowly(HANDLE reader, DWORD pause, unsigned long limit) {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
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
    DWORD written = 0;
    WriteFile(out, piece, got, &written, nullptr);
    total += got;
    if (limit != 0 && total >= limit) {
      return;
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: slow_pipe_reader BUFFER PAUSE LIMIT EXE\n");
    return 2;
  }
  const Pipe pipe = nonBlockingPipe(std::strtoul(argv[1], nullptr, 10));
  PROCESS_INFORMATION process{};
  if (pipe.writer == INVALID_HANDLE_VALUE || !start(argv[4], pipe.writer, process)) {
    std::fprintf(stderr, "slow_pipe_reader: cannot make the pipe or start %s\n", argv[4]);
    return kCannotRun;
  }
  // Only the program holds the writing end now: its end is the pipe's end.
  CloseHandle(pipe.writer);
  readSlowly(pipe.reader, std::strtoul(argv[2], nullptr, 10), std::strtoul(argv[3], nullptr, 10));
  CloseHandle(pipe.reader);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = kCannotRun;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
