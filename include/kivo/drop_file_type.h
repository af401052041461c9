// The drop-file formats by the number the record keeps for them
// (DoorState::dropFileType).
//
// The numbers are the ones a BBS's own tools and earlier builds of doors
// know, so they stay as they are: 5 was given to no format, and 0 means that
// no drop file was read (a local run).
#pragma once

#include <cstdint>

namespace door {

enum class DropFileType : int16_t {
  None = 0,  // no drop file was read: a local run
  PcboardSys = 1,
  UsersSys = 2,
  DoorSys = 3,
  CallinfoBbs = 4,
  Unassigned = 5,  // belongs to no format; nothing is written back for it
  DorinfoDef = 6,
  SfdoorsDat = 7,
  UserinfoDat = 8,
  GtuserBbs = 9,
  TribbsSys = 10,
  // DOOR32.SYS came after the nine and has the first number above them.
  Door32Sys = 11,
};

}  // namespace door
