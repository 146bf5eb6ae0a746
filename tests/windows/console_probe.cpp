// console_probe.exe: the Windows console layer against a real console
// (Wine's, in tmux), where the operator's keyboard and screen cannot be
// typed or looked at in the ways the checks need:
//
//   console_probe key-wait  events put into the console input while the key
//                           wait is raw: a key in its first half second is
//                           discarded, then each event it must pass over is
//                           taken and passed over, each ending key ends it
//                           (a capital too, queued behind its Shift press),
//                           and the input mode is the one before, every flag
//                           kept
//   console_probe clear     a screen buffer taller than its window, scrolled
//                           down and full of text, is cleared to blanks in
//                           the colours the program started with, the cursor
//                           and the window back at the top, the output mode
//                           the one before
//   console_probe set-mode HEX
//                           leaves the console input in mode HEX, as an
//                           earlier program in the same console may
//   console_probe set-output-mode HEX
//                           leaves the console's screen buffer in output
//                           mode HEX
//   console_probe run REPORT EXE [HEX [OUTHEX]]
//                           runs EXE on this console, from input mode HEX
//                           and output mode OUTHEX when they are given, itself outliving the Ctrl+C
//                           that ends EXE, and writes to the file REPORT
//                           the input mode before and after, EXE's exit
//                           status, and the output mode before and after
//
// Prints a line for each failed check; exits 0 when all passed.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console.h"
#include "support/bounded_poll.h"

