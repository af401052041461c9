/* The least a door can do for a key: the terminal made raw as a door makes
 * its link, then every byte read sent straight back. */
#include <termios.h>
#include <unistd.h>

int main(void) {
  struct termios t;
  if (tcgetattr(0, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
  }
  if (write(1, "ready\r\n", 7) != 7) return 1;
  char c;
  while (read(0, &c, 1) == 1)
    if (write(1, &c, 1) != 1) return 1;
  return 0;
}
