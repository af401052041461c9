// The one record of the current call, shared by the whole door: who the
// door is, who the caller is, their time, their terminal, and the fields of
// the drop file carried so that they can be written back.
//
// A door reads it through `door::ds` after start-up (ds.userName,
// ds.timeLeft, ds.ansiDetected, ...). It writes only its identity (through
// RunDoorProgram) and the few switches documented as its own:
// exitOnCarrierLoss, cursorKeyMode, allowHighAscii, logOffRequested. The
// caller's activity stamp is set through NoteCallerActivity (kivo/timing.h).
//
// Flags that travel in drop files and the terminal flags hold -1 (true) and
// 0 (false): ansiDetected, colorMode, screenDisplay, printerOn, pageBell,
// callerAlarm, errorCorrected. The framework's own switches hold 1 and 0:
// localMode, useFossil, exitOnCarrierLoss, logOffRequested, carrierLost and
// the other input-state flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "kivo/drop_file_type.h"

namespace door {

struct DoorState {
  // Door identity, set by the application before start-up.
  std::string doorName;
  std::string doorShortName;
  std::string doorVersion;
  int16_t inactivityLimit = 0;  // seconds

  // Drop-file bookkeeping.
  std::string dropFilePath;  // upper-cased, placeholders expanded
  DropFileType dropFileType = DropFileType::None;
  // Lines the drop file held when it was read (at most its format's count).
  int16_t dropFileLines = 0;
  std::string usersFilePath;
  std::string callerLogPath;
  int16_t usersSysVersion = 0;
  int16_t logOffRequested = 0;

  // BBS and sysop.
  std::string bbsName;
  std::string sysopFirstName;
  std::string sysopLastName;
  std::string sysopName;
  std::string dropBbsName;
  std::string dropSysopFirst;
  std::string dropSysopLast;
  std::string doorSysSysopName;

  // Caller.
  std::string userName;
  std::string firstName;
  std::string lastName;
  std::string alias;
  std::string city;
  std::string homePhone;
  std::string dataPhone;
  std::string password;  // carried and written back only; never shown or logged
  std::string birthDate;
  int32_t securityLevel = 0;
  int16_t userRecord = 0;
  int16_t timesOn = 0;
  std::string lastCallDate;
  int32_t uploads = 0;
  int32_t downloads = 0;
  int16_t screenLength = 0;
  std::string expertMode;
  std::string protocol;
  std::string comment;
  std::string expirationDate;
  std::string lastScanDate;

  // Link and terminal.
  std::string connectSpeed;  // "LOCAL" exactly for a local call
  // The speed the drop file itself gave, before its port name made the call
  // local; a call on standard input and output shows it again.
  std::string dropFileSpeed;
  std::string lockedSpeed;
  int16_t comPort = 0;
  std::string comPortName;
  int16_t localMode = 0;
  int16_t errorCorrected = 0;
  int16_t colorMode = 0;
  int16_t ansiDetected = 0;
  std::string graphicsMode;
  int16_t nodeNumber = 0;
  int16_t useFossil = 0;
  int16_t irq = 0;
  int16_t fossilAnswer = 0;
  int16_t ripProbe = 0;
  int16_t ripDetected = 0;
  std::string ripReply;
  // Telnet mode: the caller is on a connected socket that the BBS handed
  // over, descriptor socketHandle (DOOR32.SYS comm type 2, or /S<n>).
  int16_t socketCall = 0;
  int32_t socketHandle = -1;
  // The caller's terminal expects UTF-8 (/U, or found at the probe with /UA).
  int16_t utf8Caller = 0;
  int16_t utf8Detect = 0;

  // Time, in minutes unless marked.
  int16_t timeLeftAtStart = 0;
  int16_t timeLeft = 0;
  int16_t minutesUsed = 0;
  std::string loginTime;  // hh:mm
  int16_t loginMinute = 0;
  int16_t doorStartMinute = 0;
  // The steady clock's reading (ms) when the wall clock's minute
  // doorStartMinute began: the door's minutes are counted from it.
  int64_t doorStartSteadyMs = 0;
  // The caller's last activity, in seconds of the framework's steady clock
  // (not a time of day): read it, but mark activity with
  // NoteCallerActivity() (kivo/timing.h); never store SecondsOfDay() here.
  int32_t lastActivity = 0;
  int16_t nowMinute = 0;
  int16_t minutesInDoor = 0;
  int16_t timeAdjust = 0;
  int16_t timeAllowed = 0;
  int16_t timeUsedToday = 0;

