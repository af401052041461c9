/* The least an idle door can cost: asleep on its line, waking once a second
 * for its clock as the door does. */
#include <poll.h>
#include <unistd.h>

int main(void) {
  char buf[256];
  for (;;) {
    struct pollfd p = {0, POLLIN, 0};
    int n = poll(&p, 1, 1000);
    if (n > 0 && read(0, buf, sizeof buf) <= 0) return 0;
  }
}
