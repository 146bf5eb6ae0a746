// window_text_probe.exe PROGRAM [ARGUMENT...]: starts PROGRAM with the
// arguments, unquoted, as NSIS takes them (_?=C:\Some Folder), waits until
// its windows show a page (their texts the same three looks running), writes
// the text of each of its windows and of every control in them, one a line
// in UTF-8, then ends the program. Exits 1 when the program cannot start or
// shows no page within a minute, or ends before it does.
#include <cstdio>
#include <string>
#include <vector>

#include "window_texts.h"

namespace {

constexpr int kLooks = 600;
constexpr DWORD kLookMilliseconds = 100;
constexpr int kSettledLooks = 2;

std::vector<std::wstring> textsOf(DWORD process) {
  std::vector<std::wstring> texts;
  for (const WindowTexts& shown : windowsOf(process)) {
    texts.insert(texts.end(), shown.texts.begin(), shown.texts.end());
  }
  return texts;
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
  PROCESS_INFORMATION program{};
  if (const int status = startNamedProgram("window_text_probe", program); status != 0) {
    return status;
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
