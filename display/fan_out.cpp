/*
 * Routes output to the serial link, the local console or both, testing each destination's flag in
 * ds at every call, so a changed flag counts from the next write.
 */
#include "display/fan_out.h"

#include "base/door_state.h"
#include "console/console.h"
#include "serial/serial.h"

namespace door {

bool CallerGetsCopy() { return ds.localMode == 0; }

bool MirrorGetsCopy() { return ds.screenDisplay != 0; }

void ToCaller(std::string_view bytes) {
  if (CallerGetsCopy()) SerialSend(bytes);
}

void ToMirror(std::string_view bytes) {
  if (MirrorGetsCopy()) LocalWrite(bytes);
}

void ToMirrorAt(int row, int col, std::string_view bytes) {
  if (!MirrorGetsCopy()) return;
  // The move comes first because LocalWrite is given no position.
  LocalGotoXY(row, col);
  LocalWrite(bytes);
}

void ToBoth(std::string_view bytes) {
  ToMirror(bytes);
  ToCaller(bytes);
}

}  // namespace door
