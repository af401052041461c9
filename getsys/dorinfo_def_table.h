// DORINFOx.DEF, line by line: the one table that the reader (getsys) and
// the writer (putsys) both walk. The x of the name is the node's digit.
#pragma once

#include <array>
#include <string>

#include "getsys/line_fields.h"

namespace door {

inline constexpr size_t kDorinfoDefLines = 13;

// The lines whose reading or writing is more than a plain field.
namespace dorinfo {

// Line 4: the port name; a local call is written back as "COM0", also one
// that became local during the call (a carrier loss the door outlived).
std::string WritePort();
// Line 5: "2400 BAUD,N,8,1" is kept whole for writing back; the text before
// its first blank is the connect speed (a line without a blank leaves the
// speed as it was).
void ReadBaudLine(const std::string& line);
// Line 10: "0" is no graphics; anything else, an empty line included, is
// colour.
void ReadGraphics(const std::string& line);
// Lines 11 and 12 are written with one leading blank when not negative.
std::string WriteSecurityLevel();
void ReadTimeLeft(const std::string& line);
std::string WriteTimeLeft();

// After the lines: line 4 decides after line 5 has given the speed, so that
// a local port makes the speed "LOCAL" whatever the baud line said; then
// what the file does not carry: the full name from lines 7 and 8, the node
// from the file's name (the digit after DORINFO: the 1 of DORINFO1.DEF, the
// 2 of DORINFO12.DEF; node 1 without one), the locked speed, a login now
// and no earlier call on record.
void AfterLines();

}  // namespace dorinfo

inline constexpr std::array<DropLine, kDorinfoDefLines> kDorinfoDef{{
    {1, "BBS name", Text<&DoorState::dropBbsName>},
    {2, "sysop's first name", Text<&DoorState::dropSysopFirst>},
    {3, "sysop's last name", Text<&DoorState::dropSysopLast>},
    {4, "port (COM1; COM0 for local)", {codec::ReadText<&DoorState::comPortName>, dorinfo::WritePort}},
    {5, "speed and line settings (2400 BAUD,N,8,1)",
     {dorinfo::ReadBaudLine, codec::WriteText<&DoorState::dorinfoBaudLine>}},
    {6, "record locking (carried)", Text<&DoorState::recordLockingText>},
    {7, "caller's first name", Text<&DoorState::firstName>},
    {8, "caller's last name", Text<&DoorState::lastName>},
    {9, "calling from", Text<&DoorState::city>},
    {10, "graphics (0 none, other colour)",
     {dorinfo::ReadGraphics, codec::WriteText<&DoorState::graphicsMode>}},
    {11, "security level",
     {codec::ReadNumber<&DoorState::securityLevel>, dorinfo::WriteSecurityLevel}},
    {12, "minutes remaining", {dorinfo::ReadTimeLeft, dorinfo::WriteTimeLeft}},
    {13, "optional last line", Text<&DoorState::optionalLastLine>},
}};

static_assert(LinesInOrder(kDorinfoDef), "DORINFOx.DEF rows must be lines 1 to 13 in order");

}  // namespace door
