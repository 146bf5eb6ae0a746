// Starting a process for the tests and seeing it end (process.h).
#include "process.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

// Builds what execve needs in the test process, turns a forked child into the program, and reads
// back how it ended or what it did. ExecArguments must be built before the fork and outlive the
// call, since becomeProgram only passes its pointers on. After the fork the child makes system
// calls and walks vectors already filled, allocating nothing. The parent hands the status from a
// wait to endingOf, and endedNormally turns that into a test result.
extern char** environ;

namespace warnet_test {

namespace {

std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
  std::vector<std::string> all;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string_view variable(*entry);
    // The name keeps its '=', so an extra "PATHS=x" replaces "PATHS=" but leaves "PATH=" alone.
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

// The pointers lead into the strings' own buffers, so `strings` must not change or move while they
// are in use; the closing null is how execve finds the end.
std::vector<char*> pointersTo(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings) {
    pointers.push_back(s.data());
  }
  pointers.push_back(nullptr);
  return pointers;
}

}  // namespace

std::string temporaryFolder() {
  const char* dir = std::getenv("TMPDIR");
  return dir != nullptr && *dir != '\0' ? dir : "/tmp";
}

// Members are initialised in declaration order, so both string vectors are complete before
// pointers into them are taken.
ExecArguments::ExecArguments(std::vector<std::string> arguments,
                             const std::vector<std::string>& extra)
    : arguments_(std::move(arguments)),
      environment_(environmentWith(extra)),
      argv_(pointersTo(arguments_)),
      envp_(pointersTo(environment_)) {}

void cleanStart() {
  for (int signal = 1; signal < NSIG; ++signal) {
    if (signal != SIGKILL && signal != SIGSTOP) {
      static_cast<void>(::signal(signal, SIG_DFL));
    }
  }
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

namespace {

void putInPlace(int fd, int stream) {
  if (fd == kClosed) {
    ::close(stream);
  } else if (fd != kInherited) {
    ::dup2(fd, stream);
  }
}

}  // namespace

// The clean start comes first because it would undo the ignored signals. Ignored signals and the
// mask survive execve. Streams are placed in order, so `err` = 1 follows the new stdout. Exit
// status 127 means execve failed.
void becomeProgram(const ChildSetup& setup, char** argv, char** envp) {
  cleanStart();
  putInPlace(setup.in, STDIN_FILENO);
  putInPlace(setup.out, STDOUT_FILENO);
  putInPlace(setup.err, STDERR_FILENO);
  for (const int signal : setup.ignoredSignals) {
    ::signal(signal, SIG_IGN);
  }
  sigset_t blocked;
  sigemptyset(&blocked);
  for (const int signal : setup.blockedSignals) {
    sigaddset(&blocked, signal);
  }
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
  const rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  ::execve(argv[0], argv, envp);
  ::_exit(127);
}

// Exit status 3 gives exitStatus 3 and signal 0; death by SIGKILL gives -1 and 9.
ProcessEnd endingOf(int waitStatus) {
  ProcessEnd end;
  end.exited = WIFEXITED(waitStatus);
  end.exitStatus = end.exited ? WEXITSTATUS(waitStatus) : -1;
  end.signal = WIFSIGNALED(waitStatus) ? WTERMSIG(waitStatus) : 0;
  return end;
}

testing::AssertionResult endedNormally(const ProcessEnd& end) {
  if (!end.exited) {
    return testing::AssertionFailure() << "ended by signal " << end.signal;
  }
  if (end.exitStatus != 0) {
    return testing::AssertionFailure() << "exit status " << end.exitStatus;
  }
  return testing::AssertionSuccess();
}

std::string readToEnd(int fd) {
  std::string all;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) {
    all.append(buffer, static_cast<std::size_t>(got));
  }
  return all;
}

bool writeAll(int fd, const std::string& data) {
  std::size_t done = 0;
  while (done < data.size()) {
    // A write may take only part: after 4 of 10 bytes, the next starts at offset 4 with 6 left.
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

int openTtyDescriptors(pid_t pid) {
  int count = 0;
  for (const auto& entry :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd")) {
    std::error_code unreadable;
    // A link that can't be read gives an empty path and counts as 0.
    count += std::filesystem::read_symlink(entry.path(), unreadable) == "/dev/tty" ? 1 : 0;
  }
  return count;
}

long ioCount(pid_t pid, std::string_view field) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string name; io >> name;) {
    long value = 0;
    io >> value;
    if (name == field) {
      return value;
    }
  }
  return -1;
}

}  // namespace warnet_test
