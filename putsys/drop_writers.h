// Drop files: the writers and the dispatch at exit.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace door {

// Writes the drop file back by dropFileType: DOOR.SYS for 3, CALLINFO.BBS
// for 4, DORINFOx.DEF for 6, SFDOORS.DAT for 7; nothing for 5 and 9
// (GTUSER.BBS is never written back); for 8 the log-off mark is set first
// when logOffRequested. A type without a writer in this build (1, 2, 8, 10)
// and any other value (0 when no drop file was read) show the "Error
// writing System File!!" banner for 4 seconds and return, so the shutdown
// goes on and the BBS keeps its own file.
void WriteDropFile();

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

// The "ERROR!" banner with "Error writing System File!!" on the local
// screen, held 4 seconds.
void ShowWriteBackError();

}  // namespace door
