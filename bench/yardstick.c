/* The yardstick: the same dialogue as biaya-warnet, written the plain C way
 * with stdio (printf, scanf, fgets), so that the benchmark has something to
 * hold the program's costs against. The screen is cleared and the key is
 * read on /dev/tty, as the program does; without a terminal both are left
 * out. */
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <termios.h>
#include <unistd.h>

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

static void clearScreenAndWaitForKey(void) {
  int tty = open("/dev/tty", O_RDWR | O_NOCTTY);
  if (tty < 0) {
    return;
  }
  static const char clear[] = "\x1b[H\x1b[2J\x1b[3J";
  struct termios saved, raw;
  if (write(tty, clear, sizeof clear - 1) > 0 && tcgetattr(tty, &saved) == 0) {
    raw = saved;
    raw.c_lflag &= ~(ECHO | ICANON | ISIG);
    tcsetattr(tty, TCSANOW, &raw);
    char key;
    while (read(tty, &key, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(tty, TCSANOW, &saved);
  }
  close(tty);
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

  long long further = hours > 1 ? (hours - 1) * 3000LL : 0;
  fflush(stdout);
  printf("1 Jam Pertama  \t\t  Rp.%d\n", 3500);
  printf("Jam Berikutnya \t\t  Rp.%lld\n", further);
  printf("Total yang harus dibayar: Rp.%lld\n\n\n", further + 3500);
  fflush(stdout);
  clearScreenAndWaitForKey();
  return 0;
}
