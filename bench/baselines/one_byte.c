/* The least a program can do on its way to the caller: one byte out. */
#include <unistd.h>

int main(void) { return write(1, "x", 1) == 1 ? 0 : 1; }
