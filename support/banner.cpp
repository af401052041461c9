#include "support/dos_services.h"

#include "console/console.h"
#include "support/banner_font.h"

namespace door {

// Characters past the font's 128 codes have no glyph and leave their
// 8 x 8 square untouched.
void BigBanner(std::string_view text, std::string_view fill, int16_t row, int16_t col,
               int16_t attribute) {
  const uint8_t fillChar = fill.empty() ? uint8_t{219} : static_cast<uint8_t>(fill[0]);
  const uint8_t attr = static_cast<uint8_t>(attribute & 0xFF);
  for (size_t i = 0; i < text.size(); ++i) {
    // Letters that start past the right edge cannot show.
    const int64_t left = int64_t{col} + 8 * static_cast<int64_t>(i);
    if (left > ScreenModel::kCols) break;
    const uint8_t code = static_cast<uint8_t>(text[i]);
    if (code >= kBannerFontGlyphs) continue;
    const auto& glyph = kBannerFont[code];
    for (int r = 0; r < 8; ++r)
      for (int b = 0; b < 8; ++b)
        if (glyph[r] & (0x80 >> b))
          LocalPutCell(row + r, static_cast<int>(left) + b, fillChar, attr);
  }
}

void LocalErrorBanner() {
  LocalClearScreen();
  LocalBeep();
  BigBanner("ERROR!", "#", 8, 20, PackAttribute(31, 4));
  LocalGotoXY(20, 20);
}

}  // namespace door
