// The slide-show proper: the numbered page files, one per screen.
#include <kivo/door.h>

#include <string>

#include "kivo/slideshow.h"

namespace door::kivo {

std::string PageFileName(int16_t page) { return std::to_string(page) + ".dat"; }

int16_t CountPages() {
  int16_t count = 0;
  while (count < kMaxPages && FileExists(PageFileName(static_cast<int16_t>(count + 1)))) ++count;
  return count;
}

int16_t PageSequence() {
  // Counted afresh on every pass, so pages added since the last pass show.
  const int16_t count = CountPages();
  for (int16_t page = 1; page <= count; ++page) {
    const std::string name = PageFileName(page);
    ClearScreen(Color::kBlack);
    // A page removed since it was counted leaves its screen empty.
    if (FileExists(name)) ShowRawFile(name, {.interruptible = true});
    ColorPrint("^[SPACE]^ to continue, ^[Q]^ to Quit", {.fg = Color::kWhite, .row = 23, .col = 25, .spans = true});
    if (ReadOneKey() == "Q") return page;
  }
  return static_cast<int16_t>(count + 1);
}

}  // namespace door::kivo
