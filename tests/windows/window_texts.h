// What the probes that read or drive a program's windows share: the
// program started from the command line they are given, and the texts its
// windows show, each visible top-level window of it with its own text and
// the texts of its visible controls, nested ones too.
#pragma once

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// shellapi.h takes the types of windows.h.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

struct WindowTexts {
  HWND window;
  std::vector<std::wstring> texts;
};

namespace window_texts {

// WM_GETTEXT crosses to the program's own thread: a program that is busy
// is given a second, not waited for.
inline void addText(HWND window, std::vector<std::wstring>& texts) {
  DWORD_PTR length = 0;
  if (SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 1000, &length) == 0 ||
      length == 0) {
    return;
  }
  std::wstring text(length + 1, L'\0');
  DWORD_PTR copied = 0;
  if (SendMessageTimeoutW(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                          SMTO_ABORTIFHUNG, 1000, &copied) != 0) {
    text.resize(copied);
    texts.push_back(text);
  }
}

inline BOOL CALLBACK addControl(HWND control, LPARAM texts) {
  if (IsWindowVisible(control) != 0) {
    addText(control, *reinterpret_cast<std::vector<std::wstring>*>(texts));
  }
  return TRUE;
}

struct Search {
  DWORD process;
  std::vector<WindowTexts> windows;
};

inline BOOL CALLBACK addWindow(HWND window, LPARAM lparam) {
  auto& search = *reinterpret_cast<Search*>(lparam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.process && IsWindowVisible(window) != 0) {
    WindowTexts shown{window, {}};
    addText(window, shown.texts);
    EnumChildWindows(window, addControl, reinterpret_cast<LPARAM>(&shown.texts));
    search.windows.push_back(shown);
  }
  return TRUE;
}

}  // namespace window_texts

// The command line of the program named by ARGUMENTS[FIRST], quoted, and
// its arguments after it, unquoted, as NSIS takes them (_?=C:\Some Folder).
inline std::wstring commandFrom(const LPWSTR* arguments, int count, int first) {
  std::wstring command = std::wstring(L"\"") + arguments[first] + L"\"";
  for (int i = first + 1; i < count; ++i) {
    command += L" ";
    command += arguments[i];
  }
  return command;
}

// Starts the program that the probe's own command line names, with its
// arguments (PROBE PROGRAM [ARGUMENT...]), into PROGRAM. Gives 0 once it
// runs; otherwise the status the probe ends with, having said why: 2 when
// no program is named, 1 when it cannot be started.
inline int startNamedProgram(const char* probe, PROCESS_INFORMATION& program) {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 2) {
    std::fprintf(stderr, "usage: %s PROGRAM [ARGUMENT...]\n", probe);
    return 2;
  }
  std::wstring command = commandFrom(arguments, count, 1);
  LocalFree(arguments);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &program) == 0) {
    std::printf("FAILED: cannot start %ls (error %lu)\n", command.c_str(), GetLastError());
    return 1;
  }
  return 0;
}

inline std::vector<WindowTexts> windowsOf(DWORD process) {
  window_texts::Search search{process, {}};
  EnumWindows(window_texts::addWindow, reinterpret_cast<LPARAM>(&search));
  return search.windows;
}
