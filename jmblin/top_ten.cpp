// The door's top-ten bulletin, found through <short name>.BUL.
#include "jmblin/top_ten.h"

#include <cstdint>
#include <string>

#include "base/door_state.h"
#include "display/color_print.h"
#include "display/screen_ops.h"
#include "jmblin/file_display.h"
#include "jmblin/input.h"
#include "jmblin/prompts.h"
#include "serial/serial.h"
#include "support/dos_services.h"
#include "support/failure.h"
#include "support/files.h"
#include "support/shared_file.h"
#include "support/text.h"
#include "support/trap_locations.h"

namespace door {

namespace {

// A pointer file shorter than this cannot name a list: it is broken.
constexpr int64_t kMinPointerBytes = 10;

// Colour of each of the list's 14 lines.
constexpr int16_t kLineColours[] = {15, 10, 14, 12, 11, 11, 11, 11, 11, 11, 11, 11, 11, 14};

bool IsLetter(std::string_view text, char upper) {
  return text.size() == 1 && (text[0] == upper || text[0] == upper - 'A' + 'a');
}

void Apology() {
  NewLines(2);
  ColorPrint("Sorry, couldn't find the Top Ten List!", {.fg = 12, .beep = true, .newline = true, .centre = true});
  PressEnter();
}

// Reads the list's name from the pointer file into topTenFile. A missing or
// unreadable pointer is left alone and the name kept from an earlier call is
// used; false (after the apology) only for a broken pointer (too short to
// name a file), which is deleted.
bool ReadPointer(const std::string& pointerName) {
  if (FileCanOpen(pointerName) == 0) return true;
  SharedFile pointer(pointerName);
  if (!pointer.ok()) return true;
  if (pointer.size() < kMinPointerBytes) {
    pointer.Close();
    RemoveFile(pointerName);
    Apology();
    return false;
  }
  std::string first;
  pointer.ReadLine(first);
  ds.topTenFile = first;
  return true;
}

}  // namespace

void TopTenList(std::string_view ask) {
  TrapScope scope(loc::kTopTenList);
  ClearScreen(0);
  CarrierStepBoundary();
  if (IsLetter(ask, 'Y')) {
    ColorPrint("                Would you like to see the Top Ten List? [Y/n] > ", {.fg = 14, .row = 11, .col = 1});
    GetInput({.maxLen = 1, .echoFg = 10, .autoReturn = true, .promptFg = 11, .echo = true});
    if (IsLetter(ds.lastInput, 'N')) return;
    CarrierStepBoundary();
  }

  scope.At(loc::kTopTenPointerFile);
  if (!ReadPointer(BlanksTrimmed(ds.doorShortName) + ".BUL")) return;
  CarrierStepBoundary();

  ClearScreen(0);
  // No list under that name (none was ever read, or it has gone).
  SharedFile list(ds.topTenFile);
  if (!list.ok()) {
    Apology();
    return;
  }
  std::string line;
  for (int16_t colour : kLineColours) {
    if (!list.ReadLine(line)) break;
    ColorPrint(line, {.fg = colour, .newline = true});
  }
  list.Close();
  CarrierStepBoundary();
  PressEnter();
}

void TopTenList(TopTenAsk ask) { TopTenList(ask == TopTenAsk::kAskFirst ? "Y" : "N"); }

}  // namespace door
