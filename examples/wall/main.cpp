// The one-liner wall's program: the door kit runs the whole call.
#include <kivo/door.h>

#include "wall.h"

int main(int argc, char** argv) { return door::RunDoorProgram(argc, argv, wall::Identity(), wall::Call); }
