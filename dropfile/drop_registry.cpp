#include "dropfile/drop_registry.h"

#include "getsys/door32_sys.h"
#include "getsys/drop_files.h"
#include "getsys/pcboard_files.h"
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
// Adding a format is one row here plus its reader and its writer, each
// walking the one line (or record) table of the format that both share, as
// DOOR.SYS does (getsys/door_sys_table.h, getsys/pcboard_sys_table.h).
//
// The DORINFOx.DEF row looks for "DORINFO" near the end rather than for one
// exact name, because the x is the node: DORINFO1.DEF, and on a file system
// without the 8.3 limit DORINFO12.DEF, whose "DORINFO" starts 13 characters
// from the end. A path shorter than the window is searched whole.
constexpr DropFormat kDropFormats[] = {
    {.type = DropFileType::PcboardSys,
     .test = NameTest::EndsWith, .name = "PCBOARD.SYS", .window = 0, .shown = "PCBOARD.SYS",
     .read = ReadPcboardSys, .write = WritePcboardSys,
     .readerLocation = loc::kChosePcboardSys, .logOffExitCode = kLogOffExit,
     .family = DropFamily::Pcboard, .before = BeforeReading::Nothing, .logOffMark = nullptr},
    {.type = DropFileType::UsersSys,
     .test = NameTest::EndsWith, .name = "USERS.SYS", .window = 0, .shown = "USERS.SYS",
     .read = ReadUsersSys, .write = WriteUsersSys,
     .readerLocation = loc::kChoseUsersSys, .logOffExitCode = kLogOffExit,
     .family = DropFamily::Pcboard, .before = BeforeReading::Nothing, .logOffMark = nullptr},
    {.type = DropFileType::DoorSys,
     .test = NameTest::EndsWith, .name = "DOOR.SYS", .window = 0, .shown = "DOOR.SYS",
     .read = ReadDoorSys, .write = WriteDoorSys,
     .readerLocation = loc::kChoseDoorSys, .logOffExitCode = kLogOffExit,
     .family = DropFamily::LineFile, .before = BeforeReading::Nothing, .logOffMark = nullptr},
    {.type = DropFileType::CallinfoBbs,
     .test = NameTest::EndsWith, .name = "CALLINFO.BBS", .window = 0, .shown = "CALLINFO.BBS",
     .read = ReadCallinfoBbs, .write = WriteCallinfoBbs,
     .readerLocation = loc::kChoseCallinfoBbs, .logOffExitCode = kLogOffExitOne,
     .family = DropFamily::LineFile, .before = BeforeReading::Nothing, .logOffMark = nullptr},
    // 5 was given to no format: never chosen, nothing written back.
    {.type = DropFileType::Unassigned,
     .test = NameTest::Never, .name = "", .window = 0, .shown = "",
     .read = nullptr, .write = nullptr,
     .readerLocation = loc::kDoorInitRest, .logOffExitCode = kLogOffExit,
     .family = DropFamily::LineFile, .before = BeforeReading::Nothing, .logOffMark = nullptr},
    {.type = DropFileType::DorinfoDef,
     .test = NameTest::EndContains, .name = "DORINFO", .window = 13, .shown = "DORINFOx.DEF",
     .read = ReadDorinfoDef, .write = WriteDorinfoDef,
     .readerLocation = loc::kChoseDorinfoDef, .logOffExitCode = kLogOffExit,
     .family = DropFamily::LineFile, .before = BeforeReading::Nothing, .logOffMark = nullptr},
    {.type = DropFileType::SfdoorsDat,
     .test = NameTest::EndsWith, .name = "SFDOORS.DAT", .window = 0, .shown = "SFDOORS.DAT",
     .read = ReadSfdoorsDat, .write = WriteSfdoorsDat,
     .readerLocation = loc::kChoseSfdoorsDat, .logOffExitCode = kLogOffExit,
     .family = DropFamily::LineFile, .before = BeforeReading::Nothing, .logOffMark = nullptr},
    {.type = DropFileType::UserinfoDat,
     .test = NameTest::EndsWith, .name = "USERINFO.DAT", .window = 0, .shown = "USERINFO.DAT",
     .read = ReadUserinfoDat, .write = WriteUserinfoDat,
     .readerLocation = loc::kChoseUserinfoDat, .logOffExitCode = kLogOffExitOne,
     .family = DropFamily::LineFile, .before = BeforeReading::SameDirectoryDoorSys,
     .logOffMark = &DoorState::userInfoLogOffFlag},
    // GTUSER.BBS is never written back.
    {.type = DropFileType::GtuserBbs,
     .test = NameTest::EndsWith, .name = "GTUSER.BBS", .window = 0, .shown = "GTUSER.BBS",
     .read = ReadGtuserBbs, .write = nullptr,
     .readerLocation = loc::kChoseGtuserOrTribbs, .logOffExitCode = kLogOffExit,
     .family = DropFamily::LineFile, .before = BeforeReading::PortAndNodeFromConfig,
     .logOffMark = nullptr},
    {.type = DropFileType::TribbsSys,
     .test = NameTest::EndsWith, .name = "TRIBBS.SYS", .window = 0, .shown = "TRIBBS.SYS",
     .read = ReadTribbsSys, .write = WriteTribbsSys,
     .readerLocation = loc::kChoseGtuserOrTribbs, .logOffExitCode = kLogOffExit,
     .family = DropFamily::LineFile, .before = BeforeReading::Nothing, .logOffMark = nullptr},
    // DOOR32.SYS is never read back by the BBS, so it is never written.
    {.type = DropFileType::Door32Sys,
     .test = NameTest::EndsWith, .name = "DOOR32.SYS", .window = 0, .shown = "DOOR32.SYS",
     .read = ReadDoor32Sys, .write = nullptr,
     .readerLocation = loc::kChoseDoor32Sys, .logOffExitCode = kLogOffExit,
     .family = DropFamily::LineFile, .before = BeforeReading::Nothing, .logOffMark = nullptr},
};

// Each type has at most one row, and a row that a name can choose has a name.
// (That such a row also has a reader is checked by the tests: comparing a
// function pointer with null is no constant expression under the
// sanitizers.)
constexpr bool RowsWellFormed() {
  for (size_t i = 0; i < std::size(kDropFormats); ++i) {
    const DropFormat& row = kDropFormats[i];
    if (row.test != NameTest::Never && row.name.empty()) return false;
    for (size_t j = i + 1; j < std::size(kDropFormats); ++j)
      if (kDropFormats[j].type == row.type) return false;
  }
  return true;
}
static_assert(RowsWellFormed(), "one row per type; every named row has a name");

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

bool IsPcboardFamily(DropFileType type) {
  const DropFormat* row = DropFormatFor(type);
  return row && row->family == DropFamily::Pcboard;
}

}  // namespace door
