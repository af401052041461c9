// The location numbers that a trapped failure is reported with, one name per
// number, grouped by the routine that passes them. The numbers appear in the
// error file, where a sysop or a BBS's support reads them, so they never
// change; a new checkpoint gets a new number.
#pragma once

#include <cstdint>

namespace door::loc {

// Start-up: its entry, the configuration file, one number per drop-file
// test (the reader that test chose runs under it), and the rest.
inline constexpr int16_t kDoorInit = 9907;
inline constexpr int16_t kConfigFile = 10;
inline constexpr int16_t kChosePcboardSys = 11;
inline constexpr int16_t kChoseUsersSys = 12;
inline constexpr int16_t kChoseDoorSys = 13;
inline constexpr int16_t kChoseCallinfoBbs = 14;
inline constexpr int16_t kChoseDorinfoDef = 16;
inline constexpr int16_t kChoseSfdoorsDat = 17;
inline constexpr int16_t kChoseUserinfoDat = 18;
inline constexpr int16_t kChoseGtuserOrTribbs = 19;
inline constexpr int16_t kDoorInitRest = 21;

// The drop-file readers' own numbers (each checks its file under it).
inline constexpr int16_t kCallinfoBbsReader = 20;
inline constexpr int16_t kDoorSysReader = 30;
inline constexpr int16_t kDorinfoDefReader = 40;
inline constexpr int16_t kGtuserBbsReader = 45;
inline constexpr int16_t kPcboardSysReader = 50;
inline constexpr int16_t kPcboardDat = 60;              // both readers of the family
inline constexpr int16_t kPcboardUsersFileReader = 70;  // type 1's users-file record
inline constexpr int16_t kTribbsSysReader = 73;
inline constexpr int16_t kUserinfoDatReader = 75;
inline constexpr int16_t kUsersSysReader = 80;          // and the PCBOARD.SYS beside it
inline constexpr int16_t kUsersSysUsersFile = 100;     // type 2's users-file record
inline constexpr int16_t kUsersSysRecord = 110;        // the 258-byte record
inline constexpr int16_t kUsersSysLongRecord = 112;    // the 285-byte record
inline constexpr int16_t kSfdoorsDatReader = 120;

// The drop-file writers.
inline constexpr int16_t kDoorSysWriter = 31;
inline constexpr int16_t kPcboardSysWriter = 51;  // PCBOARD.SYS and the log-off record
inline constexpr int16_t kUsersFileWriter = 71;   // the users-file record, both types
inline constexpr int16_t kCallerLogWriter = 72;   // the caller-log entry, both types
inline constexpr int16_t kUsersSysWriter = 81;

}  // namespace door::loc
