// installer_driver.exe PROGRAM [ARGUMENT...]: starts PROGRAM, an
// installer, with the arguments, unquoted, as NSIS takes them
// (/D=C:\Some Folder), and goes through its pages as an operator does,
// choosing each page's default button (Next, I Agree, Install), until it
// asks a question with Retry; then writes "asked" on a line of its own,
// waits for a line on its standard input, chooses Retry, goes on through
// the pages to their end (Finish) and exits with the installer's own
// status. Exits 1 when the installer cannot start, ends before it asks, or
// the question or the end does not come within a minute. The question is
// known by its Retry button, not by its words, which may change.
#include <cstdio>
#include <string>

#include "window_texts.h"

namespace {

constexpr int kLooks = 200;
constexpr DWORD kLookMilliseconds = 300;

// A message box asking Retry or Cancel; a page has neither.
bool asksRetry(HWND window) { return GetDlgItem(window, IDRETRY) != nullptr; }

// Chooses BUTTON in WINDOW, as its dialog takes a click on it. A page's
// disabled button (Next while the install works) takes none.
void choose(HWND window, int button) {
  PostMessageW(window, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
               reinterpret_cast<LPARAM>(GetDlgItem(window, button)));
}

// Chooses the default button of every window of PROGRAM, once a look,
// until one asks Retry (that window, when ASKING) or the program ends
// (nullptr).
HWND untilAsked(const PROCESS_INFORMATION& program, bool asking) {
  for (int look = 0; look < kLooks; ++look) {
    if (WaitForSingleObject(program.hProcess, kLookMilliseconds) == WAIT_OBJECT_0) {
      return nullptr;
    }
    for (const WindowTexts& shown : windowsOf(program.dwProcessId)) {
      if (asking && asksRetry(shown.window)) {
        return shown.window;
      }
      choose(shown.window, IDOK);
    }
  }
  return nullptr;
}

}  // namespace

int main() {
  PROCESS_INFORMATION program{};
  if (const int status = startNamedProgram("installer_driver", program); status != 0) {
    return status;
  }
  HWND asking = untilAsked(program, true);
  if (asking == nullptr) {
    std::printf("FAILED: the installer did not ask to retry\n");
    TerminateProcess(program.hProcess, 1);
    return 1;
  }
  std::printf("asked\n");
  std::fflush(stdout);
  char line[16];
  if (std::fgets(line, sizeof line, stdin) == nullptr) {
    std::printf("FAILED: no line to go on\n");
    TerminateProcess(program.hProcess, 1);
    return 1;
  }
  choose(asking, IDRETRY);
  // The pages after the question, to the end.
  untilAsked(program, false);
  DWORD status = 1;
  if (WaitForSingleObject(program.hProcess, 0) != WAIT_OBJECT_0 ||
      GetExitCodeProcess(program.hProcess, &status) == 0) {
    std::printf("FAILED: the installer did not end\n");
    TerminateProcess(program.hProcess, 1);
    return 1;
  }
  return static_cast<int>(status);
}
