// The location numbers that a trapped failure is reported with, one name per
// checkpoint, grouped by the routine that passes them. The numbers appear in
// the error file, where a sysop or a BBS's support reads them, so they never
// change; a new checkpoint gets a new number. A routine's first number is its
// entry: a failure before its first checkpoint reports that one.
//
// A number names one checkpoint, save three that have always been reported
// for two places each and so still are: 9903 (terminal detection and the key
// decoder), 9906 (the input routine and the sysop shell that runs inside its
// wait) and 9916 (the error report itself and the file display's open for
// its scan). Each second name says whose number it shares.
#pragma once

#include <cstdint>

namespace door::loc {

// No checkpoints: the application's own steps, and the raw file display.
inline constexpr int16_t kNone = 0;

// Start-up: its entry, the configuration file, and the rest after the drop
// file. While the drop file is chosen and read, start-up stands at the
// number of the format's registry row.
inline constexpr int16_t kDoorInit = 9907;
inline constexpr int16_t kConfigFile = 10;
inline constexpr int16_t kDoorInitRest = 21;

// The drop-file formats' own numbers (start-up's while a format is read,
// a line file's reader and writer) stand in their rows of the drop-file
// registry (dropfile/drop_registry.cpp), with what else each format is.
// Here are those of the formats with routines of their own.
inline constexpr int16_t kGtuserBbsReader = 45;
inline constexpr int16_t kPcboardSysReader = 50;
inline constexpr int16_t kPcboardDat = 60;              // both readers of the family
inline constexpr int16_t kPcboardUsersFileReader = 70;  // type 1's users-file record
inline constexpr int16_t kUsersSysReader = 80;          // and the PCBOARD.SYS beside it
inline constexpr int16_t kUsersSysUsersFile = 100;     // type 2's users-file record
inline constexpr int16_t kUsersSysRecord = 110;        // the 258-byte record
inline constexpr int16_t kUsersSysLongRecord = 112;    // the 285-byte record
inline constexpr int16_t kPcboardSysWriter = 51;  // PCBOARD.SYS and the log-off record
inline constexpr int16_t kUsersFileWriter = 71;   // the users-file record, both types
inline constexpr int16_t kCallerLogWriter = 72;   // the caller-log entry, both types
inline constexpr int16_t kUsersSysWriter = 81;

// Entries of the framework's routines.
inline constexpr int16_t kCheckCarrier = 9901;
inline constexpr int16_t kClearScreen = 9902;
inline constexpr int16_t kDetectTerminal = 9903;
inline constexpr int16_t kKeyCode = 9903;  // shares terminal detection's number
inline constexpr int16_t kPressEnter = 9904;
inline constexpr int16_t kDoorExit = 9905;
inline constexpr int16_t kGetInput = 9906;
inline constexpr int16_t kCheckTime = 9908;
inline constexpr int16_t kDrawLine = 9909;
inline constexpr int16_t kSendMusic = 9912;
inline constexpr int16_t kNewLines = 9913;
inline constexpr int16_t kTopTenList = 9915;
inline constexpr int16_t kDoorError = 9916;

// The sysop shell runs inside GetInput's wait and reports a shell that
// cannot be started under GetInput's number.
inline constexpr int16_t kSysopShell = 9906;

// The screen redraw: a saved cell's colours, its character up to the next
// cell, the end of each row.
inline constexpr int16_t kRedrawColours = 9955;
inline constexpr int16_t kRedrawCharacter = 9967;
inline constexpr int16_t kRedrawRowEnd = 9970;

// The top-ten list: reading its pointer file.
inline constexpr int16_t kTopTenPointerFile = 9920;

// The paged file display: its entry, the open for the scan for cursor
// moves, the scan, and the display itself.
inline constexpr int16_t kShowFile = 9914;
inline constexpr int16_t kShowFileScanOpen = 9916;  // shares the error report's number
inline constexpr int16_t kShowFileScan = 9917;
inline constexpr int16_t kShowFileDisplay = 9918;

// Colour printing: entry, position, case, the two text forms (the span pass
// and its steps), then the output and the cursor that follows it.
inline constexpr int16_t kColorPrint = 4444;
inline constexpr int16_t kColorPrintPosition = 4445;
inline constexpr int16_t kColorPrintCase = 4446;
inline constexpr int16_t kTextForms = 4448;
inline constexpr int16_t kSpanResume = 4449;
inline constexpr int16_t kSpanOpen = 4450;
inline constexpr int16_t kSpanCounted = 4455;
inline constexpr int16_t kSpanPrefix = 4456;
inline constexpr int16_t kColorPrintOutput = 4457;
inline constexpr int16_t kColorPrintCursor = 4464;
inline constexpr int16_t kColorPrintCursorStored = 4465;
inline constexpr int16_t kSpanColour = 4475;
inline constexpr int16_t kSpanClose = 4476;
inline constexpr int16_t kSpanCloserMarked = 4477;

// The colour sequence: entry, the foreground half, the background half, the
// monochrome override.
inline constexpr int16_t kSetColor = 4468;
inline constexpr int16_t kSetColorFore = 4469;
inline constexpr int16_t kSetColorBack = 4470;
inline constexpr int16_t kSetColorMono = 4471;

// Clear to end of line: entry, the colour, the erase sequence, the mirror's
// copy, the caller's copy, and putting the cursor back on both screens.
inline constexpr int16_t kClearToEol = 9102;
inline constexpr int16_t kClearToEolColour = 9104;
inline constexpr int16_t kClearToEolErase = 9111;
inline constexpr int16_t kClearToEolMirrorMove = 9112;
inline constexpr int16_t kClearToEolMirrorWrite = 9116;
inline constexpr int16_t kClearToEolCallerMove = 9117;
inline constexpr int16_t kClearToEolCallerWrite = 9118;
inline constexpr int16_t kClearToEolCursorBack = 9119;
inline constexpr int16_t kClearToEolMirrorCursor = 9130;
inline constexpr int16_t kClearToEolDone = 9131;

}  // namespace door::loc
