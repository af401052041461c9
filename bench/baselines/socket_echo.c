/* The least a door can do for a key on a socket the board handed over:
 * every byte read from descriptor FD sent straight back on it, as a door
 * in telnet mode would answer it. Usage: socket_echo FD */
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  int fd = atoi(argv[1]);
  if (send(fd, "ready\r\n", 7, MSG_NOSIGNAL) != 7) return 1;
  char c;
  while (read(fd, &c, 1) == 1)
    if (send(fd, &c, 1, MSG_NOSIGNAL) != 1) return 1;
  return 0;
}
