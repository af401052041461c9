// GTUSER.BBS: a single line of blank-separated parts, read only (the BBS
// never expects it back). The parts are found by the blanks between them,
// p1 to p9, and cut as the table below says; the reader walks the table.
//
//   <code...> <first> <last> <unused> <speeds> <terminal> <date> <left> <allowed> <hh:mm>
//
// The line names neither port nor node; start-up takes those from the
// configuration file before the reader runs.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "getsys/line_fields.h"
#include "support/trap_locations.h"

namespace door {

inline constexpr size_t kGtuserBlanks = 9;

// Where the blanks p1 to p9 are (0-based offsets into the trimmed line):
// p1 the first blank, p2 to p6 each the first blank after the one before,
// p7 the first blank from p6 + 2 on (one character after p6 is skipped, as
// the BBS's own layout does), p8 and p9 each the next blank again. A blank
// that is not there is a damaged file: a trapped failure,
// ErrorNumber::IllegalFunctionCall, at the current location.
std::array<size_t, kGtuserBlanks> GtuserBlankPositions(std::string_view line);

// The part from blank `from` (1-9) up to the next one, without outer blanks.
std::string GtuserPart(std::string_view line, const std::array<size_t, kGtuserBlanks>& blanks,
                       int16_t from);

// The security level coded by the line's first character: "0"-"9" give 62
// down to 53, "A"-"Z" 52 down to 27, "a"-"z" 26 down to 1, anything else 63.
int32_t GtuserSecurityLevel(char code);

// The parts that follow the blanks, in the order the reader takes them.
namespace gtuser {

void ReadFirstName(const std::string& part);
// ";" stands for no last name; the door keeps one blank then.
void ReadLastName(const std::string& part);
void Unused(const std::string& part);
// "locked,connect" or just "connect"; "LOCAL" anywhere makes a local call.
void ReadSpeeds(const std::string& part);
// Exactly "ANSI" means colour; anything else leaves the colour mode alone.
void ReadTerminal(const std::string& part);
// The two minute counts: the time left starts as the smaller of them.
void ReadMinutesLeft(const std::string& part);
void ReadMinutesAllowed(const std::string& part);

}  // namespace gtuser

struct GtuserField {
  int16_t fromBlank;  // the part runs from this blank to the next one
  const char* meaning;
  LineReader read;
};

inline constexpr std::array<GtuserField, 8> kGtuserBbs{{
    {1, "first name", gtuser::ReadFirstName},
    {2, "last name (; for none)", gtuser::ReadLastName},
    {3, "not used by the door", gtuser::Unused},
    {4, "speeds: locked,connect or connect", gtuser::ReadSpeeds},
    {5, "terminal (ANSI)", gtuser::ReadTerminal},
    {6, "last call date", codec::ReadText<&DoorState::lastCallDate>},
    {7, "minutes left", gtuser::ReadMinutesLeft},
    {8, "minutes allowed", gtuser::ReadMinutesAllowed},
}};

}  // namespace door
