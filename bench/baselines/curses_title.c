/* The least a local screen can cost: curses brought up on the terminal, one
 * line of a title drawn, then waiting for the sysop. */
#include <curses.h>
#include <locale.h>
#include <unistd.h>

int main(void) {
  setlocale(LC_CTYPE, "");
  initscr();
  raw();
  noecho();
  start_color();
  mvaddstr(5, 34, "Version 1.0");
  refresh();
  pause();
  endwin();
  return 0;
}
