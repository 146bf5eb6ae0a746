// window_text_probe.exe PROGRAM [ARGUMENT...]: starts PROGRAM with the
// arguments, unquoted, as NSIS takes them (_?=C:\Some Folder), waits until
// its windows show a page (their texts the same three looks running), writes
// the text of each of its windows and of every control in them, one a line
// in UTF-8, then ends the program. Exits 1 when the program cannot start or
// shows no page within a minute, or ends before it does.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
// shellapi.h takes the types of windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr int kLooks = 600;
constexpr DWORD kLookMilliseconds = 100;
constexpr int kSettledLooks = 2;

struct Search {
  DWORD process;
  std::vector<std::wstring> texts;
};

// WM_GETTEXT crosses to the program's own thread: a program that is busy
// is given a second, not waited for.
void addText(HWND window, Search& search) {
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
    search.texts.push_back(text);
  }
}

BOOL CALLBACK addControl(HWND control, LPARAM search) {
  if (IsWindowVisible(control) != 0) {
    addText(control, *reinterpret_cast<Search*>(search));
  }
  return TRUE;
}

BOOL CALLBACK addWindow(HWND window, LPARAM lparam) {
  auto& search = *reinterpret_cast<Search*>(lparam);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  if (owner == search.process && IsWindowVisible(window) != 0) {
    addText(window, search);
    EnumChildWindows(window, addControl, lparam);  // every control, nested ones too
  }
  return TRUE;
}

std::vector<std::wstring> textsOf(DWORD process) {
  Search search{process, {}};
  EnumWindows(addWindow, reinterpret_cast<LPARAM>(&search));
  return search.texts;
}

void writeUtf8(const std::wstring& text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  // A text of several lines stays one line of the output.
  for (char& byte : bytes) {
    if (byte == '\r' || byte == '\n') {
      byte = ' ';
    }
  }
  std::fwrite(bytes.data(), 1, bytes.size(), stdout);
  std::fputc('\n', stdout);
}

}  // namespace

int main() {
  int count = 0;
  LPWSTR* arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 2) {
    std::fprintf(stderr, "usage: window_text_probe PROGRAM [ARGUMENT...]\n");
    return 2;
  }
  std::wstring command = std::wstring(L"\"") + arguments[1] + L"\"";
  for (int i = 2; i < count; ++i) {
    command += L" ";
    command += arguments[i];
  }
  LocalFree(arguments);

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION program{};
  if (CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                     &startup, &program) == 0) {
    std::printf("FAILED: cannot start %ls (error %lu)\n", command.c_str(), GetLastError());
    return 1;
  }
  std::vector<std::wstring> shown;
  int sameLooks = 0;
  for (int look = 0; look < kLooks && sameLooks < kSettledLooks; ++look) {
    if (WaitForSingleObject(program.hProcess, kLookMilliseconds) == WAIT_OBJECT_0) {
      break;
    }
    std::vector<std::wstring> texts = textsOf(program.dwProcessId);
    // A window and the controls of its page, as they were at the looks before.
    sameLooks = texts.size() > 1 && texts == shown ? sameLooks + 1 : 0;
    shown = texts;
  }
  const bool settled = sameLooks == kSettledLooks;
  TerminateProcess(program.hProcess, 0);
  WaitForSingleObject(program.hProcess, 10000);
  if (!settled) {
    std::printf("FAILED: no page was shown\n");
    return 1;
  }
  for (const std::wstring& text : shown) {
    writeUtf8(text);
  }
  return 0;
}
