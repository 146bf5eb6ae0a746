// The console on Windows: the screen cleared and the key waited for on the
// console itself, opened as CONOUT$ and CONIN$ rather than through the
// standard handles, so that both reach the operator's console even when
// standard input or output is redirected. Without a console both do
// nothing; the manual page says what each does for the operator.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <string_view>

#include "console.h"
#include "console_mode_windows.h"

namespace warnet::console {

namespace {

constexpr std::string_view kEraseScrollback = "\x1b[3J";

class ConsoleHandle {
 public:
  explicit ConsoleHandle(const char* name)
      : handle_(CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                            nullptr, OPEN_EXISTING, 0, nullptr)) {}
  ConsoleHandle(const ConsoleHandle&) = delete;
  ConsoleHandle& operator=(const ConsoleHandle&) = delete;
  ~ConsoleHandle() {
    if (valid()) {
      CloseHandle(handle_);
    }
  }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

WORD attributesNow() {
  const ConsoleHandle screen("CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!screen.valid() || GetConsoleScreenBufferInfo(screen.get(), &info) == 0) {
    return FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE;
  }
  return info.wAttributes;
}

// Read before main() runs, so nothing the program does can change them.
const WORD gStartupAttributes = attributesNow();

bool endsTheWait(const KEY_EVENT_RECORD& key) {
  if (key.bKeyDown == 0) {
    return false;
  }
  switch (key.wVirtualKeyCode) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_LSHIFT:
    case VK_RSHIFT:
    case VK_LCONTROL:
    case VK_RCONTROL:
    case VK_LMENU:
    case VK_RMENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return false;
    default:
      return true;  // a character, or an extended key such as an arrow
  }
}

int readKey(HANDLE input) {
  for (;;) {
    INPUT_RECORD event{};
    DWORD got = 0;
    if (ReadConsoleInputA(input, &event, 1, &got) == 0 || got == 0) {
      return -1;
    }
    if (event.EventType == KEY_EVENT && endsTheWait(event.Event.KeyEvent)) {
      const auto character = static_cast<unsigned char>(event.Event.KeyEvent.uChar.AsciiChar);
      return character != 0 ? character : event.Event.KeyEvent.wVirtualKeyCode;
    }
  }
}

// Discards whatever input is queued (a second Enter after the hours, the
// rest of a paste), and whatever arrives, until kBillGuardMilliseconds
// have passed, so that a double Enter does not close the bill before it is
// read.
void discardKeysDuringGuard(HANDLE input) {
  const ULONGLONG end = GetTickCount64() + kBillGuardMilliseconds;
  FlushConsoleInputBuffer(input);
  for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
    if (WaitForSingleObject(input, static_cast<DWORD>(end - now)) == WAIT_OBJECT_0) {
      FlushConsoleInputBuffer(input);
    }
  }
}

// Blanks the first `cells` cells of the screen buffer in the startup
// colours and puts the cursor at the top-left cell.
void blankFromTopLeft(HANDLE screen, DWORD cells) {
  const COORD topLeft{0, 0};
  DWORD done = 0;
  FillConsoleOutputCharacterA(screen, ' ', cells, topLeft, &done);
  FillConsoleOutputAttribute(screen, gStartupAttributes, cells, topLeft, &done);
  SetConsoleCursorPosition(screen, topLeft);
}

bool cursorAtTopLeft(HANDLE screen) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  return GetConsoleScreenBufferInfo(screen, &info) != 0 && info.dwCursorPosition.X == 0 &&
         info.dwCursorPosition.Y == 0;
}

// Called on a cleared screen, for a pseudo-console such as Windows
// Terminal, which keeps a history of its own that no fill of the buffer
// reaches. A console that refuses virtual-terminal
// processing (before Windows 10) keeps no scrollback beyond its screen
// buffer. The erase leaves the cursor where it is; a console that takes
// the mode but shows the sequence as text (Wine's) has moved it, and what
// it showed is blanked again.
void eraseScrollback(HANDLE screen) {
  DWORD mode = 0;
  if (GetConsoleMode(screen, &mode) == 0 ||
      !console_mode::change(screen,
                            {.found = mode, .wanted = mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING})) {
    return;
  }
  DWORD written = 0;
  WriteConsoleA(screen, kEraseScrollback.data(), static_cast<DWORD>(kEraseScrollback.size()),
                &written, nullptr);
  console_mode::putBackLast();
  if (!cursorAtTopLeft(screen)) {
    blankFromTopLeft(screen, written);
  }
}

}  // namespace

void clearScreen() {
  const ConsoleHandle screen("CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!screen.valid() || GetConsoleScreenBufferInfo(screen.get(), &info) == 0) {
    return;
  }
  blankFromTopLeft(screen.get(),
                   static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y));
  eraseScrollback(screen.get());
}

int waitForKey() {
  // A console without a window (CREATE_NO_WINDOW) is one nobody can see or
  // type into. A window that is there but hidden is waited on all the same:
  // a pseudo-console's window (Windows Terminal, SSH) is never shown
  // either, being there for message queues only, and Windows documents
  // nothing that tells the two apart.
  if (GetConsoleWindow() == nullptr) {
    return -1;
  }
  const ConsoleHandle input("CONIN$");
  DWORD saved = 0;
  if (!input.valid() || GetConsoleMode(input.get(), &saved) == 0) {
    return -1;
  }
  // Without processed input Ctrl+C is a plain key; the keeper of console
  // modes puts the mode back afterwards, and on a console control event
  // (as Wine's console delivers a Ctrl+C) at once.
  const DWORD raw =
      saved & ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT);
  if (!console_mode::change(input.get(), {.found = saved, .wanted = raw})) {
    return -1;
  }
  discardKeysDuringGuard(input.get());
  const int key = readKey(input.get());
  console_mode::putBackLast();
  return key;
}

}  // namespace warnet::console
