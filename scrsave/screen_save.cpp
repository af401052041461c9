#include "scrsave/screen_save.h"

#include "console/console.h"

namespace door {

// The model is the only screen there is: there are no video pages to choose
// from and no retrace to wait for, so page and fast change nothing.
void ScreenSave(SavedScreen& buffer, int16_t /*page*/, int16_t /*fast*/) {
  const auto& cells = LocalScreen().cells();
  for (size_t i = 0; i < buffer.size(); ++i)
    buffer[i] = static_cast<uint16_t>(cells[i].ch | (cells[i].attr << 8));
}

}  // namespace door
