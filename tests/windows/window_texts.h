// What the probes that read or drive a program's windows share: the
// program's command line from theirs, and the texts its windows show, each
// visible top-level window of it with its own text and the texts of its
// visible controls, nested ones too.
#pragma once

#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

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

inline std::vector<WindowTexts> windowsOf(DWORD process) {
  window_texts::Search search{process, {}};
  EnumWindows(window_texts::addWindow, reinterpret_cast<LPARAM>(&search));
  return search.windows;
}
