// The PCBOARD.SYS family: a BBS that hands a door its caller through
// PCBOARD.SYS (type 1), or through USERS.SYS with a PCBOARD.SYS beside it
// (type 2), together with its own configuration text PCBOARD.DAT, which
// names the users file (one record per caller) and the caller log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace door {

// PCBOARD.DAT must hold at least this many lines; its lines 29 and 30 name
// the users file and the caller log.
inline constexpr size_t kPcboardDatLines = 119;

// The readers. Each sets dropFileType first and fills DoorState and the
// record buffers, which the writer of the same type stores its fields into.
//
// Each step runs under its own location of support/trap_locations.h, named
// here by its constant; a file that ends before its record is
// ErrorNumber::InputPastEnd at that step.
//
// ReadPcboardSys (type 1): dropFilePath is checked as every drop file is
// (CheckDropFile) and its record read, both at loc::kPcboardSysReader; a
// blank connect speed ends the program at once with exit code 0 and nothing
// written (the BBS wrote no caller); then PCBOARD.DAT at loc::kPcboardDat
// and the caller's users-file record at loc::kPcboardUsersFileReader.
void ReadPcboardSys();
// ReadUsersSys (type 2): a PCBOARD.SYS beside it that is missing, too short
// or not a file ends the program after "Error reading PCBOARD.SYS" (4 s or a
// local key, exit code 0, nothing written); its record is read at
// loc::kUsersSysReader, a blank connect speed ends the program as above;
// PCBOARD.DAT at loc::kPcboardDat, the users-file record at
// loc::kUsersSysUsersFile, USERS.SYS at loc::kUsersSysRecord (the long
// record at loc::kUsersSysLongRecord).
void ReadUsersSys();

// Where the files of the family are, for the current dropFileType.
// PCBOARD.SYS: type 1 the drop file itself, type 2 the one in its directory.
std::string PcboardSysPath();
// PCBOARD.DAT: the environment variable PCBDAT when it is not empty; type 1
// the drop file's name with DAT for its last three characters, type 2 the
// PCBOARD.DAT in the drop file's directory.
std::string PcboardDatPath();
// The caller log: callerLogPath, with the node number after it from node 1 on.
std::string CallerLogPath();

// Reads PCBOARD.DAT into usersFilePath (line 29) and callerLogPath (line 30),
// each exactly as the line stands. Fewer than kPcboardDatLines lines is
// ErrorNumber::InputPastEnd.
void ReadPcboardDat();

// The day number of a date: ((year - 1900) x 36525) / 100 + day + the days
// before the month (0 for a month outside 1-12), kept as its low 16 bits.
uint16_t DayNumber(int32_t year, int32_t month, int32_t day);
// The day number of a yymmdd date of the 1900s (0 for an empty text).
uint16_t DayNumberOfYymmdd(const std::string& yymmdd);

}  // namespace door