  // Sysop switches and PCBOARD.SYS state.
  int16_t screenDisplay = 0;
  int16_t printerOn = 0;
  int16_t pageBell = 0;
  int16_t callerAlarm = 0;
  std::string sysopNextFlag;  // one character: " ", "N" or "X"
  std::string nodeChatFlag;   // one character
  std::string conference;
  std::string languageExt;
  int32_t downloadBytesAllowed = 0;

  // Record buffers, kept exactly as read so that every unowned byte survives.
  std::array<uint8_t, 128> pcboardSysRecord{};
  std::array<uint8_t, 400> usersFileRecord{};
  std::array<uint8_t, 285> usersSysRecord{};
  int16_t usersSysRecordLength = 0;  // 258 or 285

  // Screen and input state.
  int16_t cursorRow = 0;
  int16_t cursorCol = 0;
  int16_t rawOutput = 0;
  int16_t suppressInputNewline = 0;
  std::string lastInput;
  std::string topTenFile;
  int16_t exitOnCarrierLoss = 0;
  int16_t carrierLost = 0;
  int16_t cursorKeyMode = 0;
  int16_t allowHighAscii = 0;
  int16_t statusLineOff = 0;
  int16_t helpShown = 0;
  int16_t chatActive = 0;

  // Carried fields: read and written back by the format that holds them.
  std::string conferencesJoined;
  std::string mainDirPath;
  std::string genDirPath;
  std::string eventTime;
  std::string ansiNgText;
  std::string recordLockingText;
  int16_t defaultColor = 0;
  int16_t timeCredits = 0;
  std::string lastCallTime;
  int16_t maxDailyFiles = 0;
  int32_t filesToday = 0;
  int32_t uploadKTotal = 0;
  int32_t downloadKTotal = 0;
  int32_t dailyDownloadK = 0;
  int32_t maxDailyDownloadK = 0;
  int16_t doorsOpened = 0;
  int16_t messagesLeft = 0;
  std::string doorSysSpeed;
  int16_t dataBits = 0;
  std::string secondsLeftText;
  std::string dorinfoBaudLine;
  std::string optionalLastLine;
  std::string modemType;
  std::string logonTimeText;
  std::string callInfoLine10;
  int32_t callInfoLine16 = 0;
  std::string callInfoDateText;
  std::string callInfoLine24;
  std::string callInfoLine27;
  std::string callInfoLine28;
  std::string callInfoLine32;
  std::string callInfoLine34;
  std::string callInfoLine36;
  int32_t sfLine8 = 0;
  int32_t sfLoginSeconds = 0;
  int32_t sfLine16 = 0;
  int32_t sfLine25 = 0;
  std::string sfAnsiText;
  std::string sfLine9;
  std::string sfLine17;
  std::string sfLine18;
  std::string sfLine19;
  std::string sfLine20;
  std::string sfLine22;
  std::string sfLine23;
  std::string tribbsLine15;
  int16_t door32CommType = 0;  // 0 local, 1 serial, 2 telnet
  int32_t door32Handle = 0;    // the port number or socket descriptor
  std::string door32Software;  // the BBS software's name and version
  int16_t door32Emulation = 0;  // 0 ASCII, 1 ANSI, 2 AVATAR, 3 RIP
  std::string userInfoLine9;
  std::string userInfoLine12;
  int16_t userInfoLine10 = 0;
  int16_t userInfoLine11 = 0;
  int16_t userInfoLine13 = 0;
  std::string userInfoLogOffFlag;
  int32_t userInfoLine17 = 0;
  int32_t userInfoLine18 = 0;
  int32_t dailyDownloadBytes = 0;
  int32_t usersSysLong228 = 0;
  int32_t usersSysLong232 = 0;
  int16_t usersSysByte236 = 0;
  int16_t usersSysWord250 = 0;

  // Run bookkeeping of the framework itself.
  std::string commandLine;   // upper-cased (a-z only), leading blanks removed
  int16_t linkOpened = 0;    // 1 once start-up has opened the serial link
  int16_t pendingError = 0;  // error number being handed to the error report
  int16_t pendingErrorLocation = 0;
  std::string pendingErrorDetail;  // what it happened to, when known
  // How start-up came to the drop-file path (the line as configured, unset
  // placeholders), for the error file; empty when there is nothing to say.
  std::string dropFilePathContext;
};

// The program-wide record.
extern DoorState ds;

}  // namespace door
