/* The yardstick: the same dialogue as biaya-warnet, written the plain C way
 * with stdio (printf, scanf, fgets), so that the benchmark has something to
 * hold the program's costs against: the three questions, then the screen
 * cleared, the bill at its top and a wait for one key. The screen is
 * cleared and the key is read on /dev/tty; without a terminal both are left
 * out, as the program leaves them out. The tariff is the program's, from
 * the build's tariff_figures.h. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

#include "tariff_figures.h"

static void skipRestOfLine(void) {
  int c;
  do {
    c = getchar();
  } while (c != '\n' && c != EOF);
}

static void readName(char *name, int size) {
  if (fgets(name, size, stdin) == NULL) {
    return;
  }
  char *end = name;
  while (*end != '\0' && *end != '\n') {
    ++end;
  }
  if (*end == '\n') {
    *end = '\0';
  } else {
    skipRestOfLine();
  }
}

/* The terminal, or -1 without one. */
static int openTerminal(void) { return open("/dev/tty", O_RDWR | O_NOCTTY); }

/* Whether the screen was cleared. */
static int clearScreen(int tty) {
  static const char clear[] = "\x1b[H\x1b[2J\x1b[3J";
  return tty >= 0 && write(tty, clear, sizeof clear - 1) > 0;
}

static void waitForKey(int tty) {
  struct termios saved, raw;
  if (tcgetattr(tty, &saved) != 0) {
    return;
  }
  raw = saved;
  raw.c_lflag &= ~(ECHO | ICANON | ISIG);
  tcsetattr(tty, TCSANOW, &raw);
  char key;
  while (read(tty, &key, 1) < 0 && errno == EINTR) {
  }
  tcsetattr(tty, TCSANOW, &saved);
}

int main(void) {
  int computer = 0, hours = 0;
  char name[32] = "";

  printf("\t\t===============================\t\n");
  printf("\t\tPROGRAM MENGHITUNG BIAYA WARNET\t\n");
  printf("\t\t===============================\t\n\n");
  printf("Nama Urut Komputer: \t\t   ");
  fflush(stdout);
  if (scanf("%d", &computer) != 1) {
    computer = 0;
  }
  skipRestOfLine();
  printf("Nama Pengguna:\t\t\t   ");
  fflush(stdout);
  readName(name, sizeof name);
  printf("Lama Pemakaian Komputer (Per Jam): ");
  fflush(stdout);
  if (scanf("%d", &hours) != 1) {
    hours = 0;
  }

  long long further = hours > 1 ? (hours - 1) * (long long)BIAYA_FURTHER_HOUR_RATE : 0;
  fflush(stdout);
  int tty = openTerminal();
  int cleared = clearScreen(tty);
  printf("1 Jam Pertama  \t\t  Rp.%d\n", BIAYA_FIRST_HOUR_CHARGE);
  printf("Jam Berikutnya \t\t  Rp.%lld\n", further);
  printf("Total yang harus dibayar: Rp.%lld\n\n\n", further + BIAYA_FIRST_HOUR_CHARGE);
  fflush(stdout);
  if (cleared) {
    waitForKey(tty);
  }
  if (tty >= 0) {
    close(tty);
  }
  return 0;
}
