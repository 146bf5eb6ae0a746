// no_window_launcher.exe ANSWERS OUTPUT EXE: runs EXE as a launcher that
// hides its window would (CREATE_NO_WINDOW), its standard input the file
// ANSWERS and its standard output the file OUTPUT, and exits with EXE's
// exit status; if EXE is still running after ten seconds, ends it and
// exits 124.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

constexpr DWORD kLimitMilliseconds = 10000;
constexpr DWORD kStillRunning = 124;

HANDLE inheritable(const char* path, DWORD access, DWORD disposition) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  return CreateFileA(path, access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: no_window_launcher ANSWERS OUTPUT EXE\n");
    return 2;
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = inheritable(argv[1], GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = inheritable(argv[2], GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = startup.hStdOutput;
  std::string commandLine = std::string("\"") + argv[3] + "\"";
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW, nullptr,
                     nullptr, &startup, &process) == 0) {
    std::fprintf(stderr, "cannot start %s\n", argv[3]);
    return 2;
  }
  if (WaitForSingleObject(process.hProcess, kLimitMilliseconds) != WAIT_OBJECT_0) {
    std::printf("%s still running after %lu ms\n", argv[3],
                static_cast<unsigned long>(kLimitMilliseconds));
    TerminateProcess(process.hProcess, kStillRunning);
    return static_cast<int>(kStillRunning);
  }
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}
