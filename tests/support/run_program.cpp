#include "run_program.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <thread>

#include "poll.h"

extern char** environ;

namespace warnet_test {

using namespace std::chrono_literals;

namespace {

void pipeOrThrow(int (&ends)[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) {
    throw std::runtime_error("cannot create a pipe");
  }
}

struct ChildStreams {
  int in = -1;
  int out = -1;
  int err = -1;
};

// Runs in the forked child: only async-signal-safe calls from here on.
[[noreturn]] void becomeProgram(const ChildStreams& streams, char** argv, char** envp) {
  ::setsid();  // no controlling terminal, as under CI or cron
  if (streams.in >= 0) {
    ::dup2(streams.in, STDIN_FILENO);
  } else {
    ::close(STDIN_FILENO);
  }
  if (streams.out >= 0) {
    ::dup2(streams.out, STDOUT_FILENO);
  } else {
    ::close(STDOUT_FILENO);
  }
  ::dup2(streams.err, STDERR_FILENO);
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

void waitWithLimit(pid_t pid, std::chrono::milliseconds limit, RunResult& result) {
  int status = 0;
  rusage usage{};
  const bool ended = pollUntil([&] { return ::wait4(pid, &status, WNOHANG, &usage) == pid; }, limit,
                               [] { std::this_thread::sleep_for(5ms); });
  if (!ended) {
    result.timedOut = true;
    ::kill(pid, SIGKILL);
    ::wait4(pid, &status, 0, &usage);
  }
  result.exited = WIFEXITED(status);
  result.exitStatus = result.exited ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.maxResidentKiB = usage.ru_maxrss;
}

}  // namespace

TempFile::TempFile() {
  const char* dir = std::getenv("TMPDIR");
  path_ = std::string(dir != nullptr ? dir : "/tmp") + "/biaya-warnet-test-XXXXXX";
  fd_ = ::mkostemp(path_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    throw std::runtime_error("cannot create a temporary file");
  }
}

TempFile::~TempFile() {
  ::close(fd_);
  ::unlink(path_.c_str());
}

std::string TempFile::contents() const {
  std::ifstream in(path_, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

std::string programPath() { return BIAYA_WARNET_PATH; }

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> all;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    const std::string_view name = variable.substr(0, variable.find('=') + 1);
    const bool replaced = std::any_of(extra.begin(), extra.end(), [&](const std::string& e) {
      return std::string_view(e).starts_with(name);
    });
    if (!replaced) {
      all.emplace_back(variable);
    }
  }
  all.insert(all.end(), extra.begin(), extra.end());
  return all;
}

std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

RunResult runProgram(const RunOptions& options) {
  std::signal(SIGPIPE, SIG_IGN);  // the program may stop reading early
  std::vector<std::string> args{programPath()};
  args.insert(args.end(), options.arguments.begin(), options.arguments.end());
  std::vector<std::string> env = environmentWith(options.environment);
  std::vector<char*> argv = pointersTo(args);
  std::vector<char*> envp = pointersTo(env);

  TempFile inputFile;
  TempFile outFile;
  TempFile errFile;
  int inputPipe[2] = {-1, -1};
  int outputPipe[2] = {-1, -1};
  ChildStreams streams{-1, outFile.fd(), errFile.fd()};
  if (options.inputKind == InputKind::pipe) {
    pipeOrThrow(inputPipe);
    streams.in = inputPipe[0];
  } else if (options.inputKind == InputKind::file) {
    if (options.feed) {
      options.feed(inputFile.fd());
    } else {
      writeAll(inputFile.fd(), options.input);
    }
    ::lseek(inputFile.fd(), 0, SEEK_SET);
    streams.in = inputFile.fd();
  }
  int fullDevice = -1;
  if (options.outputKind == OutputKind::closed) {
    streams.out = -1;
  } else if (options.outputKind == OutputKind::full) {
    fullDevice = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
    streams.out = fullDevice;
  } else if (options.outputKind == OutputKind::pipeWithoutReader) {
    pipeOrThrow(outputPipe);
    ::close(outputPipe[0]);
    streams.out = outputPipe[1];
  }

  const pid_t pid = ::fork();
  if (pid < 0) {
    throw std::runtime_error("cannot fork");
  }
  if (pid == 0) {
    becomeProgram(streams, argv.data(), envp.data());
  }
  for (int fd : {inputPipe[0], outputPipe[1], fullDevice}) {
    if (fd >= 0) {
      ::close(fd);
    }
  }
  std::thread feeder;
  if (options.inputKind == InputKind::pipe) {
    const int writeEnd = inputPipe[1];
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
  if (feeder.joinable()) {
    feeder.join();
  }
  if (options.inputKind == InputKind::file) {
    result.inputOffsetAfter = ::lseek(inputFile.fd(), 0, SEEK_CUR);
  }
  result.out = outFile.contents();
  result.err = errFile.contents();
  return result;
}

}  // namespace warnet_test
