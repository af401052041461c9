/*
 * Converts the PCBOARD.SYS fields that need more than a plain codec, between record bytes and the
 * shared ds; the table's rows call these functions with a span of exactly the row's width.
 */
#include <cstdint>
#include <span>
#include <string>

#include "base/door_state.h"
#include "getsys/drop_files.h"
#include "getsys/pcboard_sys_table.h"
#include "support/failure.h"
#include "support/text.h"

namespace door::pcbsys {

namespace {

constexpr int32_t kBytesPerK = 1024;

}  // namespace

void ReadGraphics(std::span<const uint8_t> field) {
  const bool colour = field[0] == 'Y';
  // A lower-case "y" or a blank is stored as "N", so the original character is not kept.
  ds.graphicsMode.assign(1, colour ? 'Y' : 'N');
  ds.colorMode = colour ? int16_t{-1} : int16_t{0};
}

void WriteGraphics(std::span<uint8_t> field) {
  // An empty graphicsMode gives an empty text, which PutText stores as a blank.
  PutText(field, std::string_view(ds.graphicsMode).substr(0, 1));
}

void ReadConnectSpeed(std::span<const uint8_t> field) {
  ds.connectSpeed = UpperCased(rec::Trimmed(field));
}

void ReadDownloadAllowance(std::span<const uint8_t> field) {
  // Widened before multiplying: 100 K becomes 102400, beyond 16 bits, and even 32767 K fits in 32
  // bits.
  ds.downloadBytesAllowed = int32_t{GetInt16(field)} * kBytesPerK;
}

// Integer division, as the BBS counts whole K.
void WriteDownloadAllowance(std::span<uint8_t> field) {
  // The quotient drops any part of a K, so 2047 bytes are written as 1; a quotient beyond 16 bits
  // is an Overflow.
  PutInt16Checked(field, ds.downloadBytesAllowed / kBytesPerK);
}

void WriteLanguage(std::span<uint8_t> field) { PutText(field, BlanksTrimmed(ds.languageExt)); }

void ReadTimeLeft(std::span<const uint8_t> field) { ds.timeLeftAtStart = GetInt16(field); }

void WriteTimeLeft(std::span<uint8_t> field) { PutInt16(field, ds.timeLeft); }

void ReadPort(std::span<const uint8_t> field) {
  ds.comPort = NumericValue16(FieldText(field));
}

}  // namespace door::pcbsys
