// Drop files: the writers (the drop-file registry chooses among them).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace door {

// Writes lines, each with CR LF, replacing the file in one step (written
// beside it, then renamed over it; permissions kept). A failure is trapped
// and leaves the old file as it was.
void WriteDropLines(const std::string& path, const std::vector<std::string>& lines);

// Rewrites dropFilePath as DOOR.SYS from DoorState under the trap at
// location 31: lines 1-32, then 33 when mainDirPath is not empty, then
// 34-52 when genDirPath is not empty too.
void WriteDoorSys();
// How many lines WriteDoorSys writes for the current DoorState: 32, 33 or 52.
size_t DoorSysLineCount();

// Rewrites dropFilePath as CALLINFO.BBS under the trap at location 22:
// always all 36 lines.
void WriteCallinfoBbs();
// Rewrites dropFilePath as DORINFOx.DEF under the trap at location 41:
// lines 1-12, then 13 when optionalLastLine is not empty.
void WriteDorinfoDef();
// Rewrites dropFilePath as SFDOORS.DAT under the trap at location 121:
// lines 1-32, then 33 when optionalLastLine is not empty.
void WriteSfdoorsDat();
// Rewrites dropFilePath as USERINFO.DAT, all 19 lines, under the trap at
// location 76. The DOOR.SYS beside it is left as the BBS wrote it.
void WriteUserinfoDat();
// Rewrites dropFilePath as TRIBBS.SYS, all 18 lines, under the trap at
// location 74.
void WriteTribbsSys();

}  // namespace door
