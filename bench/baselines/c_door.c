/* A door in C speaking the slide show's protocol, doing the least the
 * protocol needs: the line made raw, the cursor-position probe with its
 * fixed two-second wait, a title, then for each key a page file (1.dat,
 * 2.dat, ...) in 256-byte blocks with a poll of the line before each and a
 * key prompt after it, the title again after the last page, and at Q the
 * drop file (DOOR.SYS) read and written back safely. No screen is kept,
 * nothing is logged. Usage: c_door, in the door's directory, the caller on 0 and 1. */
#include <fcntl.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

static const char kTitle[] = "\x1b[2J\x1b[H\x1b[1;36mB B S  K I V O   S Y S T E M\x1b[0m\r\n";
static const char kKeyWait[] = "\x1b[1;1f\x1b[0;30;40m\x1b[0m";
static const char kPrompt[] = "\r\n\x1b[0;1;33m[SPACE] to continue, [Q] to Quit";

static void put(const char *s, size_t n) {
  size_t done = 0;
  while (done < n) {
    ssize_t w = write(1, s + done, n - done);
    if (w > 0) {
      done += (size_t)w;
    } else {
      struct pollfd out = {1, POLLOUT, 0};
      poll(&out, 1, 100);
    }
  }
}

static int key(void) {
  for (;;) {
    struct pollfd in = {0, POLLIN, 0};
    if (poll(&in, 1, 1000) < 0) return -1;
    char c;
    ssize_t n = read(0, &c, 1);
    if (n == 1) return (unsigned char)c;
    if (n == 0 || (in.revents & POLLHUP)) return -1;
  }
}

static char *slurp(const char *name, long *size) {
  int fd = open(name, O_RDONLY);
  if (fd < 0) return NULL;
  *size = lseek(fd, 0, SEEK_END);
  char *data = malloc(*size > 0 ? (size_t)*size : 1);
  if (data != NULL && pread(fd, data, (size_t)*size, 0) != *size) *size = 0;
  close(fd);
  return data;
}

static void page(const char *name) {
  long size = 0;
  char *data = slurp(name, &size);
  if (data == NULL) return;
  for (long at = 0; at < size; at += 256) {
    struct pollfd line[2] = {{0, POLLIN, 0}, {1, 0, 0}};
    poll(line, 2, 0);
    put(data + at, size - at < 256 ? (size_t)(size - at) : 256);
  }
  free(data);
}

int main(void) {
  struct termios t;
  if (tcgetattr(0, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(0, TCSANOW, &t);
  }
  fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
  put("\x1b[6n", 4);
  poll(NULL, 0, 2000);  /* the probe's fixed wait */
  char answer[256];
  (void)read(0, answer, sizeof answer);
  put(kTitle, sizeof kTitle - 1);
  put(kKeyWait, sizeof kKeyWait - 1);
  int next = 1;
  for (;;) {
    int c = key();
    if (c < 0 || c == 'q' || c == 'Q') break;
    char name[32];
    snprintf(name, sizeof name, "%d.dat", next);
    if (access(name, R_OK) != 0) {
      next = 1;
      put(kTitle, sizeof kTitle - 1);
      put(kKeyWait, sizeof kKeyWait - 1);
      continue;
    }
    ++next;
    put("\r\n\x1b[2J\x1b[H", 9);
    page(name);
    put(kPrompt, sizeof kPrompt - 1);
    put(kKeyWait, sizeof kKeyWait - 1);
  }
  /* The drop file goes back whole or not at all, as a door must write it:
   * a new file beside it, flushed, renamed over it, the directory flushed. */
  long size = 0;
  char *drop = slurp("DOOR.SYS", &size);
  if (drop != NULL) {
    int fd = open("DOOR.SYS.new", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      (void)write(fd, drop, (size_t)size);
      fsync(fd);
      close(fd);
      rename("DOOR.SYS.new", "DOOR.SYS");
      int dir = open(".", O_RDONLY | O_DIRECTORY);
      if (dir >= 0) {
        fsync(dir);
        close(dir);
      }
    }
    free(drop);
  }
  if (tcgetattr(0, &t) == 0) tcsetattr(0, TCSANOW, &t);
  return 0;
}
