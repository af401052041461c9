// The door kit: everything a door includes. A door is written against these
// headers only (namespace door) and linked with KivoDoor::door
// (find_package(KivoDoor)) or `pkg-config --libs kivodoor`.
//
//   kivo/program.h     RunDoorProgram, DoorIdentity, DoorExit
//   kivo/door_state.h  DoorState ds: the caller, the call, the drop file
//   kivo/output.h      ColorPrint and the colour codes, NewLines,
//                      ClearScreen, ClearToEol, DrawLine
//   kivo/input.h       GetInput, FlushInput, PressEnter, MorePrompt, KeyCode
//   kivo/files.h       ShowRawFile, ShowFile, TopTenList, FileExists, the
//                      files shared between nodes
//   kivo/timing.h      Delay, the clock, MinutesLeft, NoteCallerActivity,
//                      StatusLine
//
// The door's tests include kivo/testing.h as well (KivoDoor::testing).
#pragma once

#include "kivo/door_state.h"
#include "kivo/files.h"
#include "kivo/input.h"
#include "kivo/output.h"
#include "kivo/program.h"
#include "kivo/timing.h"
