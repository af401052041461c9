/* Times programs on a pseudo-terminal, the way a BBS runs a door: the pty is
 * the program's standard input, output and controlling terminal, in its
 * default (cooked) modes, 80 x 25.
 *
 *   pty_timer start RUNS MARKER PROGRAM [ARGS...]
 *       Starts PROGRAM RUNS times, each on a fresh pty, and prints for each
 *       run the microseconds from just before fork() until MARKER has been
 *       read from the pty ("" : the first byte). The program is then killed.
 *   pty_timer peak FD PROGRAM [ARGS...]
 *       Runs PROGRAM on this program's own standard input and output and
 *       writes its peak resident memory in kB (ru_maxrss) and the CPU time
 *       it used (user and system, microseconds) to descriptor FD.
 *       Linux carries a process's peak over exec, so a program started
 *       straight from a large parent (a Python script) would report the
 *       parent's size; started from this small static one it reports its own.
 *   pty_timer drain MARKER
 *       Reads standard input (a pty master) until MARKER ("#N": until N
 *       bytes) and prints the microseconds from the first byte to the end,
 *       and the number of bytes read.
 *
 * Written in C and kept small so that the harness itself costs the same
 * little for every program it times. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

static double now_us(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (double)ts.tv_sec * 1e6 + (double)ts.tv_nsec / 1e3;
}

/* Holds the bytes read so far in a window long enough to find the marker
 * across reads. */
struct matcher {
  const char *marker;
  size_t length;
  char tail[256];
  size_t kept;
};

static int matcher_feed(struct matcher *m, const char *data, size_t n) {
  if (m->length == 0) return n > 0;
  char window[256 + 65536];
  memcpy(window, m->tail, m->kept);
  size_t have = m->kept;
  size_t take = n > 65536 ? 65536 : n;
  memcpy(window + have, data + (n - take), take);
  have += take;
  if (memmem(window, have, m->marker, m->length) != NULL) return 1;
  m->kept = have < m->length ? have : m->length - 1;
  memcpy(m->tail, window + have - m->kept, m->kept);
  return 0;
}

/* Reads fd until the marker ("#N": N bytes); the times of the first byte
 * (when first_us is not NULL) and of the end. Returns the bytes read, -1 on
 * end of input or after 20 s without a byte. */
static long read_until(int fd, const char *marker, double *first_us, double *end_us) {
  struct matcher m = {marker, strlen(marker), {0}, 0};
  long count = marker[0] == '#' ? atol(marker + 1) : -1;
  static char buf[65536];
  long total = 0;
  for (;;) {
    struct pollfd p = {fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return -1;
    ssize_t n = read(fd, buf, sizeof buf);
    if (n <= 0) return -1;
    if (total == 0 && first_us) *first_us = now_us();
    total += n;
    if (count >= 0 ? total >= count : matcher_feed(&m, buf, (size_t)n)) {
      *end_us = now_us();
      return total;
    }
  }
}

static int start_runs(int runs, const char *marker, char **argv) {
  struct winsize ws = {25, 80, 0, 0};
  for (int i = 0; i < runs; ++i) {
    int master, slave;
    if (openpty(&master, &slave, NULL, NULL, &ws) != 0) return perror("openpty"), 1;
    double t0 = now_us();
    pid_t pid = fork();
    if (pid == 0) {
      setsid();
      ioctl(slave, TIOCSCTTY, 0);
      dup2(slave, 0);
      dup2(slave, 1);
      dup2(slave, 2);
      if (slave > 2) close(slave);
      close(master);
      execvp(argv[0], argv);
      _exit(127);
    }
    close(slave);
    double end = 0;
    long got = read_until(master, marker, NULL, &end);
    kill(pid, SIGKILL);
    waitpid(pid, NULL, 0);
    close(master);
    if (got < 0) return fprintf(stderr, "pty_timer: no marker from %s\n", argv[0]), 1;
    printf("%.1f\n", end - t0);
    fflush(stdout);
  }
  return 0;
}

static int peak(int fd, char **argv) {
  pid_t pid = fork();
  if (pid == 0) {
    close(fd);
    execvp(argv[0], argv);
    _exit(127);
  }
  int status = 0;
  struct rusage usage;
  if (wait4(pid, &status, 0, &usage) < 0) return perror("wait4"), 1;
  const long cpu_us = (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1000000L +
                      usage.ru_utime.tv_usec + usage.ru_stime.tv_usec;
  dprintf(fd, "%ld %ld\n", usage.ru_maxrss, cpu_us);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

int main(int argc, char **argv) {
  if (argc >= 4 && strcmp(argv[1], "peak") == 0) return peak(atoi(argv[2]), argv + 3);
  if (argc >= 5 && strcmp(argv[1], "start") == 0)
    return start_runs(atoi(argv[2]), argv[3], argv + 4);
  if (argc == 3 && strcmp(argv[1], "drain") == 0) {
    double first = 0, end = 0;
    long got = read_until(0, argv[2], &first, &end);
    if (got < 0) return fprintf(stderr, "pty_timer: no marker\n"), 1;
    printf("%.1f %ld\n", end - first, got);
    return 0;
  }
  fprintf(stderr, "usage: pty_timer start RUNS MARKER PROGRAM [ARGS...] | peak FD PROGRAM [ARGS...]"
                  " | drain MARKER\n");
  return 2;
}
