// The slide-show door's entry point.
#include "kivo/slideshow.h"
#include "support/start_signals.h"

int main(int argc, char** argv) {
  // Before anything else: a Ctrl-C or hang-up from now on waits for the
  // door's handlers instead of killing it.
  door::HoldStartSignals();
  return door::kivo::Main(argc, argv);
}
