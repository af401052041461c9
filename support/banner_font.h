// The door's own 8 x 8 font for the big banner: codes 0-127, eight row bytes
// per glyph, top row first, most significant bit leftmost.
#pragma once

#include <array>
#include <cstdint>

namespace door {

inline constexpr int kBannerFontGlyphs = 128;
extern const std::array<std::array<uint8_t, 8>, kBannerFontGlyphs> kBannerFont;

}  // namespace door
