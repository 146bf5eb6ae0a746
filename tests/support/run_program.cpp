// A run of the built program with redirected streams and a time limit
// (run_program.h).
#include "run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "bounded_poll.h"
#include "program_under_test.h"
#include "temp_file.h"

namespace warnet_test {

using namespace std::chrono_literals;

namespace {

// What a slow pipe is full of before the program writes; never in the bill.
constexpr char kPipeFiller = '#';

// Close-on-exec matters for end of file: a write end left open in the program would keep its own
// standard input from ever ending.
void pipeOrThrow(int (&ends)[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot create a pipe");
  }
}

// The flag belongs to the open pipe end, not to one descriptor, so the program inherits it across
// the fork.
void setNonBlocking(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK); }

// Fills a pipe until it takes no more, leaving its write end non-blocking.
void fillToCapacity(int writeEnd) {
  setNonBlocking(writeEnd);
  const std::string filler(4096, kPipeFiller);
  // A non-blocking pipe write of up to PIPE_BUF bytes is all or nothing, so this stops while fewer
  // than 4096 bytes may still fit; single bytes fill the rest.
  while (::write(writeEnd, filler.data(), filler.size()) > 0) {
  }
  while (::write(writeEnd, filler.data(), 1) > 0) {  // the last page may take less
  }
}

std::string withoutFiller(const std::string& read) {
  // Only leading filler goes: "###Total #1" becomes "Total #1", and filler alone becomes an empty
  // string.
  const std::size_t first = read.find_first_not_of(kPipeFiller);
  return first == std::string::npos ? "" : read.substr(first);
}

void waitWithLimit(pid_t pid, std::chrono::milliseconds limit, RunResult& result) {
  int status = 0;
  rusage usage{};
  // Seen ended but not yet reaped, so that its counts can still be read.
  siginfo_t ending{};
  const bool ended = pollUntil(
      [&] {
        // With WNOHANG, waitid also returns 0 when nothing has ended; si_pid then stays 0, which
        // the comparison catches.
        return ::waitid(P_PID, static_cast<id_t>(pid), &ending, WEXITED | WNOHANG | WNOWAIT) == 0 &&
               ending.si_pid == pid;
      },
      limit, sleeping(5ms));
  if (ended) {
    result.writeCalls = ioCount(pid, "syscw:");
    result.bytesWritten = ioCount(pid, "wchar:");
  } else {
    // The counts keep their -1. The blocking wait4 below returns soon after the kill, and the
    // status then shows SIGKILL.
    result.timedOut = true;
    ::kill(pid, SIGKILL);
  }
  ::wait4(pid, &status, 0, &usage);
  static_cast<ProcessEnd&>(result) = endingOf(status);
  result.maxResidentKiB = usage.ru_maxrss;
  const auto seconds = [](const timeval& t) {
    // 1 s and 250000 microseconds give 1.25.
    return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
  };
  result.cpuSeconds = seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

}  // namespace

RunResult runProgram(const RunOptions& options) {
  // This holds for the whole test process from here on: a write to a pipe the program has closed
  // fails with EPIPE instead of killing the test.
  std::signal(SIGPIPE, SIG_IGN);  // the program may stop reading early
  std::vector<std::string> args = programCommand();
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  ExecArguments exec(args, {});

  TempFile inputFile;
  TempFile outFile;
  TempFile errFile;
  int inputPipe[2] = {-1, -1};
  int outputPipe[2] = {-1, -1};
  ChildSetup streams;
  // InputKind::closed has no branch below, because this is already its setting.
  streams.in = kClosed;
  streams.out = outFile.fd();
  streams.err = errFile.fd();
  if (options.inputKind == InputKind::pipe) {
    pipeOrThrow(inputPipe);
    streams.in = inputPipe[0];
    if (options.nonBlockingInput) {
      setNonBlocking(inputPipe[0]);
    }
  } else if (options.inputKind == InputKind::file) {
    // For a file the feed runs to its end before the program starts; for a pipe it runs in a
    // thread beside it.
    if (options.feed) {
      options.feed(inputFile.fd());
    } else {
      writeAll(inputFile.fd(), options.input);
    }
    ::lseek(inputFile.fd(), options.inputStartsAt, SEEK_SET);
    // The child shares this descriptor's file offset, so the program starts reading where the
    // lseek left it.
    streams.in = inputFile.fd();
  }
  int outputDevice = -1;
  if (options.outputKind == OutputKind::closed) {
    streams.out = kClosed;
  } else if (options.outputKind == OutputKind::full) {
    outputDevice = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    streams.out = outputDevice;
  } else if (options.outputKind == OutputKind::characterDevice) {
    outputDevice = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    streams.out = outputDevice;
  } else if (options.outputKind == OutputKind::pipeWithoutReader) {
    // With its only reader closed before the fork, the pipe fails the program's very first write.
    pipeOrThrow(outputPipe);
    ::close(outputPipe[0]);
    streams.out = outputPipe[1];
  } else if (options.outputKind == OutputKind::slowPipe) {
    pipeOrThrow(outputPipe);
    fillToCapacity(outputPipe[1]);
    streams.out = outputPipe[1];
  }

  const pid_t pid = ::fork();
  if (pid < 0) {
    throw std::runtime_error("cannot fork");
  }
  if (pid == 0) {
    ::setsid();  // no controlling terminal, as under CI or cron
    if (options.stackLimitKiB > 0) {
      // Set in the child just before exec, so the test's own stack is untouched; 64 KiB becomes
      // 65536 bytes.
      const rlim_t bytes = static_cast<rlim_t>(options.stackLimitKiB) * 1024;
      const rlimit stack{bytes, bytes};
      ::setrlimit(RLIMIT_STACK, &stack);
    }
    becomeProgram(streams, exec.argv(), exec.envp());
  }
  // The parent's copies must go: an open outputPipe[1] would keep readToEnd from seeing the end,
  // and an open inputPipe[0] would leave the feeder blocked on a full pipe after the program has
  // gone.
  for (int fd : {inputPipe[0], outputPipe[1], outputDevice}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  std::thread slowReader;
  std::string throughSlowPipe;
  if (options.outputKind == OutputKind::slowPipe) {
    slowReader = std::thread([readEnd = outputPipe[0], &throughSlowPipe] {
      std::this_thread::sleep_for(500ms);  // the program meets a full pipe meanwhile
      throughSlowPipe = readToEnd(readEnd);
      ::close(readEnd);
    });
  }
  std::thread feeder;
  if (options.inputKind == InputKind::pipe) {
    const int writeEnd = inputPipe[1];
    // Input larger than the pipe's capacity would block this thread before the time limit starts
    // to count. Closing the write end is what gives the program its end of file.
    feeder = std::thread([&options, writeEnd] {
      if (options.feed) {
        options.feed(writeEnd);
      } else {
        writeAll(writeEnd, options.input);
      }
      ::close(writeEnd);
    });
  }
  RunResult result;
  waitWithLimit(pid, options.timeLimit, result);
  // Joined only after the program has ended or been killed, when both pipes have lost its end.
  // throughSlowPipe may be read only after slowReader is joined.
  if (feeder.joinable()) {
    feeder.join();
  }
  if (slowReader.joinable()) {
    slowReader.join();
  }
  if (options.inputKind == InputKind::file) {
    // A seek by 0 moves nothing and returns the offset the program left in the shared file
    // description.
    result.inputOffsetAfter = ::lseek(inputFile.fd(), 0, SEEK_CUR);
  }
  result.out = options.outputKind == OutputKind::slowPipe ? withoutFiller(throughSlowPipe)
                                                          : outFile.contents();
  result.err = errFile.contents();
  return result;
}

}  // namespace warnet_test
