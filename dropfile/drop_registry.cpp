#include "dropfile/drop_registry.h"

#include "getsys/callinfo_bbs_table.h"
#include "getsys/door32_sys_table.h"
#include "getsys/door_sys_table.h"
#include "getsys/dorinfo_def_table.h"
#include "getsys/drop_files.h"
#include "getsys/pcboard_files.h"
#include "getsys/sfdoors_dat_table.h"
#include "getsys/tribbs_sys_table.h"
#include "getsys/userinfo_dat_table.h"
#include "putsys/drop_writers.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// After a log-off the BBS learns from the exit code that the caller left
// through the door: most BBSes look for 62, those of CALLINFO.BBS and
// USERINFO.DAT for 1.
constexpr int16_t kLogOffExit = 62;
constexpr int16_t kLogOffExitOne = 1;

// The drop-file formats, one row each, in the order their name tests run
// (the first test that holds wins, so PCBOARD.SYS is taken before the
// USERS.SYS test could see it). Start-up, the write-back at exit, the
// log-off and the status line all read this table; nothing else knows a
// format by its number.
//
// A row holds what its format is. The location numbers are the ones the
// error file reports (start-up's while the format is chosen and read, the
// reader's, the writer's); they never change, and a new format takes
// numbers that no row and no name of support/trap_locations.h has. Adding a
// line format is its type, the DoorState fields it carries, its line table
// (getsys/*_table.h, with a *_fields.cpp for lines that are more than a
// plain field) and its row here.
//
// The DORINFOx.DEF row looks for "DORINFO" near the end rather than for one
// exact name, because the x is the node: DORINFO1.DEF, and on a file system
// without the 8.3 limit DORINFO12.DEF, whose "DORINFO" starts 13 characters
// from the end. A path shorter than the window is searched whole.
constexpr DropFormat kDropFormats[] = {
    // The record files: their own routines, which arm their own traps.
    {.type = DropFileType::PcboardSys,
     .test = NameTest::EndsWith, .name = "PCBOARD.SYS", .window = 0, .shown = "PCBOARD.SYS",
     .chosenLocation = 11, .lines = {},
     .read = ReadPcboardSys, .write = WritePcboardSys, .writtenBack = true,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
    {.type = DropFileType::UsersSys,
     .test = NameTest::EndsWith, .name = "USERS.SYS", .window = 0, .shown = "USERS.SYS",
     .chosenLocation = 12, .lines = {},
     .read = ReadUsersSys, .write = WriteUsersSys, .writtenBack = true,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
    // DOOR.SYS ends after line 32 without a main directory path (line 33)
    // and after line 33 without a general one (line 34), but never has
    // fewer lines than the board wrote.
    {.type = DropFileType::DoorSys,
     .test = NameTest::EndsWith, .name = "DOOR.SYS", .window = 0, .shown = "DOOR.SYS",
     .chosenLocation = 13,
     .lines = {.table = kDoorSys, .readerLocation = 30, .writerLocation = 31,
               .trim = LineTrim::Blanks,
               .written = {.endsAtEmptyFrom = 33, .endsAtEmptyTo = 34, .keepsLinesRead = true},
               .beforeLines = nullptr, .afterLines = doorsys::AfterLines},
     .read = nullptr, .write = nullptr, .writtenBack = true,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
    // CALLINFO.BBS is always written whole, however many lines the BBS wrote.
    {.type = DropFileType::CallinfoBbs,
     .test = NameTest::EndsWith, .name = "CALLINFO.BBS", .window = 0, .shown = "CALLINFO.BBS",
     .chosenLocation = 14,
     .lines = {.table = kCallinfoBbs, .readerLocation = 20, .writerLocation = 22,
               .trim = LineTrim::Blanks, .written = {},
               .beforeLines = callinfo::BeforeLines, .afterLines = callinfo::AfterLines},
     .read = nullptr, .write = nullptr, .writtenBack = true,
     .logOffExitCode = kLogOffExitOne,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
    // 5 was given to no format: never chosen, nothing written back.
    {.type = DropFileType::Unassigned,
     .test = NameTest::Never, .name = "", .window = 0, .shown = "",
     .chosenLocation = loc::kDoorInitRest, .lines = {},
     .read = nullptr, .write = nullptr, .writtenBack = false,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
    // DORINFOx.DEF and SFDOORS.DAT write their optional last line only when
    // the BBS gave one; otherwise the file ends before it, as it came.
    {.type = DropFileType::DorinfoDef,
     .test = NameTest::EndContains, .name = "DORINFO", .window = 13, .shown = "DORINFOx.DEF",
     .chosenLocation = 16,
     .lines = {.table = kDorinfoDef, .readerLocation = 40, .writerLocation = 41,
               .trim = LineTrim::Blanks,
               .written = {.endsAtEmptyFrom = 13, .endsAtEmptyTo = 13, .keepsLinesRead = false},
               .beforeLines = nullptr, .afterLines = dorinfo::AfterLines},
     .read = nullptr, .write = nullptr, .writtenBack = true,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
    {.type = DropFileType::SfdoorsDat,
     .test = NameTest::EndsWith, .name = "SFDOORS.DAT", .window = 0, .shown = "SFDOORS.DAT",
     .chosenLocation = 17,
     .lines = {.table = kSfdoorsDat, .readerLocation = 120, .writerLocation = 121,
               .trim = LineTrim::Blanks,
               .written = {.endsAtEmptyFrom = 33, .endsAtEmptyTo = 33, .keepsLinesRead = false},
               .beforeLines = sfdoors::BeforeLines, .afterLines = nullptr},
     .read = nullptr, .write = nullptr, .writtenBack = true,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
    // USERINFO.DAT: start-up reads the DOOR.SYS beside it first; every line
    // here replaces what that file gave, and only USERINFO.DAT is written.
    {.type = DropFileType::UserinfoDat,
     .test = NameTest::EndsWith, .name = "USERINFO.DAT", .window = 0, .shown = "USERINFO.DAT",
     .chosenLocation = 18,
     .lines = {.table = kUserinfoDat, .readerLocation = 75, .writerLocation = 76,
               .trim = LineTrim::Blanks, .written = {},
               .beforeLines = nullptr, .afterLines = nullptr},
     .read = nullptr, .write = nullptr, .writtenBack = true,
     .logOffExitCode = kLogOffExitOne,
     .before = BeforeReading::SameDirectoryDoorSys,
     .logOffMark = &DoorState::userInfoLogOffFlag},
    // GTUSER.BBS is one line of fields between blanks, read by its own
    // reader; it is never written back. It shares start-up's number with
    // TRIBBS.SYS, as it always has.
    {.type = DropFileType::GtuserBbs,
     .test = NameTest::EndsWith, .name = "GTUSER.BBS", .window = 0, .shown = "GTUSER.BBS",
     .chosenLocation = 19, .lines = {},
     .read = ReadGtuserBbs, .write = nullptr, .writtenBack = false,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::PortAndNodeFromConfig,
     .logOffMark = nullptr},
    // TRIBBS.SYS keeps its lines' blanks, both ways.
    {.type = DropFileType::TribbsSys,
     .test = NameTest::EndsWith, .name = "TRIBBS.SYS", .window = 0, .shown = "TRIBBS.SYS",
     .chosenLocation = 19,
     .lines = {.table = kTribbsSys, .readerLocation = 73, .writerLocation = 74,
               .trim = LineTrim::Kept, .written = {},
               .beforeLines = nullptr, .afterLines = tribbs::AfterLines},
     .read = nullptr, .write = nullptr, .writtenBack = true,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
    // DOOR32.SYS is never read back by the BBS, so it is never written.
    {.type = DropFileType::Door32Sys,
     .test = NameTest::EndsWith, .name = "DOOR32.SYS", .window = 0, .shown = "DOOR32.SYS",
     .chosenLocation = 23,
     .lines = {.table = kDoor32Sys, .readerLocation = 33, .writerLocation = 0,
               .trim = LineTrim::Blanks, .written = {},
               .beforeLines = door32::BeforeLines, .afterLines = door32::AfterLines},
     .read = nullptr, .write = nullptr, .writtenBack = false,
     .logOffExitCode = kLogOffExit,
     .before = BeforeReading::Nothing, .logOffMark = nullptr},
};

// Each type has at most one row, a row that a name can choose has a name,
// and a line file's table is whole. (That a chosen row can also read, and
// that two rows never share a reader's or writer's location, is checked by
// the tests: comparing a function pointer with null is no constant
// expression under the sanitizers.)
constexpr bool RowsWellFormed() {
  for (size_t i = 0; i < std::size(kDropFormats); ++i) {
    const DropFormat& row = kDropFormats[i];
    if (row.test != NameTest::Never && row.name.empty()) return false;
    if (!LinesInOrder(row.lines.table)) return false;
    for (size_t j = i + 1; j < std::size(kDropFormats); ++j)
      if (kDropFormats[j].type == row.type) return false;
  }
  return true;
}
static_assert(RowsWellFormed(), "one row per type; every named row has a name; whole tables");

}  // namespace

std::span<const DropFormat> DropFormats() { return kDropFormats; }

const DropFormat* DropFormatFor(DropFileType type) {
  for (const DropFormat& row : kDropFormats)
    if (row.type == type) return &row;
  return nullptr;
}

int16_t LogOffExitCode(DropFileType type) {
  const DropFormat* row = DropFormatFor(type);
  return row ? row->logOffExitCode : kLogOffExit;
}

void ReadDropFileAs(DropFileType type) {
  const DropFormat* row = DropFormatFor(type);
  if (row == nullptr || !Readable(*row)) return;
  ds.dropFileType = row->type;
  if (row->lines.table.empty())
    row->read();
  else
    ReadLineFile(row->lines);
}

void WriteDropFileAs(DropFileType type) {
  const DropFormat* row = DropFormatFor(type);
  if (row == nullptr || !row->writtenBack) return;
  if (row->lines.table.empty())
    row->write();
  else
    WriteLineFile(row->lines);
}

}  // namespace door
