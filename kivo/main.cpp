// The slide-show door's entry point.
#include "kivo/slideshow.h"

int main(int argc, char** argv) { return door::kivo::Main(argc, argv); }
