// The slide-show proper: the numbered page files, one per screen.
#include <string>

#include "display/color_print.h"
#include "display/screen_ops.h"
#include "jmblin/file_display.h"
#include "kivo/slideshow.h"
#include "serial/serial.h"
#include "support/dos_services.h"

namespace door::kivo {

std::string PageFileName(int16_t page) { return std::to_string(page) + ".dat"; }

int16_t CountPages() {
  int16_t count = 0;
  while (count < kMaxPages && FileExists(PageFileName(static_cast<int16_t>(count + 1))) == 0) {
    ++count;
  }
  return count;
}

int16_t PageSequence() {
  // Counted afresh on every pass, so pages added since the last pass show.
  const int16_t count = CountPages();
  for (int16_t page = 1; page <= count; ++page) {
    std::string name = PageFileName(page);
    ClearScreen(0);
    // A page removed since it was counted leaves its screen empty.
    if (FileExists(name) == 0) ShowRawFile(name, 0, 1);
    ColorPrint("^[SPACE]^ to continue, ^[Q]^ to Quit", {.fg = 15, .row = 23, .col = 25, .spans = true});
    if (ReadOneKey() == "Q") return page;
    CarrierStepBoundary();
  }
  return static_cast<int16_t>(count + 1);
}

}  // namespace door::kivo