namespace {

using namespace std::chrono_literals;

int gFailures = 0;

void fail(const std::string& what) {
  ++gFailures;
  std::printf("FAILED: %s\n", what.c_str());
  std::fflush(stdout);
}

HANDLE openConsole(const char* name) {
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

template <typename Done>
bool waitUntil(Done done, std::chrono::milliseconds limit) {
  return warnet_test::pollUntil(done, limit, warnet_test::sleeping(5ms));
}

INPUT_RECORD keyEvent(bool down, WORD virtualKey, char character, DWORD controlKeys = 0) {
  INPUT_RECORD event{};
  event.EventType = KEY_EVENT;
  event.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  event.Event.KeyEvent.wRepeatCount = 1;
  event.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  event.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(MapVirtualKeyA(virtualKey, 0));
  event.Event.KeyEvent.uChar.AsciiChar = character;
  event.Event.KeyEvent.dwControlKeyState = controlKeys;
  return event;
}

INPUT_RECORD otherEvent(WORD type) {
  INPUT_RECORD event{};
  event.EventType = type;
  if (type == MOUSE_EVENT) {
    event.Event.MouseEvent.dwButtonState = FROM_LEFT_1ST_BUTTON_PRESSED;
  } else if (type == FOCUS_EVENT) {
    event.Event.FocusEvent.bSetFocus = TRUE;
  } else if (type == WINDOW_BUFFER_SIZE_EVENT) {
    event.Event.WindowBufferSizeEvent.dwSize = COORD{80, 24};
  }
  return event;
}

struct NamedEvent {
  const char* name;
  INPUT_RECORD event;
};

const std::vector<NamedEvent>& passedOver() {
  static const std::vector<NamedEvent> events = {
      {"a key release", keyEvent(false, 'Q', 'q')},
      {"Shift", keyEvent(true, VK_SHIFT, 0, SHIFT_PRESSED)},
      {"Ctrl", keyEvent(true, VK_CONTROL, 0, LEFT_CTRL_PRESSED)},
      {"Alt", keyEvent(true, VK_MENU, 0, LEFT_ALT_PRESSED)},
      {"right Ctrl", keyEvent(true, VK_CONTROL, 0, RIGHT_CTRL_PRESSED | ENHANCED_KEY)},
      {"right Alt", keyEvent(true, VK_MENU, 0, RIGHT_ALT_PRESSED | ENHANCED_KEY)},
      {"Caps Lock", keyEvent(true, VK_CAPITAL, 0, CAPSLOCK_ON)},
      {"Num Lock", keyEvent(true, VK_NUMLOCK, 0, NUMLOCK_ON | ENHANCED_KEY)},
      {"Scroll Lock", keyEvent(true, VK_SCROLL, 0, SCROLLLOCK_ON)},
      {"left Windows key", keyEvent(true, VK_LWIN, 0, ENHANCED_KEY)},
      {"right Windows key", keyEvent(true, VK_RWIN, 0, ENHANCED_KEY)},
      {"a mouse event", otherEvent(MOUSE_EVENT)},
      {"a focus event", otherEvent(FOCUS_EVENT)},
      {"a window-size event", otherEvent(WINDOW_BUFFER_SIZE_EVENT)},
      {"a menu event", otherEvent(MENU_EVENT)},
  };
  return events;
}

// The events that end a wait, put in with one write, and what it gives back.
struct EndingKey {
  const char* name;
  std::vector<INPUT_RECORD> events;
  int key;
};

const std::vector<EndingKey>& endingKeys() {
  static const std::vector<EndingKey> keys = {
      {"a character key", {keyEvent(true, 'Q', 'q')}, 'q'},
      {"Up, an extended key", {keyEvent(true, VK_UP, 0, ENHANCED_KEY)}, VK_UP},
      {"Ctrl+C as a key", {keyEvent(true, 'C', '\x03', LEFT_CTRL_PRESSED)}, 3},
      // As a console queues a capital: the Shift press and the key at once.
      {"Shift+Q, queued with its Shift",
       {keyEvent(true, VK_SHIFT, 0, SHIFT_PRESSED), keyEvent(true, 'Q', 'Q', SHIFT_PRESSED)},
       'Q'},
  };
  return keys;
}

DWORD modeOf(HANDLE console) {
  DWORD mode = 0;
  GetConsoleMode(console, &mode);
  return mode;
}

DWORD pendingEvents(HANDLE input) {
  DWORD count = 0;
  GetNumberOfConsoleInputEvents(input, &count);
  return count;
}

bool put(HANDLE input, const std::vector<INPUT_RECORD>& events) {
  DWORD written = 0;
  const auto count = static_cast<DWORD>(events.size());
  return WriteConsoleInputA(input, events.data(), count, &written) != 0 && written == count;
}

bool put(HANDLE input, const INPUT_RECORD& event) { return put(input, std::vector{event}); }

constexpr int kWaiting = -1000;

// The key wait on a thread of its own (the program itself needs none).
class Waiter {
 public:
  Waiter() : thread_(CreateThread(nullptr, 0, &Waiter::run, this, 0, nullptr)) {}
  Waiter(const Waiter&) = delete;
  Waiter& operator=(const Waiter&) = delete;
  ~Waiter() {
    WaitForSingleObject(thread_, INFINITE);
    CloseHandle(thread_);
  }
  bool ended() const { return key_ != kWaiting; }
  int key() const { return key_; }

 private:
  static DWORD WINAPI run(void* self) {
    static_cast<Waiter*>(self)->key_ = warnet::console::waitForKey();
    return 0;
  }
  std::atomic<int> key_ = kWaiting;
  HANDLE thread_;
};

constexpr std::chrono::milliseconds kGuard{warnet::console::kBillGuardMilliseconds};
using Clock = std::chrono::steady_clock;

std::string millisecondsBetween(Clock::time_point from, Clock::time_point to) {
  return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count()) +
         " ms";
}

// How a wait's key meant for its first half second went.
enum class GuardKey { kDiscarded, kEndedTheWait, kTooLateToTell };

// A key put in at once, in the wait's first half second, is taken away
// without ending it. The half second cannot begin before the wait did
// (`waitBegun`), so a key put in less than that after it was put in it for
// sure; one that this machine put in later, busy elsewhere, may have come
// after the half second, and ending the wait is then no fault.
GuardKey keyInTheGuard(HANDLE input, const Waiter& waiter, Clock::time_point waitBegun,
                       const std::string& context) {
  put(input, keyEvent(true, 'Q', 'q'));
  const auto keyPut = Clock::now();
  const bool surelyInTheGuard = keyPut - waitBegun < kGuard;
  if (!waitUntil([&] { return pendingEvents(input) == 0; }, kGuard / 2)) {
    fail(context + ": a key in the first half second was left unread");
  }
  if (!waitUntil([&] { return waiter.ended(); }, 50ms)) {
    return GuardKey::kDiscarded;
  }
  if (!surelyInTheGuard) {
    return GuardKey::kTooLateToTell;
  }
  fail(context + ": a key in the first half second ended the wait (put in " +
       millisecondsBetween(waitBegun, keyPut) + " after the wait began, seen ended " +
       millisecondsBetween(keyPut, Clock::now()) + " later)");
  return GuardKey::kEndedTheWait;
}

// One wait from `startMode`: a key in the guard, then every passed-over
// event, then `ending`. Gives false when the key meant for the guard came
// too late to tell whether it was in it, so that no check was made.
bool oneWait(HANDLE input, DWORD startMode, const EndingKey& ending, const std::string& context) {
  SetConsoleMode(input, startMode);
  FlushConsoleInputBuffer(input);
  const auto waitBegun = Clock::now();
  const Waiter waiter;
  if (!waitUntil([&] { return modeOf(input) != startMode; }, 10s)) {
    fail(context + ": the wait never changed the input mode");
    std::fflush(stdout);
    ExitProcess(1);
  }
  const auto guardOver = Clock::now() + kGuard + 200ms;
  switch (keyInTheGuard(input, waiter, waitBegun, context)) {
    case GuardKey::kDiscarded:
      break;
    case GuardKey::kEndedTheWait:
      return true;
    case GuardKey::kTooLateToTell:
      return false;
  }
  // The half second is the behaviour looked at, not a wait for something.
  std::this_thread::sleep_until(guardOver);
  for (const NamedEvent& event : passedOver()) {
    if (!put(input, event.event)) {
      fail(context + ": cannot put in " + event.name);
      continue;
    }
    if (!waitUntil([&] { return pendingEvents(input) == 0; }, 5s)) {
      fail(context + ": " + event.name + " was left unread");
    }
    if (waitUntil([&] { return waiter.ended(); }, 50ms)) {
      fail(context + ": " + event.name + " ended the wait");
      return true;
    }
  }
  put(input, ending.events);
  if (!waitUntil([&] { return waiter.ended(); }, 10s)) {
    fail(context + ": did not end the wait");
    std::fflush(stdout);
    ExitProcess(1);
  }
  if (waiter.key() != ending.key) {
    fail(context + ": the wait gave back " + std::to_string(waiter.key()));
  }
  if (modeOf(input) != startMode) {
    fail(context + ": the input mode after is " + std::to_string(modeOf(input)));
  }
  return true;
}

// Each wait is tried again, three times at most, while its key for the
// first half second comes too late to tell.
int checkKeyWait() {
  const HANDLE input = openConsole("CONIN$");
  const DWORD usual = modeOf(input);
  for (const DWORD startMode : {usual, usual | ENABLE_VIRTUAL_TERMINAL_INPUT}) {
    for (const EndingKey& ending : endingKeys()) {
      const std::string context =
          std::string(ending.name) + ", from mode " + std::to_string(startMode);
      int tries = 1;
      while (!oneWait(input, startMode, ending, context)) {
        if (++tries > 3) {
          fail(context + ": the key for the first half second was put in too late, three times");
          break;
        }
      }
    }
  }
  SetConsoleMode(input, usual);
  return gFailures == 0 ? 0 : 1;
}

constexpr WORD kScribbleColours = FOREGROUND_RED | BACKGROUND_GREEN;

// A buffer three windows tall, full of text in other colours, scrolled to
// its bottom, as a long session leaves it.
bool scribbleOnTallBuffer(HANDLE screen, const CONSOLE_SCREEN_BUFFER_INFO& before) {
  const SHORT width = before.dwSize.X;
  const SHORT height = static_cast<SHORT>(before.srWindow.Bottom - before.srWindow.Top + 1);
  const COORD tall{width, static_cast<SHORT>(height * 3)};
  if (SetConsoleScreenBufferSize(screen, tall) == 0) {
    fail("cannot make the screen buffer taller than the window");
    return false;
  }
  DWORD done = 0;
  const DWORD cells = static_cast<DWORD>(tall.X) * static_cast<DWORD>(tall.Y);
  FillConsoleOutputCharacterA(screen, 'X', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(screen, kScribbleColours, cells, COORD{0, 0}, &done);
  const SMALL_RECT bottom{0, static_cast<SHORT>(tall.Y - height), static_cast<SHORT>(width - 1),
                          static_cast<SHORT>(tall.Y - 1)};
  SetConsoleWindowInfo(screen, TRUE, &bottom);
  SetConsoleCursorPosition(screen, COORD{0, static_cast<SHORT>(tall.Y - 1)});
  return true;
}

int checkClear() {
  const HANDLE screen = openConsole("CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO before{};
  GetConsoleScreenBufferInfo(screen, &before);
  const WORD startupColours = before.wAttributes;
  if (!scribbleOnTallBuffer(screen, before)) {
    return 1;
  }
  const DWORD outputModeBefore = modeOf(screen);
  warnet::console::clearScreen();
  if (modeOf(screen) != outputModeBefore) {
    fail("the output mode after the clear is " + std::to_string(modeOf(screen)) + ", not " +
         std::to_string(outputModeBefore));
  }
  CONSOLE_SCREEN_BUFFER_INFO after{};
  GetConsoleScreenBufferInfo(screen, &after);
  const DWORD cells = static_cast<DWORD>(after.dwSize.X) * static_cast<DWORD>(after.dwSize.Y);
  std::vector<char> characters(cells);
  std::vector<WORD> colours(cells);
  DWORD read = 0;
  ReadConsoleOutputCharacterA(screen, characters.data(), cells, COORD{0, 0}, &read);
  ReadConsoleOutputAttribute(screen, colours.data(), cells, COORD{0, 0}, &read);
  for (DWORD cell = 0; cell < cells; ++cell) {
    if (characters[cell] != ' ' || colours[cell] != startupColours) {
      fail("cell " + std::to_string(cell) + " of " + std::to_string(cells) + " holds '" +
           characters[cell] + "' in colours " + std::to_string(colours[cell]));
      break;
    }
  }
  if (after.dwCursorPosition.X != 0 || after.dwCursorPosition.Y != 0) {
    fail("the cursor is not at the top-left cell");
  }
  if (after.srWindow.Top != 0) {
    fail("the window is not back at the top: it starts at line " +
         std::to_string(after.srWindow.Top));
  }
  SetConsoleScreenBufferSize(screen, before.dwSize);
  return gFailures == 0 ? 0 : 1;
}

// Ctrl+C is for the program under test; a handler (unlike ignoring it
// outright) is not inherited by the program.
BOOL WINAPI outliveInterrupts(DWORD /*event*/) { return TRUE; }

bool setMode(const char* console, const char* hex) {
  return SetConsoleMode(openConsole(console), std::strtoul(hex, nullptr, 16)) != 0;
}

int runAndReport(const char* reportPath, const char* program) {
  SetConsoleCtrlHandler(outliveInterrupts, TRUE);
  const HANDLE input = openConsole("CONIN$");
  const HANDLE screen = openConsole("CONOUT$");
  const DWORD before = modeOf(input);
  const DWORD outputBefore = modeOf(screen);
  std::string commandLine = std::string("\"") + program + "\"";
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                     &startup, &process) == 0) {
    fail("cannot start " + std::string(program));
    return 1;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 0;
  GetExitCodeProcess(process.hProcess, &status);
  FILE* report = std::fopen(reportPath, "w");
  if (report == nullptr) {
    return 1;
  }
  std::fprintf(report, "%lx %lx %lu %lx %lx\n", static_cast<unsigned long>(before),
               static_cast<unsigned long>(modeOf(input)), static_cast<unsigned long>(status),
               static_cast<unsigned long>(outputBefore),
               static_cast<unsigned long>(modeOf(screen)));
  std::fclose(report);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string command = argc > 1 ? argv[1] : "";
  if (command == "key-wait") {
    return checkKeyWait();
  }
  if (command == "clear") {
    return checkClear();
  }
  if (command == "set-mode" && argc == 3) {
    return setMode("CONIN$", argv[2]) ? 0 : 1;
  }
  if (command == "set-output-mode" && argc == 3) {
    return setMode("CONOUT$", argv[2]) ? 0 : 1;
  }
  if (command == "run" && argc >= 4 && argc <= 6) {
    if ((argc >= 5 && !setMode("CONIN$", argv[4])) || (argc == 6 && !setMode("CONOUT$", argv[5]))) {
      fail("cannot set the modes asked for");
      return 1;
    }
    return runAndReport(argv[2], argv[3]);
  }
  std::fprintf(stderr,
               "usage: console_probe key-wait|clear|set-mode HEX|set-output-mode HEX|run REPORT "
               "EXE [HEX [OUTHEX]]\n");
  return 2;
}
