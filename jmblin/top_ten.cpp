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
#include "support/text.h"

namespace door {

namespace {

constexpr int16_t kTopTenLocation = 9915;
constexpr int16_t kPointerLocation = 9920;
// A pointer file shorter than this cannot name a list: it is broken.
constexpr int64_t kMinPointerBytes = 10;

// Colour of each of the list's 14 lines.
constexpr int16_t kLineColours[] = {15, 10, 14, 12, 11, 11, 11, 11, 11, 11, 11, 11, 11, 14};

bool IsLetter(std::string_view text, char upper) {
  return text.size() == 1 && (text[0] == upper || text[0] == upper - 'A' + 'a');
}

void Apology() {
  NewLines(2);
  ColorPrint("Sorry, couldn't find the Top Ten List!", 12, 0, 0, 1, 0, 0, 1, 1, 0, 0);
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
  TrapScope scope(kTopTenLocation);
  ClearScreen(0);
  CarrierStepBoundary();
  if (IsLetter(ask, 'Y')) {
    ColorPrint("                Would you like to see the Top Ten List? [Y/n] > ", 14, 0, 0, 0,
               11, 1, 0, 0, 0, 0);
    GetInput(1, 0, 10, 0, 1, "", 11, 0, 0, 0, 1);
    if (IsLetter(ds.lastInput, 'N')) return;
    CarrierStepBoundary();
  }

  scope.At(kPointerLocation);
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
    ColorPrint(line, colour, 0, 0, 0, 0, 0, 1, 0, 0, 0);
  }
  list.Close();
  CarrierStepBoundary();
  PressEnter();
}

}  // namespace door
