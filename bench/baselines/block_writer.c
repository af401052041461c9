/* The least a page display with a stop key can cost: the file sent in
 * 256-byte blocks, one write each, with one poll of the line (a key, a
 * hang-up) before every block, on a terminal made raw as a door makes its
 * link. No screen is kept. Usage: block_writer FILE */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

int main(int argc, char **argv) {
  if (argc != 2) return 2;
  int fd = open(argv[1], O_RDONLY);
  if (fd < 0) return perror(argv[1]), 1;
  off_t size = lseek(fd, 0, SEEK_END);
  char *page = malloc(size > 0 ? (size_t)size : 1);
  if (page == NULL || pread(fd, page, (size_t)size, 0) != size) return 1;
  struct termios t;
  if (tcgetattr(0, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
  }
  fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
  for (off_t at = 0; at < size; at += 256) {
    struct pollfd line[2] = {{0, POLLIN, 0}, {1, 0, 0}};
    poll(line, 2, 0);
    size_t n = size - at < 256 ? (size_t)(size - at) : 256, done = 0;
    while (done < n) {
      ssize_t w = write(1, page + at + done, n - done);
      if (w > 0) {
        done += (size_t)w;
      } else {
        struct pollfd out = {1, POLLOUT, 0};
        poll(&out, 1, 100);
      }
    }
  }
  return 0;
}
